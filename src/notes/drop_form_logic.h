#pragma once

#include <functional>
#include <string>
#include <vector>

#include "documents/drop_doc.h"
#include "documents/json.h"
#include "notes/drop_edit_cubit.h"
#include "runtime/cubit.h"
#include "runtime/subscription.h"

namespace zorv {

struct DropFormState {
  std::string id;  // the drop whose content the form took over; "" until then

  bool operator==(const DropFormState&) const = default;
};

// How the form fills the screen's controllers. Filling them fires their change callbacks, which
// is harmless: equal content saves nothing.
struct DropFormControls {
  std::function<void(const std::string& title)> setTitle{};
  std::function<void(const std::vector<Json>& delta)> setBody{};
};

// The form of one drop edit screen, without widgets: it takes over the first drop that
// DropEditCubit opens after the form was made (so make the form before starting the load), and
// routes the controllers' changes to DropEditCubit. Changes before the take-over, or after the
// editor moved on to another drop, are dropped, so a stale screen never edits the wrong drop.
class DropFormCubit : public Cubit<DropFormState> {
 public:
  DropFormCubit(DropEditCubit& editor, DropFormControls controls);

  bool isList() const { return isList_; }
  // A list drop's items as the list editor shows them.
  const std::vector<Json>& listItems() const { return listItems_; }

  // The title controller's change callback.
  void titleChanged(const std::string& title);
  // The body controller's change callback with its document as a Delta; list drops ignore it.
  void bodyChanged(const Json& delta);
  // The list editor's change callback; text drops ignore it.
  void updateListItems(const std::vector<Json>& items);

  // Leaves DropEditCubit alone: a pending delayed save still runs.
  void close() override;

 private:
  void takeOver(const DropDoc& drop);
  bool editsOpenDrop() const;

  DropEditCubit& editor_;
  DropFormControls controls_;
  bool isList_ = false;
  std::vector<Json> listItems_;
  Subscription subscription_;
};

}  // namespace zorv
