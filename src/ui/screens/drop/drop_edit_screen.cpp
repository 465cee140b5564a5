/*
 * Shows one drop in a bar and a body, for reading or editing, and tidies up on leaving. barKey()
 * and bodyKey() reduce the current state to what each part depends on, and buildBar() and
 * buildBody() draw from the keys kept in slots_. Changes of the drop, the form, the settings or
 * the switch end in scheduleRefresh(). Typed text runs the other way, from the fields to form_.
 * The body stays empty until form_ has an id, because editor_ may still hold the drop opened
 * before.
 */
#include "ui/screens/drop/drop_edit_screen.h"

#include <gtkmm/label.h>

#include <utility>

#include "app/translations.h"
#include "notes/change_with.h"
#include "runtime/logger.h"
#include "runtime/service_registry.h"
#include "runtime/spawn.h"
#include "ui/editor/editor_toolbar.h"
#include "ui/frame/ui_context.h"
#include "ui/index_list/index_list.h"
#include "ui/navigate/navigate.h"
#include "ui/screens/drop/drop_edit_app_bar.h"
#include "ui/screens/drop/drop_title_field.h"
#include "ui/screens/drop/drop_view.h"
#include "ui/widgets/focus_order.h"

namespace zorv {

namespace {

// The last keystrokes may still wait for their delayed save, and are written first; then a new
// drop that stayed blank is removed (through the deletion log, as it may have been synced).
Task<void> leaveDrop(DropEditCubit& editor, std::optional<std::string> newId) {
  // The editor comes from the service registry and not from the screen, so this coroutine can go
  // on using it after the screen is destroyed.
  auto flushed = editor.flush();
  co_await std::move(flushed);
  // Another drop may have been opened during the flush; comparing the ids keeps that one from
  // being judged in place of the new drop.
  if (!newId || editor.latest().id != *newId || !isBlankDrop(editor.latest()))
    co_return;
  ChangeWith<DropDoc> drop(*newId);
  auto removal = drop.deleteForever();
  co_await std::move(removal);
}

}  // namespace

DropEditScreen::DropEditScreen(bool opensNewDrop)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      editor_(services().get<DropEditCubit>()),
      appReadonly_(appSettingsCubit().state().readonly),
      opensNewDrop_(opensNewDrop),
      settings_(appSettingsCubit().state()),
      slots_({.barKey = [this] { return barKey(); },
              .bodyKey = [this] { return bodyKey(); },
              .buildBar = [this] { buildBar(); },
              .buildBody = [this] { buildBody(); },
              .refreshed = [this] { placeFirstFocus(); }}) {
  logDebug("---------- build DropEditScreen ----------");
  // form_ must exist before slots_.refresh() below, since both key functions read its state. Its
  // setters test the pointers because the read view, for example, has neither field.
  form_ = std::make_unique<DropFormCubit>(
      editor_, DropFormControls{.setTitle =
                                    [this](const std::string& title) {
                                      if (titleField_ != nullptr)
                                        titleField_->setTitle(title);
                                    },
                                .setBody =
                                    [this](const std::vector<Json>& body) {
                                      if (richEditor_ != nullptr)
                                        richEditor_->setDelta(Json(body));
                                    }});
  pack_start(slots_.barSlot(), Gtk::PACK_SHRINK);
  pack_start(slots_.bodySlot(), Gtk::PACK_EXPAND_WIDGET);
  slots_.refresh();
  dropSubscription_ = editor_.listen([this](const DropDoc&) {
    noteContent();
    slots_.scheduleRefresh();
  });
  // Reopening the drop that is open already publishes no new drop, only the form's take-over.
  formSubscription_ = form_->listen([this](const DropFormState&) { slots_.scheduleRefresh(); });
  signal_key_press_event().connect(sigc::mem_fun(*this, &DropEditScreen::onKeyPress));
  settingsSubscription_ =
      appSettingsCubit().listen([this](const AppSettings& settings) { onSettings(settings); });
  show_all();
}

DropEditScreen::~DropEditScreen() {
  // A last look while form_ is still open: content that arrived since the previous check keeps the
  // drop from being removed.
  noteContent();
  std::optional<std::string> newId;
  // Once noteContent() has seen content, a new drop is kept even if it is blank again on leaving.
  if (opensNewDrop_ && !hadContent_ && !form_->state().id.empty())
    newId = form_->state().id;
  form_->close();
  spawn(leaveDrop(editor_, std::move(newId)));
}

std::function<void(bool)> DropEditScreen::loadListener() {
  // The load can end after the screen is gone, so the weak token is tested before a member is
  // touched through this.
  return [this, life = std::weak_ptr<bool>(life_)](bool loaded) {
    if (loaded || life.expired())
      return;
    notFound_ = true;
    // Nothing this screen shows may edit the drop that happens to be open.
    form_->close();
    slots_.scheduleRefresh();
  };
}

DropEditMode DropEditScreen::mode() const {
  return DropEditMode{.forceEdit = forceEdit_,
                      .viewOnly = viewOnly_,
                      .appReadonly = appReadonly_,
                      .dropReadonly = editor_.latest().options.readonly};
}

DropEditScreen::BarKey DropEditScreen::barKey() const {
  return BarKey{.notFound = notFound_, .opening = form_->state().id.empty(), .mode = mode()};
}

DropEditScreen::BodyKey DropEditScreen::bodyKey() const {
  if (notFound_)
    return BodyKey{.notFound = true};
  // What is typed into fields of the drop open before this screen's would be lost.
  if (form_->state().id.empty())
    return BodyKey{.opening = true};
  const DropDoc& drop = editor_.latest();
  BodyKey key{.id = drop.id, .type = drop.type, .readView = showsReadView(mode())};
  // The key holds only the settings that the body is rebuilt for. The read view and the list take
  // font scale and line height when they are built. The text editor is restyled in place by
  // onSettings(), so a change of scale from 1.0 to 1.2 leaves its key as it was.
  if (key.readView || drop.type == DropType::list) {
    key.fontScale = settings_.fontScale;
    key.lineHeight = settings_.lineHeight;
  } else {
    key.toolbar = toolbarPlacement(settings_.hideEdPanel, settings_.bottomEdPanel);
  }
  return key;
}

void DropEditScreen::placeFirstFocus() {
  const std::string& id = form_->state().id;
  // Before the take-over the body may still show the drop opened before.
  if (focusPlaced_ || id.empty() || id != slots_.body().id || titleField_ == nullptr)
    return;
  // Set once, so later rebuilds do not pull the focus away from where the user put it. A read view
  // does not get this far, so the first body with a title field still receives the focus.
  focusPlaced_ = true;
  if (titleField_->get_text().empty())
    titleField_->grab_focus();
  else
    focusBody();
}

void DropEditScreen::focusBody() {
  // A text drop sets both pointers, so the rich editor is tested first and its text view gets the
  // focus directly; for a list, GTK looks for the place inside it.
  if (richEditor_ != nullptr)
    richEditor_->textView().grab_focus();
  else if (bodyEditor_ != nullptr)
    bodyEditor_->child_focus(Gtk::DIR_TAB_FORWARD);
}

void DropEditScreen::noteContent() {
  const DropDoc& drop = editor_.latest();
  // The ids are compared because latest() may still be the drop opened before, whose text must not
  // mark a new blank drop as filled. The flag is not set back to false afterwards.
  if (!hadContent_ && !drop.id.empty() && drop.id == form_->state().id && !isBlankDrop(drop))
    hadContent_ = true;
}

bool DropEditScreen::onKeyPress(GdkEventKey* event) {
  // The mask leaves out Caps Lock and Num Lock, so Escape still counts as plain with either of
  // them on.
  const bool plain = (event->state & gtk_accelerator_get_default_mod_mask()) == 0;
  if (!plain || event->keyval != GDK_KEY_Escape)
    return false;
  // As Alt+Left: back to where the drop was opened from.
  Navigate().back();
  return true;
}

bool DropEditScreen::on_focus(Gtk::DirectionType direction) {
  if (titleField_ == nullptr ||
      (direction != Gtk::DIR_TAB_FORWARD && direction != Gtk::DIR_TAB_BACKWARD))
    return Gtk::Box::on_focus(direction);
  // The toolbar comes after the text it formats: Tab leads from the title into the text.
  return moveFocusInOrder({&slots_.barSlot(), titleField_, bodyEditor_, toolbar_}, direction);
}

void DropEditScreen::buildBar() {
  // The bar is drawn for the mode in the key, while both handlers call mode() when they run and so
  // act on the state of that moment.
  auto* bar = Gtk::make_managed<DropEditAppBar>(
      DropEditAppBar::Options{.mode = slots_.bar().mode,
                              .hasDrop = !notFound_ && !slots_.bar().opening,
                              .onSwitchTap =
                                  [this] {
                                    const DropEditMode next = afterSwitchTap(mode());
                                    viewOnly_ = next.viewOnly;
                                    slots_.scheduleRefresh();
                                  },
                              .onSwitchLongPress =
                                  [this] {
                                    const DropEditMode next = afterSwitchLongPress(mode());
                                    forceEdit_ = next.forceEdit;
                                    slots_.scheduleRefresh();
                                  }});
  slots_.barSlot().pack_start(*bar, Gtk::PACK_SHRINK);
}

void DropEditScreen::buildBody() {
  // These point to managed widgets of the previous body. Cases that build no fields must leave
  // them null, as the form's setters, the focus code and onSettings() test them before use.
  titleField_ = nullptr;
  richEditor_ = nullptr;
  bodyEditor_ = nullptr;
  toolbar_ = nullptr;
  const BodyKey& key = slots_.body();
  if (key.opening)
    return;
  if (key.notFound) {
    auto* label = Gtk::make_managed<Gtk::Label>(tr("app.elementNotFound"));
    label->set_vexpand(true);
    slots_.bodySlot().pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  } else if (key.readView) {
    slots_.bodySlot().pack_start(
        *Gtk::make_managed<DropView>(editor_, settings_.fontScale, settings_.lineHeight),
        Gtk::PACK_EXPAND_WIDGET);
  } else {
    const DropDoc& drop = editor_.latest();
    titleField_ = Gtk::make_managed<DropTitleField>(drop.title, settings_.fontScale,
                                                    [this](const std::string& title) {
                                                      form_->titleChanged(title);
                                                      noteContent();
                                                    });
    titleField_->signal_activate().connect([this] { focusBody(); });
    slots_.bodySlot().pack_start(*titleField_, Gtk::PACK_SHRINK);
    if (drop.type == DropType::list) {
      auto* list =
          Gtk::make_managed<IndexList>(drop.body, settings_.fontScale, settings_.lineHeight,
                                       [this](const std::vector<Json>& items) {
                                         form_->updateListItems(items);
                                         noteContent();
                                       });
      bodyEditor_ = list;
      list->set_margin_start(8);
      list->set_margin_end(8);
      list->set_vexpand(true);
      slots_.bodySlot().pack_start(*list, Gtk::PACK_EXPAND_WIDGET);
    } else {
      buildTextEditor(slots_.bodySlot(), drop);
    }
  }
}

void DropEditScreen::buildTextEditor(Gtk::Box& body, const DropDoc& drop) {
  richEditor_ = Gtk::make_managed<RichTextEditor>(editorStyle());
  richEditor_->setDelta(Json(drop.body));
  richEditor_->set_vexpand(true);
  // Connected after setDelta(), so that filling in the stored body is not taken for an edit and
  // sent to form_.
  richEditor_->signalChanged().connect([this](const Json& delta) {
    form_->bodyChanged(delta);
    noteContent();
  });
  bodyEditor_ = richEditor_;
  const ToolbarPlacement placement = slots_.body().toolbar;
  // Stays null when hidden; otherwise the packing order below puts it above or under the text.
  if (placement != ToolbarPlacement::hidden)
    toolbar_ = Gtk::make_managed<EditorToolbar>(*richEditor_);
  if (placement == ToolbarPlacement::top)
    body.pack_start(*toolbar_, Gtk::PACK_SHRINK);
  body.pack_start(*richEditor_, Gtk::PACK_EXPAND_WIDGET);
  if (placement == ToolbarPlacement::bottom)
    body.pack_start(*toolbar_, Gtk::PACK_SHRINK);
}

RichTextEditor::Style DropEditScreen::editorStyle() const {
  return RichTextEditor::Style{.fontScale = settings_.fontScale,
                               .lineHeight = settings_.lineHeight,
                               .isSerif = settings_.isSerif,
                               .isDark = settings_.isDark};
}

void DropEditScreen::onSettings(const AppSettings& settings) {
  // Taken before settings_ is overwritten, as editorStyle() reads that member.
  const RichTextEditor::Style before = editorStyle();
  settings_ = settings;
  const RichTextEditor::Style after = editorStyle();
  const bool styleChanged = before.fontScale != after.fontScale ||
                            before.lineHeight != after.lineHeight ||
                            before.isSerif != after.isSerif || before.isDark != after.isDark;
  if (styleChanged && richEditor_ != nullptr)
    richEditor_->setStyle(after);
  if (titleField_ != nullptr)
    titleField_->setFontScale(settings_.fontScale);
  // Covers what was not applied in place, such as a moved toolbar or a new scale in the read view.
  slots_.scheduleRefresh();
}

}  // namespace zorv
