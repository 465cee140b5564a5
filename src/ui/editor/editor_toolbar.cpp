/*
 * Builds the editor's row of formatting buttons from a table and fits it to the available width. A
 * click runs the button's action on the editor, while changes in the text or cursor schedule an
 * idle refresh that sets the undo, redo and toggle states. Width changes schedule `relayout`,
 * which applies the sizes and the style and ends in `showEnd`. That puts the visible run of
 * buttons into the grid; in the narrow form the arrow, a swipe or the scroll wheel switch between
 * the two ends of the row.
 */
#include "ui/editor/editor_toolbar.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/gestureswipe.h>
#include <gtkmm/grid.h>
#include <gtkmm/image.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/togglebutton.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/editor_toolbar_params.h"
#include "app/translations.h"
#include "ui/editor/link_dialog.h"
#include "ui/editor/rich_text_editor.h"
#include "ui/frame/ui_context.h"

namespace zorv {

namespace {

// `key` wins when it is set, so `text` is read only where `key` is null. A null `format` gives a
// plain button; otherwise `value` is what the format must equal for the toggle to be on, which
// tells an ordered list from a bullet list.
struct ButtonSpec {
  const char* icon;
  const char* key;   // translation of the tooltip, or
  const char* text;  // a fixed tooltip
  std::function<void(RichTextEditor&)> action;
  const char* format = nullptr;  // a toggle that shows whether the cursor's text has this format
  Json value = true;
};

// The order matters: `updateHistoryButtons` expects undo at index 0 and redo at index 1, and
// `showEnd` shows a consecutive run of this list.
std::vector<ButtonSpec> buttonSpecs() {
  return {
      {"edit-undo-symbolic", "drop.editor.undo", nullptr, [](RichTextEditor& e) { e.undo(); }},
      {"edit-redo-symbolic", "drop.editor.redo", nullptr, [](RichTextEditor& e) { e.redo(); }},
      {"format-text-bold-symbolic", "drop.editor.bold", nullptr,
       [](RichTextEditor& e) { e.toggleInline("bold"); }, "bold"},
      {"format-text-italic-symbolic", "drop.editor.italic", nullptr,
       [](RichTextEditor& e) { e.toggleInline("italic"); }, "italic"},
      {"format-text-underline-symbolic", "drop.editor.underline", nullptr,
       [](RichTextEditor& e) { e.toggleInline("underline"); }, "underline"},
      {"format-text-strikethrough-symbolic", "drop.editor.strike", nullptr,
       [](RichTextEditor& e) { e.toggleInline("strike"); }, "strike"},
      {"insert-link-symbolic", "drop.editor.link", nullptr,
       [](RichTextEditor& e) { openEditorLinkDialog(e); }},
      {"format-text-plaintext-symbolic", "drop.editor.clearFormat", nullptr,
       [](RichTextEditor& e) { e.clearFormatting(); }},
      {"view-list-ordered-symbolic", "drop.editor.orderedList", nullptr,
       [](RichTextEditor& e) { e.toggleLine("list", "ordered"); }, "list", "ordered"},
      {"view-list-bullet-symbolic", "drop.editor.bulletList", nullptr,
       [](RichTextEditor& e) { e.toggleLine("list", "bullet"); }, "list", "bullet"},
      // An empty box: a ticked one reads as a button that is on.
      {"checkbox-symbolic", "drop.editor.checkList", nullptr,
       [](RichTextEditor& e) { e.toggleLine("list", "unchecked"); }, "list", "unchecked"},
      // Adwaita has no quote, code block or heading icons: these three are our own.
      {"zorv-format-quote-symbolic", "drop.editor.quote", nullptr,
       [](RichTextEditor& e) { e.toggleLine("blockquote", true); }, "blockquote"},
      {"zorv-format-code-symbolic", "drop.editor.codeBlock", nullptr,
       [](RichTextEditor& e) { e.toggleLine("code-block", true); }, "code-block"},
      {"zorv-format-heading-symbolic", nullptr, "Header 3",
       [](RichTextEditor& e) { e.toggleLine("header", 3); }, "header", 3},
  };
}

// Rounds to a whole percent: 0.125 becomes "13%".
std::string percent(double fraction) {
  return std::to_string(static_cast<int>(std::lround(fraction * 100))) + "%";
}

}  // namespace

class EditorToolbar::Impl {
 public:
  Impl(EditorToolbar& owner, RichTextEditor& editor);
  ~Impl();

  void relayout(const EditorToolbarParams& params);
  void showEnd(bool end);
  void updateHistoryButtons();
  void updateFormatButtons();
  void scheduleLayout();
  double available(const EditorToolbarParams& params) const;
  double windowWidth() const;

  EditorToolbar& owner_;
  RichTextEditor& editor_;
  Glib::RefPtr<Gtk::CssProvider> css_ = Gtk::CssProvider::create();
  Gtk::ScrolledWindow scroller_;
  Gtk::Grid grid_;
  Gtk::Button arrow_;
  Gtk::Image arrowIcon_;
  // Owned here and not by the grid, because `showEnd` takes the buttons out and puts them back.
  // The index is that of `buttonSpecs` and of `faces_`.
  std::vector<std::unique_ptr<Gtk::Button>> buttons_;
  // The pointers refer to buttons owned by `buttons_`; the specs are copies, as the table is a
  // temporary.
  std::vector<std::pair<Gtk::ToggleButton*, ButtonSpec>> toggles_;
  bool syncing_ = false;            // set_active emits "clicked": not a user's click
  std::vector<Gtk::Image*> faces_;  // the icon of each button
  Glib::RefPtr<Gtk::GestureSwipe> swipe_;
  // The parameters and fit last applied; `relayout` and the size handlers compare against them to
  // skip needless work.
  EditorToolbarParams params_;
  EditorToolbarFit fit_;
  bool showingEnd_ = false;
  // Lets the first `relayout` through even if its values equal the defaults of `params_` and
  // `fit_`.
  bool laidOut_ = false;
  std::vector<sigc::connection> connections_;
  // Connected only while a run is pending, which is how repeated requests are merged into one.
  sigc::connection idleLayout_;
  sigc::connection idleHistory_;
};

EditorToolbar::Impl::Impl(EditorToolbar& owner, RichTextEditor& editor)
    : owner_(owner), editor_(editor) {
  owner_.get_style_context()->add_class("editor-toolbar");
  owner_.get_style_context()->add_provider(css_, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  for (const ButtonSpec& spec : buttonSpecs()) {
    std::unique_ptr<Gtk::Button> button;
    if (spec.format) {
      auto toggle = std::make_unique<Gtk::ToggleButton>();
      toggles_.emplace_back(toggle.get(), spec);
      button = std::move(toggle);
    } else {
      button = std::make_unique<Gtk::Button>();
    }
    button->set_relief(Gtk::RELIEF_NONE);
    // A click leaves the keyboard focus where it was, so the user can go on typing in the text.
    button->set_focus_on_click(false);
    // A provider added to a style context applies to that widget alone, not to its children, so
    // each button needs it as well as the toolbar.
    button->get_style_context()->add_provider(css_, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    auto* face = Gtk::make_managed<Gtk::Image>();
    face->set_from_icon_name(spec.icon, Gtk::ICON_SIZE_BUTTON);
    button->add(*face);
    faces_.push_back(face);
    const std::string tooltip = spec.key ? tr(spec.key) : spec.text;
    button->set_tooltip_text(tooltip);
    button->get_accessible()->set_name(tooltip);
    // Nothing happens once the editor is gone.
    button->signal_clicked().connect(sigc::track_obj(
        [this, action = spec.action] {
          if (syncing_)
            return;
          action(editor_);
          // GTK has already flipped a clicked toggle, whatever the action did. Asking the editor
          // again sets this one and the others to the formats the text really has.
          updateFormatButtons();
        },
        editor_));
    // Needed here: the buttons enter the grid in `showEnd`, after `scroller_.show_all()` has run
    // on an empty grid.
    button->show_all();
    buttons_.push_back(std::move(button));
  }

  // A button of its own beside the grid, as large as the others: over the grid it covered one.
  arrow_.set_relief(Gtk::RELIEF_NONE);
  arrow_.set_focus_on_click(false);
  arrow_.set_valign(Gtk::ALIGN_CENTER);
  arrow_.get_style_context()->add_class("editor-toolbar-arrow");
  arrow_.get_style_context()->add_provider(css_, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  arrow_.add(arrowIcon_);
  arrow_.set_tooltip_text(tr("drop.editor.moreButtons"));
  arrow_.get_accessible()->set_name(tr("drop.editor.moreButtons"));
  // A `show_all` on a parent must not reveal the arrow in the wide layout; its visibility belongs
  // to `showEnd`. The icon inside is skipped too, so it is shown by itself below.
  arrow_.set_no_show_all(true);
  arrowIcon_.show();
  arrow_.signal_clicked().connect([this] { showEnd(!showingEnd_); });

  // No scroll bar and no minimum width: the toolbar never widens the window it measures.
  scroller_.set_policy(Gtk::POLICY_EXTERNAL, Gtk::POLICY_NEVER);
  scroller_.set_propagate_natural_width(true);
  scroller_.set_propagate_natural_height(true);
  scroller_.set_shadow_type(Gtk::SHADOW_NONE);
  scroller_.add(grid_);
  // A grid cannot scroll by itself, so the scrolled window wraps it in a viewport, which has a
  // shadow of its own.
  if (auto* viewport = dynamic_cast<Gtk::Viewport*>(scroller_.get_child()))
    viewport->set_shadow_type(Gtk::SHADOW_NONE);
  owner_.pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);
  owner_.pack_start(arrow_, Gtk::PACK_SHRINK);
  scroller_.show_all();

  swipe_ = Gtk::GestureSwipe::create(owner_);
  // Mouse drags count as swipes too. The capture phase lets the gesture see the events before the
  // buttons under the pointer do.
  swipe_->set_touch_only(false);
  swipe_->set_propagation_phase(Gtk::PHASE_CAPTURE);
  swipe_->signal_swipe().connect([this](double velocityX, double velocityY) {
    // Only a clear sideways swipe counts: a velocity of -300 across and 50 down shows the end,
    // while 80 across is too slow and -300 across with 400 down is mainly vertical.
    if (!params_.narrow || std::fabs(velocityX) < 100 ||
        std::fabs(velocityX) < std::fabs(velocityY))
      return;
    // A swipe to the left brings the buttons on the right into view.
    showEnd(velocityX < 0);
  });
  connections_.push_back(scroller_.signal_scroll_event().connect(
      [this](GdkEventScroll* event) {
        // In the wide layout there is nothing to switch, so the event passes on to whatever is
        // around the toolbar.
        if (!params_.narrow)
          return false;
        double dx = 0;
        double dy = 0;
        if (event->direction == GDK_SCROLL_SMOOTH) {
          dx = event->delta_x;
          dy = event->delta_y;
        } else {
          dx = event->direction == GDK_SCROLL_RIGHT  ? 1
               : event->direction == GDK_SCROLL_LEFT ? -1
                                                     : 0;
          dy = event->direction == GDK_SCROLL_DOWN ? 1 : event->direction == GDK_SCROLL_UP ? -1 : 0;
        }
        // The stronger axis decides, and a tie goes to the horizontal one, so a plain vertical
        // wheel works as well: dx 0 and dy 1 show the end, dy -1 the start.
        const double amount = std::fabs(dx) >= std::fabs(dy) ? dx : dy;
        if (amount != 0)
          showEnd(amount > 0);
        // Connected ahead of the default handler, so returning true keeps the scrolled window from
        // moving the grid itself.
        return true;
      },
      false));

  // One edit can emit several of the signals below; while an idle call is pending, further ones
  // are dropped. The refresh thus runs once, after the handlers of the edit are done. Tracking
  // `editor_` cancels it if the editor goes first.
  const auto scheduleHistory = [this] {
    if (!idleHistory_.connected())
      idleHistory_ = Glib::signal_idle().connect(sigc::track_obj(
          [this] {
            updateHistoryButtons();
            updateFormatButtons();
            return false;
          },
          editor_));
  };
  connections_.push_back(
      editor_.signalChanged().connect([scheduleHistory](const Json&) { scheduleHistory(); }));
  connections_.push_back(
      editor_.textView().get_buffer()->signal_changed().connect(scheduleHistory));
  connections_.push_back(editor_.textView().get_buffer()->signal_mark_set().connect(
      [scheduleHistory](const Gtk::TextIter&, const Glib::RefPtr<Gtk::TextMark>& mark) {
        // "insert" is the buffer's cursor mark. Other marks move too, and need no refresh of the
        // buttons.
        if (mark->get_name() == "insert")
          scheduleHistory();
      }));
  if (Gtk::Window* window = uiContext().window) {
    // Runs during size allocation, so it only schedules the work; `relayout` changes size
    // requests, which would ask for another allocation in the middle of this one.
    connections_.push_back(window->signal_size_allocate().connect([this](Gtk::Allocation&) {
      if (editorToolbarParams(windowWidth()) != params_)
        scheduleLayout();
    }));
  }
  // The page's padding leaves the toolbar less than the window's width.
  connections_.push_back(owner_.signal_size_allocate().connect([this](Gtk::Allocation&) {
    // A relayout causes a new allocation and so comes back here. Comparing with the fit already
    // applied ends that cycle once the sizes have settled.
    const EditorToolbarFit fit = editorToolbarFit(params_, available(params_));
    if (fit.buttonSize != fit_.buttonSize || fit.spacing != fit_.spacing)
      scheduleLayout();
  }));
  // The first layout runs before the toolbar has an allocation, so it relies on the fallbacks in
  // `windowWidth` and `available`. The handlers above correct it once real sizes arrive.
  relayout(editorToolbarParams(windowWidth()));
  updateHistoryButtons();
  updateFormatButtons();
}

// The window and the editor's buffer can outlive the toolbar, and the handlers and idle calls hold
// `this`, so each must be cut before the members go.
EditorToolbar::Impl::~Impl() {
  for (auto& connection : connections_)
    connection.disconnect();
  idleLayout_.disconnect();
  idleHistory_.disconnect();
}

double EditorToolbar::Impl::windowWidth() const {
  Gtk::Window* window = uiContext().window;
  // A window that has not been laid out yet counts as wide.
  return window && window->get_width() > 1 ? window->get_width() : 1200;
}

// Relies on undo and redo being the first two entries of `buttonSpecs`.
void EditorToolbar::Impl::updateHistoryButtons() {
  buttons_[0]->set_sensitive(editor_.canUndo());
  buttons_[1]->set_sensitive(editor_.canRedo());
}

// An allocation of 360 pixels leaves 357 for the narrow toolbar and all 360 for the wide one. The
// 3 must match the border width in the style built by `relayout`.
double EditorToolbar::Impl::available(const EditorToolbarParams& params) const {
  const int width = owner_.get_allocated_width();
  // Before the first allocation the toolbar has the window's width.
  if (width <= 1)
    return params.width;
  // The narrow toolbar's decorated edge takes 3 pixels.
  return width - (params.narrow ? 3 : 0);
}

// The width is read when the idle call runs, not when it is requested, so a series of resize
// events ends in one layout for the latest size.
void EditorToolbar::Impl::scheduleLayout() {
  if (!idleLayout_.connected())
    idleLayout_ = Glib::signal_idle().connect([this] {
      relayout(editorToolbarParams(windowWidth()));
      return false;
    });
}

// `set_active` emits "clicked" when the state changes. Without `syncing_` the click handler would
// run the action and alter the text merely because the cursor moved.
void EditorToolbar::Impl::updateFormatButtons() {
  syncing_ = true;
  for (auto& [toggle, spec] : toggles_)
    toggle->set_active(editor_.hasFormat(spec.format, spec.value));
  syncing_ = false;
}

// Returns early when nothing differs from the last layout. Otherwise it stores the new values
// first, since `showEnd` at the end reads `params_` and not the argument.
void EditorToolbar::Impl::relayout(const EditorToolbarParams& params) {
  const EditorToolbarFit fit = editorToolbarFit(params, available(params));
  if (laidOut_ && params == params_ && fit.buttonSize == fit_.buttonSize &&
      fit.spacing == fit_.spacing)
    return;
  laidOut_ = true;
  params_ = params;
  fit_ = fit;
  // The wide layout has no hidden end; a toolbar that becomes narrow again starts with its first
  // buttons.
  if (!params.narrow)
    showingEnd_ = false;
  // Button size and column spacing are rounded down, so the row cannot outgrow the computed fit. A
  // size of 36.7 gives 36 pixel buttons with icons of 16.2, so 16 pixels.
  const int size = static_cast<int>(fit.buttonSize);
  owner_.set_spacing(static_cast<int>(std::floor(fit.spacing)));
  arrow_.set_size_request(size, size);
  arrowIcon_.set_pixel_size(static_cast<int>(std::lround(size * 0.45)));
  grid_.set_column_spacing(static_cast<unsigned>(std::floor(fit.spacing)));
  grid_.set_row_spacing(static_cast<unsigned>(std::lround(params.secondSpacing)));
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i]->set_size_request(size, size);
    faces_[i]->set_pixel_size(static_cast<int>(std::lround(size * 0.45)));
  }
  const std::string stop = percent(params.gradientStop);
  // Loading replaces the provider's earlier rules, so the whole style is written each time. The
  // classes `narrow`, `more-end` and `more-start` are the ones `showEnd` sets; the gradient
  // darkens towards the side with hidden buttons.
  const std::string css =
      ".editor-toolbar button { padding: 0; min-width: 0; min-height: 0; }\n"
      ".editor-toolbar.narrow.more-end { background-image: linear-gradient(to right, "
      "alpha(currentColor, 0.03) 0%, alpha(currentColor, 0.03) " +
      stop +
      ", alpha(currentColor, 0.16) 100%); border-right: 3px solid alpha(currentColor, 0.35); "
      "border-radius: 0 12px 12px 0; }\n"
      ".editor-toolbar.narrow.more-start { background-image: linear-gradient(to left, "
      "alpha(currentColor, 0.03) 0%, alpha(currentColor, 0.03) " +
      stop +
      ", alpha(currentColor, 0.16) 100%); border-left: 3px solid alpha(currentColor, 0.35); "
      "border-radius: 12px 0 0 12px; }\n";
  // A style that fails to parse is only logged; the buttons are still placed below.
  try {
    css_->load_from_data(css);
  } catch (const Glib::Error& error) {
    g_warning("editor toolbar: the style does not load: %s", error.what().c_str());
  }
  showEnd(showingEnd_);
}

// Refills the grid from scratch. Asking for the end has no effect unless the layout is narrow, so
// callers need not check.
void EditorToolbar::Impl::showEnd(bool end) {
  showingEnd_ = params_.narrow && end;
  // `get_children` returns a separate list, so removing while looping is fine, and the buttons
  // live on in `buttons_`.
  for (auto* child : grid_.get_children())
    grid_.remove(*child);
  // The run from `first` must lie within `buttons_`, as the index is not checked. With 14 buttons,
  // 7 visible and a first index of 7, columns 0 to 6 show buttons 7 to 13.
  const int first = editorToolbarFirstVisible(params_, showingEnd_);
  for (int column = 0; column < params_.visibleCount; ++column)
    grid_.attach(*buttons_[static_cast<std::size_t>(first + column)], column, 0);
  // The decorated edge is on the side where buttons are hidden.
  auto style = owner_.get_style_context();
  // All three classes are dropped first, so that the edge of the previous state does not remain
  // beside the new one.
  for (const char* name : {"narrow", "more-end", "more-start"})
    style->remove_class(name);
  if (params_.narrow) {
    style->add_class("narrow");
    style->add_class(showingEnd_ ? "more-start" : "more-end");
  }
  arrow_.set_visible(params_.narrow);
  // On the side where the hidden buttons are.
  owner_.reorder_child(arrow_, showingEnd_ ? 0 : 1);
  arrowIcon_.set_from_icon_name(showingEnd_ ? "pan-start-symbolic" : "pan-end-symbolic",
                                Gtk::ICON_SIZE_MENU);
}

// The `Gtk::Box` base is complete before `impl_` is made, so `Impl` can already pack its widgets
// into `*this`.
EditorToolbar::EditorToolbar(RichTextEditor& editor)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 0), impl_(std::make_unique<Impl>(*this, editor)) {
  get_accessible()->set_name(tr("drop.editor.toolbar"));
}

// Defined here because destroying the `unique_ptr` needs the full definition of `Impl`.
EditorToolbar::~EditorToolbar() = default;

}  // namespace zorv
