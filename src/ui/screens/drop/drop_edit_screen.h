#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <string>

#include "app/app_settings.h"
#include "documents/doc_enums.h"
#include "notes/drop_edit_cubit.h"
#include "notes/drop_edit_rules.h"
#include "notes/drop_form_logic.h"
#include "runtime/subscription.h"
#include "ui/editor/rich_text_editor.h"
#include "ui/widgets/keyed_slots.h"

namespace zorv {

class DropTitleField;

// Edits the drop open in DropEditCubit, or shows it read-only. The screen's form takes over the
// first drop opened after the screen was made, so make the screen before starting the load.
// The cursor starts in the body, or in the title while that is empty; Enter and Tab in the title
// go on to the body, Escape goes back. A new drop that is still blank when the screen goes is
// removed again, so no empty tile is left behind.
class DropEditScreen : public Gtk::Box {
 public:
  // `opensNewDrop`: the load that follows makes a new drop.
  explicit DropEditScreen(bool opensNewDrop = false);
  ~DropEditScreen() override;

  // Hears how loading the screen's drop ended; false (an unknown id) shows that the drop was not
  // found, and no editor. It may be called after the screen is gone.
  std::function<void(bool loaded)> loadListener();

 private:
  // What the body is built from; a change rebuilds it.
  struct BodyKey {
    bool notFound = false;
    // Until the form took over the screen's drop, the open one is another: nothing to edit.
    bool opening = false;
    std::string id{};
    DropType type = DropType::text;
    bool readView = false;
    ToolbarPlacement toolbar = ToolbarPlacement::top;
    // Only the read-only parts are built for one text size and line height.
    double fontScale = 0;
    double lineHeight = 0;

    bool operator==(const BodyKey&) const = default;
  };
  struct BarKey {
    bool notFound = false;
    bool opening = false;
    DropEditMode mode{};

    bool operator==(const BarKey&) const = default;
  };

  DropEditMode mode() const;
  BarKey barKey() const;
  BodyKey bodyKey() const;
  void buildBar();
  void buildBody();
  void buildTextEditor(Gtk::Box& body, const DropDoc& drop);
  RichTextEditor::Style editorStyle() const;
  void onSettings(const AppSettings& settings);
  // Once the form holds the drop: the title while it is empty, else the body.
  void placeFirstFocus();
  void focusBody();
  // Notes whether the drop has held anything yet.
  void noteContent();
  bool onKeyPress(GdkEventKey* event);
  bool on_focus(Gtk::DirectionType direction) override;

  DropEditCubit& editor_;
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
  const bool appReadonly_;
  const bool opensNewDrop_;
  bool hadContent_ = false;
  bool focusPlaced_ = false;
  bool forceEdit_ = false;
  bool viewOnly_ = false;
  bool notFound_ = false;
  AppSettings settings_;
  std::unique_ptr<DropFormCubit> form_;
  KeyedSlots<BarKey, BodyKey> slots_;
  DropTitleField* titleField_ = nullptr;
  RichTextEditor* richEditor_ = nullptr;
  // The rich-text editor or the list editor, and the formatting toolbar; null when not shown.
  Gtk::Widget* bodyEditor_ = nullptr;
  Gtk::Widget* toolbar_ = nullptr;
  Subscription dropSubscription_;
  Subscription formSubscription_;
  Subscription settingsSubscription_;
};

}  // namespace zorv
