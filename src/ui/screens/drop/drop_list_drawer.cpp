/*
 * Builds the drawer in one go: a header strip that stays put and, below it, a scrolling column of
 * entries, each made by a small factory method. An entry that leads elsewhere runs onClose_ first
 * and navigates, or opens its sheet, second. The read-only setting and the helper list are
 * followed while the drawer lives, through subscriptions kept as members because their callbacks
 * use `this`. The theme icon and the trash wording are read once while building, which is enough
 * because each opening builds a new drawer.
 */
#include "ui/screens/drop/drop_list_drawer.h"

#include <gtkmm/cssprovider.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/app_settings.h"
#include "app/translations.h"
#include "notes/doc_filter_cubit.h"
#include "notes/drop_helper_cubit.h"
#include "runtime/service_registry.h"
#include "ui/frame/ui_context.h"
#include "ui/navigate/bottom_sheet.h"
#include "ui/navigate/navigate.h"
#include "ui/screens/auth/auth_list_tile.h"
#include "ui/screens/auth/drawer_sync_section.h"
#include "ui/sheets/set_flows_modal.h"
#include "ui/widgets/long_press.h"

namespace zorv {

namespace {

// A factor for byRatio, not a pixel count; the constructor rounds the result to whole pixels.
constexpr double kWidthRatio = 18;
// In pixels, and a minimum: taller buttons still stretch the header.
constexpr int kHeaderHeight = 56;
constexpr double kVersionRatio = 0.9;
// The build stamp shown beside the version.
constexpr const char* kBuildStamp = "261201-2020";

// The provider is made on the first call and then shared, so the rules are parsed once however
// often a drawer is built. The background is a named theme colour, so it follows the theme in use.
const Glib::RefPtr<Gtk::CssProvider>& drawerStyle() {
  static const Glib::RefPtr<Gtk::CssProvider> provider = [] {
    auto css = Gtk::CssProvider::create();
    css->load_from_data(
        ".drop-list-drawer { background-color: @theme_bg_color;"
        " box-shadow: 2px 0 8px rgba(0, 0, 0, 0.3); }");
    return css;
  }();
  return provider;
}

// Rounds to the nearest pixel, where a bare cast would cut: 23.6 gives 24, not 23.
int iconSize() {
  return static_cast<int>(std::lround(useCommonTextSizes().iconSize));
}

Gtk::Image* icon(const char* name) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(name, Gtk::ICON_SIZE_BUTTON);
  // An explicit pixel size takes precedence over the ICON_SIZE_BUTTON given above.
  image->set_pixel_size(iconSize());
  return image;
}

// An icon-only button named for screen readers.
Gtk::Button* iconButton(const char* iconName, const std::string& name,
                        std::function<void()> onPressed) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->add(*icon(iconName));
  button->set_relief(Gtk::RELIEF_NONE);
  button->set_tooltip_text(name);
  button->get_accessible()->set_name(name);
  button->signal_clicked().connect(std::move(onPressed));
  return button;
}

// A drawer entry: an icon, its text, and optionally a widget at its end.
Gtk::Button* entryRow(const char* iconName, const std::string& text, std::function<void()> onTap,
                      Gtk::Widget* trailing = nullptr) {
  auto* row = Gtk::make_managed<Gtk::Button>();
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  auto* label = Gtk::make_managed<Gtk::Label>();
  label->set_text(text);
  // The label fills the width left over in the box, so without this its text would sit in the
  // middle.
  label->set_xalign(0);
  // Lets the label shrink below the length of its text, so a long translation is cut with an
  // ellipsis instead of widening the drawer.
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  box->pack_start(*icon(iconName), Gtk::PACK_SHRINK);
  box->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  // The trailing widget may be a member of the drawer rather than a managed one, as helperCount_
  // is; packing it does not hand over its ownership.
  if (trailing)
    box->pack_end(*trailing, Gtk::PACK_SHRINK);
  row->add(*box);
  row->set_relief(Gtk::RELIEF_NONE);
  row->get_accessible()->set_name(text);
  row->signal_clicked().connect(std::move(onTap));
  return row;
}

}  // namespace

// The body and the factories must use onClose_, since the parameter has been moved from.
DropListDrawer::DropListDrawer(std::function<void()> onClose)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), onClose_(std::move(onClose)) {
  set_size_request(static_cast<int>(std::lround(useCommonTextSizes().byRatio(kWidthRatio))), -1);
  get_style_context()->add_class("drop-list-drawer");
  // A provider added to a style context applies to that widget alone, so the rule has to be
  // attached to the drawer box itself.
  get_style_context()->add_provider(drawerStyle(), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  pack_start(*header(), Gtk::PACK_SHRINK);
  // The order here is the order on screen. The casts give the braced list a single element type,
  // without which the loop does not compile.
  for (Gtk::Widget* entry :
       {static_cast<Gtk::Widget*>(Gtk::make_managed<AuthListTile>(onClose_)), flowsEntry(),
        dropHelperEntry(), trashEntry(),
        dataEntry("document-send-symbolic", "app.drawer.dataExport",
                  [] { Navigate().toExports(); }),
        dataEntry("document-open-symbolic", "app.drawer.dataImport",
                  [] { Navigate().toImports(); }),
        dataEntry("folder-download-symbolic", "app.drawer.dataDownloads",
                  [] { Navigate().toDownloads(); }),
        static_cast<Gtk::Widget*>(Gtk::make_managed<DrawerSyncSection>(sections_)), infoEntry(),
        versionEntry()})
    entries_.pack_start(*entry, Gtk::PACK_SHRINK);
  // No sideways scrolling, so the entries' minimum width counts towards the drawer's; the vertical
  // bar comes when the entries do not fit.
  scroll_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll_.add(entries_);
  pack_start(scroll_, Gtk::PACK_EXPAND_WIDGET);
}

Gtk::Widget* DropListDrawer::header() {
  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  header->set_size_request(-1, kHeaderHeight);
  header->set_margin_end(8);
  AppSettingsCubit& settings = appSettingsCubit();
  // Changing the theme rebuilds every page, this drawer included: nothing may follow the call.
  auto* theme = iconButton(
      settings.state().isDark ? "weather-clear-symbolic" : "weather-clear-night-symbolic",
      tr("app.settings.isDark"), [] { appSettingsCubit().toggleTheme(); });
  const std::string readonlyName = tr("app.settings.readonly");
  readonlyButton_.add(readonlyIcon_);
  readonlyButton_.set_relief(Gtk::RELIEF_NONE);
  readonlyButton_.set_tooltip_text(readonlyName);
  readonlyButton_.get_accessible()->set_name(readonlyName);
  // The click leaves the icon alone: the change comes back through the listener below, so the icon
  // follows the setting wherever it is changed.
  readonlyButton_.signal_clicked().connect([] { appSettingsCubit().toggleReadOnly(); });
  readonlyIcon_.set_pixel_size(iconSize());
  // Sets the icon for the present state; the listener then takes care of later changes.
  showReadonly(settings.state().readonly);
  settings_ = settings.listen([this](const AppSettings& next) { showReadonly(next.readonly); });
  auto* toSettings = iconButton("emblem-system-symbolic", tr("app.settings.title"), [this] {
    onClose_();
    Navigate().toSettings();
  });
  // pack_end fills from the far end, so the buttons read theme, read-only, settings from start to
  // end.
  for (Gtk::Widget* button : std::vector<Gtk::Widget*>{toSettings, &readonlyButton_, theme}) {
    button->set_valign(Gtk::ALIGN_CENTER);
    header->pack_end(*button, Gtk::PACK_SHRINK);
  }
  return header;
}

void DropListDrawer::showReadonly(bool readonly) {
  readonlyIcon_.set_from_icon_name(readonly ? "changes-prevent-symbolic" : "document-edit-symbolic",
                                   Gtk::ICON_SIZE_BUTTON);
}

// Two sibling buttons in one row: the wide one opens a sheet to pick a flow and goes to its sort
// screen, the narrow one goes to the flow list for editing.
Gtk::Widget* DropListDrawer::flowsEntry() {
  auto* edit = iconButton("document-edit-symbolic", tr("app.drawer.flowListEdit"), [this] {
    onClose_();
    Navigate().toFlowList();
  });
  // Side by side, not nested: a button hides the controls inside it from screen readers.
  auto* entry = entryRow("view-continuous-symbolic", tr("app.drawer.flowList"), [this] {
    onClose_();
    openBottomSheet(Gtk::make_managed<SetFlowsModal>(SetFlowsModal::Params{
        .selected = {},
        .onChange =
            [](const std::vector<std::string>& selected) {
              // An empty selection names no flow to go to, so the sheet stays open.
              if (selected.empty())
                return;
              // Copied before the sheet closes, because `selected` is a reference that may not
              // outlast it. Of several flows the first one counts.
              const std::string flowId = selected.front();
              closeBottomSheet();
              Navigate().toFlowSort(flowId, true);
            },
    }));
  });
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  row->pack_start(*entry, Gtk::PACK_EXPAND_WIDGET);
  row->pack_start(*edit, Gtk::PACK_SHRINK);
  return row;
}

Gtk::Widget* DropListDrawer::dropHelperEntry() {
  auto& helper = services().get<DropHelperCubit>();
  // The count is filled in by hand first, so the entry does not wait for a change of the list to
  // show a number.
  helperCount_.set_text(std::to_string(helper.state().list.size()));
  helperList_ = helper.listen([this](const DropHelperState& state) {
    helperCount_.set_text(std::to_string(state.list.size()));
  });
  return entryRow(
      "document-open-recent-symbolic", tr("app.drawer.dropHelper"),
      [this] {
        onClose_();
        Navigate().toDropHelper();
      },
      &helperCount_);
}

// The entry names the move it offers: with the trash on show it leads out of it, otherwise into
// it. Its icon and text are not updated after the toggle, as the drawer closes with the tap.
Gtk::Widget* DropListDrawer::trashEntry() {
  const bool isTrash = services().get<DocFilterCubit>().state().isTrash;
  return entryRow(isTrash ? "edit-delete-symbolic" : "user-trash-symbolic",
                  tr(isTrash ? "app.drawer.fromTrash" : "app.drawer.toTrash"), [this] {
                    onClose_();
                    services().get<DocFilterCubit>().toggleTrash();
                  });
}

// `key` is a translation key, looked up here. The parameter `icon` hides the function of that name
// within this method; entryRow makes the image from the name.
Gtk::Widget* DropListDrawer::dataEntry(const char* icon, const char* key,
                                       std::function<void()> go) {
  return entryRow(icon, tr(key), [this, go = std::move(go)] {
    onClose_();
    go();
  });
}

Gtk::Widget* DropListDrawer::infoEntry() {
  auto* row = entryRow("dialog-information-symbolic", tr("app.drawer.info"), [this] {
    onClose_();
    Navigate().toInfo();
  });
  // The member keeps the gesture alive, as the widget itself does not; a local reference would end
  // the long press with this method.
  infoLongPress_ = onLongPress(*row, [this] {
    onClose_();
    Navigate().toAppInfo();
  });
  return row;
}

// Builds its own row instead of using entryRow, because its label is smaller and may wrap onto a
// second line.
Gtk::Widget* DropListDrawer::versionEntry() {
  auto* row = Gtk::make_managed<Gtk::Button>();
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  const std::string text =
      tr("app.drawer.version", {{"version", ZORV_APP_VERSION}, {"buildDate", kBuildStamp}});
  auto* label = Gtk::make_managed<Gtk::Label>();
  label->set_text(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  // The line limit works only together with wrapping and ellipsizing, both set above; text beyond
  // the second line ends in an ellipsis.
  label->set_lines(2);
  Pango::AttrList attributes;
  // An absolute size is given in Pango units, PANGO_SCALE (1024) to the pixel. Scaling before
  // rounding keeps fractions of a pixel: 12.6 becomes 12902 units, not 13 whole pixels.
  auto size = Pango::Attribute::create_attr_size_absolute(
      static_cast<int>(std::lround(useCommonTextSizes().byRatio(kVersionRatio) * PANGO_SCALE)));
  attributes.insert(size);
  label->set_attributes(attributes);
  box->pack_start(*icon("applications-engineering-symbolic"), Gtk::PACK_SHRINK);
  box->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  row->add(*box);
  row->set_relief(Gtk::RELIEF_NONE);
  // Screen readers get the full text even when the label is cut short.
  row->get_accessible()->set_name(text);
  // This row leads nowhere; a tap just closes the drawer.
  row->signal_clicked().connect([this] { onClose_(); });
  return row;
}

}  // namespace zorv
