#include "ui/frame/app_shell.h"

#include <glibmm/main.h>
#include <gtkmm/window.h>

#include <cmath>

#include "app/frame_layout.h"
#include "app/translations.h"
#include "runtime/scheduler.h"
#include "ui/frame/sheet_scroller.h"

namespace zorv {

namespace {
constexpr std::chrono::milliseconds kMessageDuration{2000};
constexpr std::chrono::milliseconds kActionMessageDuration{6000};
// Text fields have an undo of their own.
bool focusEditsText(const Gtk::Widget& shell) {
  const auto* window = dynamic_cast<const Gtk::Window*>(shell.get_toplevel());
  const Gtk::Widget* focus = window ? window->get_focus() : nullptr;
  return focus && (GTK_IS_EDITABLE(focus->gobj()) || GTK_IS_TEXT_VIEW(focus->gobj()));
}

}  // namespace

AppShell::AppShell()
    : messageBar_(Gtk::ORIENTATION_HORIZONTAL, 8), sheetBox_(Gtk::ORIENTATION_VERTICAL) {
  add(router_);

  messageLabel_.set_line_wrap(true);
  messageLabel_.set_xalign(0);
  messageLabel_.set_hexpand(true);
  auto* close = Gtk::make_managed<Gtk::Button>();
  close->set_image_from_icon_name("window-close-symbolic");
  close->set_relief(Gtk::RELIEF_NONE);
  close->get_accessible()->set_name(tr("app.ux.closeMessage"));
  close->signal_clicked().connect([this] { hideMessage(); });
  messageBar_.get_style_context()->add_class("message-bar");
  messageAction_.set_relief(Gtk::RELIEF_NONE);
  messageAction_.set_no_show_all(true);
  messageAction_.signal_clicked().connect([this] { runMessageAction(); });
  messageBar_.pack_start(messageLabel_, Gtk::PACK_EXPAND_WIDGET);
  messageBar_.pack_start(messageAction_, Gtk::PACK_SHRINK);
  messageBar_.pack_end(*close, Gtk::PACK_SHRINK);
  messageRevealer_.add(messageBar_);
  messageRevealer_.set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_SLIDE_UP);
  messageRevealer_.set_valign(Gtk::ALIGN_END);
  messageRevealer_.set_halign(Gtk::ALIGN_CENTER);
  messageRevealer_.set_margin_bottom(16);
  messageRevealer_.set_no_show_all(true);
  add_overlay(messageRevealer_);

  // The scrim covers the page while a sheet is open; a click on it, beside the sheet, closes the
  // sheet. The sheet lies inside it: as overlays of their own, pages built later could stack the
  // scrim's window over the sheet's.
  sheetScrim_.get_style_context()->add_class("sheet-scrim");
  sheetScrim_.set_no_show_all(true);
  sheetScrim_.add_events(Gdk::BUTTON_PRESS_MASK);
  sheetScrim_.signal_button_press_event().connect([this](GdkEventButton* event) {
    const Gtk::Allocation sheet = sheetBox_.get_allocation();
    if (event->window != sheetScrim_.get_window()->gobj() || event->y >= sheet.get_y())
      return false;
    closeSheet();
    return true;
  });
  add_overlay(sheetScrim_);
  sheetBox_.get_style_context()->add_class("bottom-sheet");
  sheetBox_.set_valign(Gtk::ALIGN_END);
  sheetBox_.set_halign(Gtk::ALIGN_FILL);
  sheetBox_.set_no_show_all(true);
  sheetBox_.get_accessible()->set_role(Atk::ROLE_DIALOG);
  sheetScrim_.add(sheetBox_);
}

AppShell::~AppShell() {
  messageToken_.reset();
}

void AppShell::showMessage(const std::string& text, MessageAction action) {
  messageLabel_.set_text(text);
  messageRun_ = std::move(action.run);
  messageAction_.set_label(action.label);
  messageAction_.set_visible(messageRun_ != nullptr);
  messageBar_.show_all();
  messageRevealer_.show();
  messageRevealer_.set_reveal_child(true);
  // A newer message restarts the two seconds; the older timer finds its token gone.
  messageToken_ = std::make_shared<bool>(true);
  std::weak_ptr<bool> token = messageToken_;
  currentScheduler().startTimer(messageRun_ ? kActionMessageDuration : kMessageDuration,
                                [this, token] {
                                  if (token.lock())
                                    hideMessage();
                                });
}

bool AppShell::messageShown() const {
  return messageRevealer_.get_visible() && messageRevealer_.get_reveal_child();
}

std::string AppShell::messageText() const {
  return messageShown() ? std::string(messageLabel_.get_text()) : std::string();
}

void AppShell::hideMessage() {
  messageToken_.reset();
  messageRun_ = nullptr;
  messageRevealer_.set_reveal_child(false);
  messageRevealer_.hide();
}

void AppShell::runMessageAction() {
  // Hidden first: the action may show a message of its own.
  auto run = std::move(messageRun_);
  hideMessage();
  if (run)
    run();
}

void AppShell::openSheet(Gtk::Widget& content, std::function<void()> onClosed) {
  closeSheet();
  sheetContent_ = &content;
  sheetClosed_ = std::move(onClosed);
  const int windowHeight = get_toplevel() ? get_toplevel()->get_height() : get_height();
  // Each sheet gets its own scroller, so a closing one can be destroyed later on its own.
  auto* scroller = Gtk::make_managed<SheetScroller>(
      static_cast<int>(std::lround(bottomSheetMaxHeight(windowHeight))));
  scroller->add(content);
  sheetScroller_ = scroller;
  sheetBox_.set_margin_top(20);
  sheetBox_.pack_start(*scroller, Gtk::PACK_SHRINK);
  sheetScrim_.show();
  sheetBox_.show();
  scroller->show_all();
  content.child_focus(Gtk::DIR_TAB_FORWARD);
}

void AppShell::closeSheet() {
  if (!sheetContent_)
    return;
  Gtk::Widget* scroller = sheetScroller_;
  sheetContent_ = nullptr;
  sheetScroller_ = nullptr;
  sheetBox_.hide();
  sheetScrim_.hide();
  scroller->hide();
  // The sheet is often closed from a handler of its own content: the content is destroyed once
  // that handler has returned.
  Glib::signal_idle().connect_once(
      sigc::bind(sigc::mem_fun(*this, &AppShell::dropSheet), scroller));
  auto closed = std::move(sheetClosed_);
  sheetClosed_ = nullptr;
  if (closed)
    closed();
}

void AppShell::dropSheet(Gtk::Widget* scroller) {
  // A managed widget is not deleted by taking it out of its container; destroying it is.
  for (Gtk::Widget* child : sheetBox_.get_children()) {
    if (child == scroller)
      gtk_widget_destroy(GTK_WIDGET(scroller->gobj()));
  }
}

bool AppShell::handleKey(const GdkEventKey* event) {
  if (event->keyval == GDK_KEY_Escape && sheetOpen()) {
    closeSheet();
    return true;
  }
  const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  if (modifiers == GDK_CONTROL_MASK && gdk_keyval_to_lower(event->keyval) == GDK_KEY_z &&
      messageRun_ && messageShown() && !focusEditsText(*this)) {
    runMessageAction();
    return true;
  }
  if (event->keyval == GDK_KEY_Left && modifiers == GDK_MOD1_MASK && router_.canPop()) {
    router_.pop();
    return true;
  }
  return false;
}

}  // namespace zorv
