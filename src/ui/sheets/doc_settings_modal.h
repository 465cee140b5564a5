#pragma once

#include <gtkmm/box.h>
#include <gtkmm/grid.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "documents/doc.h"
#include "documents/doc_enums.h"
#include "documents/text_set.h"
#include "runtime/subscription.h"

namespace zorv {

class ToggleValueTile;

// The settings of the document open in the editor: its counts and times, its options, tags,
// area and date, and moving it to the trash. It follows the editor's state, and every change
// goes through the editor.
class DocSettingsModal : public Gtk::Box {
  struct Key {
    explicit Key() = default;
  };

 public:
  // How the sheet reads and changes the open document.
  struct Binding {
    // The newest document, including a save that still waits.
    std::function<Doc()> doc{};
    // Its plain text, for the counts.
    std::function<std::string()> text{};
    // Calls back after every saved change.
    std::function<Subscription(std::function<void()>)> listen{};
    std::function<void(std::string_view)> toggleOption{};
    std::function<void(const TextSet&)> setTags{};
    std::function<void(const std::string&)> setArea{};
    // "" removes the date.
    std::function<void(const std::string&)> setOccurred{};
    std::function<void()> moveToTrash{};
  };

  // A managed sheet for the drop open in DropEditCubit: pass it to openBottomSheet.
  static DocSettingsModal* forDrop();
  // The same for the flow open in FlowEditCubit; its counts are those of its book settings.
  static DocSettingsModal* forFlow();

  // Only through the factories.
  DocSettingsModal(Key key, DocType type, Binding binding);

 private:
  void showDoc();
  void showProperties(const Doc& doc);
  ToggleValueTile* optionTile(const std::string& icon, const std::string& titleKey,
                              const std::string& name, bool value);
  void openTags();
  void openArea();
  void openDate();

  DocType type_;
  Binding binding_;
  Gtk::Grid properties_;
  ToggleValueTile* readonly_ = nullptr;
  ToggleValueTile* blur_ = nullptr;
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
  Subscription state_;
};

}  // namespace zorv
