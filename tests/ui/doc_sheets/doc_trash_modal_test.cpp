/*
 * Opens the trash sheet for a stored drop and checks its two ways out: deleting for ever, which a
 * switch must first unlock, and restoring. The outcome is read from the drop store and from the
 * log of deletions, and both ways close the sheet.
 */
#include "ui/sheets/doc_trash_modal.h"

#include <gtkmm/button.h>
#include <gtkmm/switch.h>

#include "app/translations.h"
#include "documents/timestamp.h"
#include "runtime/main_loop.h"
#include "runtime/service_registry.h"
#include "storage/deleted_store.h"
#include "ui/doc_sheets/doc_sheets_support.h"
#include "ui/navigate/bottom_sheet.h"

namespace zorv::testing {
namespace {

class DocTrashModalTest : public DocSheetsTest {
 protected:
  // The sheet is given the id itself, so the editor does not have to load the drop first.
  DocTrashModal& open(const std::string& id) {
    auto* sheet = DocTrashModal::forDrop(id);
    openBottomSheet(sheet);
    pumpEvents();
    return *sheet;
  }
};

TEST_F(DocTrashModalTest, DeletingForEverWaitsForTheSwitch) {
  // Setting the deletion time directly puts the drop in the trash without going through another
  // screen.
  const DropDoc drop = addDrop({.deletedAt = now(), .title = "Old"});
  DocTrashModal& sheet = open(drop.id);
  auto& forever = named<Gtk::Switch>(sheet, tr("doc.list.forever"));
  auto& remove = named<Gtk::Button>(sheet, tr("doc.list.deleteForever"));
  EXPECT_FALSE(forever.get_active());
  EXPECT_FALSE(remove.is_sensitive());

  // The switch arms the button at once, with no events pumped, and turning it off disarms the
  // button again. The drop is still stored afterwards: the switch alone deletes nothing.
  forever.set_active(true);
  EXPECT_TRUE(remove.is_sensitive());
  forever.set_active(false);
  EXPECT_FALSE(remove.is_sensitive());
  EXPECT_TRUE(stored(drop.id).has_value());

  forever.set_active(true);
  remove.clicked();
  pumpEvents();
  EXPECT_FALSE(stored(drop.id).has_value());
  // Logged, so other devices delete it too.
  EXPECT_TRUE(blockOn(services().get<DeletedStore>().get(drop.id)).has_value());
  EXPECT_FALSE(shell_->sheetOpen());
}

TEST_F(DocTrashModalTest, RestoreTakesTheDropOutOfTheTrash) {
  const DropDoc drop = addDrop({.deletedAt = now(), .title = "Old"});
  named<Gtk::Button>(open(drop.id), tr("doc.trash.restore")).clicked();
  pumpEvents();
  EXPECT_EQ(stored(drop.id)->deletedAt, std::nullopt);
  // Restoring clears the deletion time and leaves the rest of the drop as it was.
  EXPECT_EQ(stored(drop.id)->title, "Old");
  EXPECT_FALSE(shell_->sheetOpen());
}

}  // namespace
}  // namespace zorv::testing
