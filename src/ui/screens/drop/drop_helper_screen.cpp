/*
 * Shows the reading list in two slots, a bar and the content below it, and switches both between
 * the searchable list and one drop read-only. selectedId_ decides which is shown: a row sets it,
 * the back button and Escape clear it, and both ways end in scheduleRebuild(), as does each state
 * the cubit publishes. Typing in the search field takes a shorter path and rebuilds only the
 * content, at once, by filtering the list the cubit already holds.
 */
#include "ui/screens/drop/drop_helper_screen.h"

#include <atkmm/object.h>
#include <glibmm/main.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>
#include <gtkmm/window.h>

#include <utility>

#include "app/translations.h"
#include "notes/doc_filter_cubit.h"
#include "notes/drop_edit_rules.h"
#include "runtime/logger.h"
#include "runtime/service_registry.h"
#include "runtime/spawn.h"
#include "ui/frame/app_shell.h"
#include "ui/frame/ui_context.h"
#include "ui/navigate/bottom_sheet.h"
#include "ui/navigate/navigate.h"
#include "ui/screens/drop/drop_helper_item.h"
#include "ui/screens/drop/drop_view.h"
#include "ui/screens/drop/remove_drop_from_read_in.h"
#include "ui/widgets/app_bar_button.h"
#include "ui/widgets/base_app_bar.h"

namespace zorv {

namespace {

constexpr double kDetailLineHeight = 1.15;

// Destroys the children, since a managed widget only taken out of its box would not be deleted.
// Must not run inside a handler of a widget in the slot.
void clearSlot(Gtk::Box& slot) {
  for (Gtk::Widget* child : slot.get_children())
    gtk_widget_destroy(child->gobj());
}

Gtk::Label* centredText(const std::string& text) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_line_wrap(true);
  label->set_vexpand(true);
  return label;
}

// The long-press menu's entry that opens the drop in the editor of its own area.
Gtk::Widget* editEntry(const DropDoc& drop, bool isPage) {
  auto* entry = Gtk::make_managed<Gtk::Button>();
  entry->set_relief(Gtk::RELIEF_NONE);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name("document-edit-symbolic", Gtk::ICON_SIZE_BUTTON);
  auto* label = Gtk::make_managed<Gtk::Label>(tr("doc.list.edit"));
  label->set_xalign(0);
  row->pack_start(*icon, Gtk::PACK_SHRINK);
  row->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  entry->add(*row);
  entry->get_accessible()->set_name(tr("doc.list.edit"));
  // The helper may be gone after the first step, so nothing here refers to it.
  entry->signal_clicked().connect([id = drop.id, area = drop.area, isPage] {
    closeBottomSheet();
    // A helper that is a page of its own is left before the editor opens, so the editor takes its
    // place and is not stacked on it.
    if (isPage)
      Navigate().back();
    Navigate().toDropEdit(id);
    services().get<DocFilterCubit>().setArea(area);
  });
  return entry;
}

}  // namespace

DropHelperScreen::DropHelperScreen(bool isPanel, bool isSheet)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      isPanel_(isPanel),
      isSheet_(isSheet),
      helper_(services().get<DropHelperCubit>()),
      barSlot_(Gtk::ORIENTATION_VERTICAL),
      contentSlot_(Gtk::ORIENTATION_VERTICAL),
      css_(Gtk::CssProvider::create()) {
  logDebug("---------- build DropHelperScreen ----------");
  get_style_context()->add_class("drop-helper");
  // A provider added to a widget's own style context styles that widget alone, so the children
  // keep the theme's look.
  css_->load_from_data("box.drop-helper { background-color: white; }");
  get_style_context()->add_provider(css_, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  pack_start(barSlot_, Gtk::PACK_SHRINK);
  pack_start(contentSlot_, Gtk::PACK_EXPAND_WIDGET);
  rebuild();
  subscription_ = helper_.listen([this](const DropHelperState&) { scheduleRebuild(); });
  // Connected after the frame's handler, which closes an open sheet first.
  keyConnection_ = appWindow().signal_key_press_event().connect(
      sigc::mem_fun(*this, &DropHelperScreen::onKey), false);
  // Started after listen(), so that the states published by the reload reach this screen.
  spawn(helper_.reloadList());
  show_all();
}

DropHelperScreen::~DropHelperScreen() {
  // The signal belongs to the window, so the handler is taken off before the members it reads are
  // destroyed.
  keyConnection_.disconnect();
}

// Looks the id up in the cubit's current list on each call, so a reloaded drop is picked up. If
// the drop has left the list the result is null while selectedId_ stays set, and the callers
// handle that case.
std::shared_ptr<const DropDoc> DropHelperScreen::selectedDrop() const {
  if (!selectedId_)
    return nullptr;
  for (const auto& drop : helper_.state().list) {
    if (drop->id == *selectedId_)
      return drop;
  }
  return nullptr;
}

void DropHelperScreen::showDetail(const std::string& id) {
  selectedId_ = id;
  // The bar built on the way back to the list fills its field from query_, so the list returns
  // unfiltered.
  query_.clear();
  scheduleRebuild();
}

void DropHelperScreen::showList() {
  selectedId_.reset();
  query_.clear();
  scheduleRebuild();
}

void DropHelperScreen::scheduleRebuild() {
  // Several requests before the idle callback runs, such as a click and a new state, end in one
  // rebuild.
  if (rebuildScheduled_)
    return;
  rebuildScheduled_ = true;
  // The callback may run after the screen is gone; life_ goes with the screen, so the weak pointer
  // has expired by then and no member is touched.
  Glib::signal_idle().connect_once([this, life = std::weak_ptr<bool>(life_)] {
    if (life.expired())
      return;
    // Cleared before the rebuild, so a request made during it queues another one and is not lost.
    rebuildScheduled_ = false;
    rebuild();
  });
}

void DropHelperScreen::rebuild() {
  // The list's bar keeps its search field (and its focus) while only the list changes.
  const bool detail = selectedId_.has_value();
  // barForDetail_ is empty at first, so the first call builds the bar in either case. After that,
  // list to list skips it, a switch in either direction rebuilds it, and an open drop rebuilds it
  // each time because its title may have changed.
  if (detail || barForDetail_ != detail) {
    barForDetail_ = detail;
    rebuildBar();
  }
  rebuildContent();
}

void DropHelperScreen::rebuildBar() {
  clearSlot(barSlot_);
  // The old button was destroyed with the bar; the pointer stays null while a drop is open, as
  // that bar has no search field.
  clearButton_ = nullptr;
  BaseAppBar::Options options{.isAlternate = isSheet_};
  if (selectedId_) {
    options.leading =
        Gtk::make_managed<AppBarButton>(AppBarButton::Options{.icon = "go-previous-symbolic",
                                                              .onPressed = [this] { showList(); },
                                                              .tooltip = tr("app.ux.back")});
    const auto drop = selectedDrop();
    options.title = drop ? drop->title : std::string();
  } else {
    if (isPanel_) {
      auto* help = Gtk::make_managed<Gtk::Image>();
      help->set_from_icon_name("help-about-symbolic", Gtk::ICON_SIZE_BUTTON);
      help->set_tooltip_text(tr("drop.helper.help"));
      help->get_accessible()->set_name(tr("drop.helper.help"));
      options.leading = help;
    } else {
      options.leading = BaseAppBar::backButton();
    }
    options.titleView = searchField();
  }
  auto* bar = Gtk::make_managed<BaseAppBar>(std::move(options));
  barSlot_.pack_start(*bar, Gtk::PACK_SHRINK);
  bar->show_all();
  if (clearButton_ != nullptr)
    clearButton_->set_visible(!query_.empty());
}

Gtk::Widget* DropHelperScreen::searchField() {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 2);
  auto* entry = Gtk::make_managed<Gtk::Entry>();
  const std::string label = tr("app.search.query");
  entry->set_placeholder_text(label);
  entry->get_accessible()->set_name(label);
  entry->set_hexpand(true);
  entry->set_text(query_);
  // Connected after the initial text is set: at that point clearButton_ is still null, and the
  // handler uses it.
  entry->signal_changed().connect([this, entry] {
    query_ = entry->get_text();
    clearButton_->set_visible(!query_.empty());
    // Safe to run directly from this handler, because the entry sits in the bar slot and only the
    // content slot is emptied.
    rebuildContent();
  });
  // Clearing goes through the entry, whose changed handler then empties query_, hides this button
  // and rebuilds the list.
  auto* clear = Gtk::make_managed<AppBarButton>(
      AppBarButton::Options{.icon = "edit-clear-symbolic",
                            .onPressed = [entry] { entry->set_text(""); },
                            .tooltip = tr("app.search.clear")});
  // Keeps the show_all() on the bar from revealing the button beside an empty field.
  clear->set_no_show_all(true);
  clearButton_ = clear;
  row->pack_start(*entry, Gtk::PACK_EXPAND_WIDGET);
  row->pack_start(*clear, Gtk::PACK_SHRINK);
  return row;
}

void DropHelperScreen::rebuildContent() {
  clearSlot(contentSlot_);
  Gtk::Widget* content = nullptr;
  if (selectedId_) {
    const auto drop = selectedDrop();
    // A drop that left the list while it was open is replaced by a text, and the back button still
    // leads to the list.
    if (drop)
      content = Gtk::make_managed<DropContentView>(*drop, true, 1.0, kDetailLineHeight);
    else
      content = centredText(tr("app.elementNotFound"));
  } else {
    content = listContent();
  }
  contentSlot_.pack_start(*content, Gtk::PACK_EXPAND_WIDGET);
  contentSlot_.show_all();
}

Gtk::Widget* DropHelperScreen::listContent() {
  const DropHelperState& state = helper_.state();
  if (state.isLoading) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->get_accessible()->set_name(tr("app.loading"));
    spinner->start();
    return spinner;
  }
  const auto drops = filterHelperList(state.list, query_);
  // Covers both an empty reading list and a query that matches nothing.
  if (drops.empty())
    return centredText(tr("doc.list.noRecords"));
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->set_vexpand(true);
  auto* items = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // Opening a row needs just the id, which selectedDrop() looks up anew; the menu takes the drop
  // itself, as its edit entry also needs the area.
  for (const auto& drop : drops) {
    items->pack_start(*Gtk::make_managed<DropHelperItem>(
                          *drop, [this, id = drop->id] { showDetail(id); },
                          [this, drop] { openItemMenu(*drop); }),
                      Gtk::PACK_SHRINK);
  }
  scroller->add(*items);
  return scroller;
}

void DropHelperScreen::openItemMenu(const DropDoc& drop) {
  auto* menu = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // With neither flag set the helper is a page of its own, and only then does the edit entry go
  // back first.
  menu->pack_start(*editEntry(drop, !isPanel_ && !isSheet_), Gtk::PACK_SHRINK);
  menu->pack_start(*Gtk::make_managed<RemoveDropFromReadIn>(drop.id), Gtk::PACK_SHRINK);
  openBottomSheet(menu);
}

// Hears the keys of the whole window, so it takes Escape only while a drop is open here, the
// helper is mapped and no sheet is open. Any other key, and Escape in the list, goes on to the
// next handler.
bool DropHelperScreen::onKey(GdkEventKey* event) {
  if (event->keyval != GDK_KEY_Escape || !selectedId_ || !get_mapped() || appShell().sheetOpen())
    return false;
  showList();
  return true;
}

}  // namespace zorv
