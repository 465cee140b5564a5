#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <functional>
#include <string>

namespace zorv {

// The actions of a document in the trash: restore it, or delete it for ever once the switch
// that guards that has been turned on.
class DocTrashModal : public Gtk::Box {
  struct Key {
    explicit Key() = default;
  };

 public:
  // How the sheet changes its document.
  struct Changes {
    std::function<void()> restore{};
    std::function<void()> deleteForever{};
  };

  // A managed sheet for the drop with this id: pass it to openBottomSheet.
  static DocTrashModal* forDrop(const std::string& id);
  static DocTrashModal* forFlow(const std::string& id);

  // Only through the factories.
  DocTrashModal(Key key, Changes changes);

 private:
  Changes changes_;
  Gtk::Button* deleteRow_ = nullptr;
};

}  // namespace zorv
