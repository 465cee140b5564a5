#pragma once

#include <gtkmm/box.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/entry.h>

#include <memory>
#include <optional>
#include <string>

#include "documents/drop_doc.h"
#include "notes/drop_helper_cubit.h"
#include "runtime/subscription.h"

namespace zorv {

// The reading list of the filter's area: a searchable list of drops, and one drop read-only.
// As a panel it sits beside the drop editor; as a sheet it opens from the editor's list menu.
class DropHelperScreen : public Gtk::Box {
 public:
  DropHelperScreen(bool isPanel, bool isSheet);
  ~DropHelperScreen() override;

 private:
  // The selected drop while it is in the list.
  std::shared_ptr<const DropDoc> selectedDrop() const;
  void showDetail(const std::string& id);
  void showList();
  // Rebuilds the bar and the content once the current event handler has returned: a handler may
  // belong to a widget that is replaced.
  void scheduleRebuild();
  void rebuild();
  void rebuildBar();
  void rebuildContent();
  Gtk::Widget* searchField();
  Gtk::Widget* listContent();
  void openItemMenu(const DropDoc& drop);
  bool onKey(GdkEventKey* event);

  const bool isPanel_;
  const bool isSheet_;
  DropHelperCubit& helper_;
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
  std::optional<std::string> selectedId_;
  std::string query_;
  Gtk::Box barSlot_;
  Gtk::Box contentSlot_;
  std::optional<bool> barForDetail_;
  Gtk::Widget* clearButton_ = nullptr;
  bool rebuildScheduled_ = false;
  Glib::RefPtr<Gtk::CssProvider> css_;
  Subscription subscription_;
  sigc::connection keyConnection_;
};

}  // namespace zorv
