/*
 * Shows the open flow in two keyed slots, a bar and a body, as an edit form, a read-only title or
 * a not-found note. Changes of the flow, the settings, viewOnly_ and notFound_ lead to a scheduled
 * refresh; barKey() and bodyKey() sum up what the slots have to show, and buildBar() and
 * buildBody() fill them. Edits run the other way, from the title field and the book form to form_,
 * which is tied to editor_. The constructor makes form_ before the first refresh, as the callbacks
 * of the edit body use it.
 */
#include "ui/screens/flow/flow_edit_screen.h"

#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <utility>
#include <vector>

#include "app/translations.h"
#include "import_export/delta_to_html.h"
#include "runtime/logger.h"
#include "runtime/service_registry.h"
#include "runtime/spawn.h"
#include "ui/frame/ui_context.h"
#include "ui/screens/drop/drop_title_field.h"
#include "ui/screens/flow/flow_book_form.h"
#include "ui/screens/flow/flow_edit_app_bar.h"
#include "ui/widgets/preview_html.h"

namespace zorv {

namespace {

constexpr int kGap = 10;

// The flow's title as a second-level heading.
std::string titleHtml(const std::string& title) {
  // In a delta the style of a line sits on its newline, so the header attribute goes with the
  // second insert and not with the title text.
  return deltaToHtml(
      {Json{{"insert", title}}, Json{{"insert", "\n"}, {"attributes", {{"header", 2}}}}});
}

}  // namespace

FlowEditScreen::FlowEditScreen(FilePicker picker)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      editor_(services().get<FlowEditCubit>()),
      picker_(std::move(picker)),
      appReadonly_(appSettingsCubit().state().readonly),
      settings_(appSettingsCubit().state()),
      slots_({.barKey = [this] { return barKey(); },
              .bodyKey = [this] { return bodyKey(); },
              .buildBar = [this] { buildBar(); },
              .buildBody = [this] { buildBody(); }}) {
  logDebug("---------- build FlowEditScreen ----------");
  form_ = std::make_unique<FlowFormCubit>(editor_, [this](const FlowDoc& flow) {
    if (titleField_ != nullptr)
      titleField_->setTitle(flow.title);
  });
  pack_start(slots_.barSlot(), Gtk::PACK_SHRINK);
  pack_start(slots_.bodySlot(), Gtk::PACK_EXPAND_WIDGET);
  slots_.refresh();
  flowSubscription_ = editor_.listen([this](const FlowDoc&) { slots_.scheduleRefresh(); });
  settingsSubscription_ = appSettingsCubit().listen([this](const AppSettings& settings) {
    settings_ = settings;
    // The key of the edit body leaves the font scale out, so the title field is rescaled in place
    // rather than rebuilt.
    if (titleField_ != nullptr)
      titleField_->setFontScale(settings_.fontScale);
    slots_.scheduleRefresh();
  });
  show_all();
}

FlowEditScreen::~FlowEditScreen() {
  form_->close();
  // The last keystrokes may still wait for their delayed save.
  spawn(editor_.flush());
}

std::function<void(bool)> FlowEditScreen::loadListener() {
  // life_ ends with the screen, so an expired pointer means that this is gone; the check has to
  // come before any member is touched.
  return [this, life = std::weak_ptr<bool>(life_)](bool loaded) {
    if (loaded || life.expired())
      return;
    notFound_ = true;
    form_->close();
    slots_.scheduleRefresh();
  };
}

// The app's part is fixed when the screen is made, while the flow's option is read on each call,
// so a change of that option takes effect at the next refresh.
bool FlowEditScreen::switchLocked() const {
  return appReadonly_ || editor_.latest().options.readonly;
}

FlowEditScreen::BarKey FlowEditScreen::barKey() const {
  if (notFound_)
    return BarKey{.notFound = true};
  // The two flags differ when the user alone chose the view: viewOnly_ without a lock gives
  // readView true and switchLocked false, an eye that can still be tapped. A lock makes both true.
  return BarKey{.id = editor_.latest().id,
                .readView = switchLocked() || viewOnly_,
                .switchLocked = switchLocked()};
}

FlowEditScreen::BodyKey FlowEditScreen::bodyKey() const {
  if (notFound_)
    return BodyKey{.notFound = true};
  const FlowDoc& flow = editor_.latest();
  BodyKey key{.id = flow.id, .readView = switchLocked() || viewOnly_};
  // In the edit view the title and text sizes keep their defaults in the key. Typing a title thus
  // leaves the key equal, and the field being typed in is not replaced.
  if (key.readView) {
    key.viewTitle = flow.title;
    key.fontScale = settings_.fontScale;
    key.lineHeight = settings_.lineHeight;
  }
  return key;
}

void FlowEditScreen::buildBar() {
  const BarKey& key = slots_.bar();
  auto* bar = Gtk::make_managed<FlowEditAppBar>(FlowEditAppBar::Options{
      .flowId = key.id,
      .showsView = key.readView,
      .switchLocked = key.switchLocked,
      .hasFlow = !key.notFound,
      .onSwitchTap =
          [this] {
            viewOnly_ = !viewOnly_;
            slots_.scheduleRefresh();
          },
  });
  slots_.barSlot().pack_start(*bar, Gtk::PACK_SHRINK);
}

void FlowEditScreen::buildBody() {
  const BodyKey& key = slots_.body();
  // The old field belongs to the body being replaced. The pointer stays null in the two branches
  // without a field, and the listeners check for that before they use it.
  titleField_ = nullptr;
  if (key.notFound) {
    auto* label = Gtk::make_managed<Gtk::Label>(tr("app.elementNotFound"));
    label->set_vexpand(true);
    slots_.bodySlot().pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  } else if (key.readView) {
    auto* view = Gtk::make_managed<PreviewHtml>(titleHtml(key.viewTitle), settings_.fontScale,
                                                settings_.lineHeight);
    view->set_vexpand(true);
    view->textView().get_accessible()->set_name(tr("flow.view.name"));
    slots_.bodySlot().pack_start(*view, Gtk::PACK_EXPAND_WIDGET);
  } else {
    const FlowDoc& flow = editor_.latest();
    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    titleField_ = Gtk::make_managed<DropTitleField>(
        flow.title, settings_.fontScale,
        [this](const std::string& title) { form_->titleChanged(title); });
    titleField_->get_accessible()->set_name(tr("flow.edit.title"));
    column->pack_start(*titleField_, Gtk::PACK_SHRINK);
    auto* form = Gtk::make_managed<FlowBookForm>(
        flow, useCommonTextSizes().size, [this](const Json& body) { form_->bodyChanged(body); },
        picker_);
    form->set_margin_top(kGap);
    form->set_margin_bottom(kGap);
    form->set_margin_start(8);
    form->set_margin_end(8);
    column->pack_start(*form, Gtk::PACK_SHRINK);
    scroll->add(*column);
    slots_.bodySlot().pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
  }
}

}  // namespace zorv
