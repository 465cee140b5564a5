/*
 * Shows the entries of an index list as cards and keeps them in step with the model, which holds
 * the entries, settings and filters. Most changes follow one path: alter the model, report its
 * whole body, then rebuild the cards. Typing in a form stops after the report, so the field keeps
 * its focus. Cards are bound to the row numbers of the last rebuild, and changes started from a
 * card's own handlers go through later, since a rebuild destroys the card.
 */
#include "ui/index_list/index_list.h"

#include <atkmm/object.h>
#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/frame.h>
#include <gtkmm/image.h>

#include <string>
#include <utility>

#include "app/translations.h"
#include "structured/index_list_tables.h"
#include "ui/index_list/field_settings_sheet.h"
#include "ui/index_list/import_json_dialog.h"
#include "ui/index_list/index_form.h"
#include "ui/index_list/index_list_menu.h"
#include "ui/navigate/app_messenger.h"
#include "ui/navigate/bottom_sheet.h"
#include "ui/navigate/dialogs.h"

namespace zorv {

IndexList::IndexList(std::vector<Json> items, double textScale, double lineHeight,
                     std::function<void(const std::vector<Json>&)> onChanged)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4),
      model_(items),
      textScale_(textScale),
      lineHeight_(lineHeight),
      onChanged_(std::move(onChanged)),
      toolbar_(IndexListToolbar::Params{
          .onAdd =
              [this] {
                model_.addTop();
                report();
                // Row 0 is focused only if the rebuild made a form for it; while a filter hides
                // it, the focus is left alone.
                rebuild(model_.shownRows().empty() ? std::nullopt : std::optional<std::size_t>(0));
              },
          .onSearch =
              [this](const std::string& text) {
                model_.setSearchText(text);
                filtersChanged();
              },
          .onCycleCheck =
              [this] {
                model_.cycleCheckFilter();
                filtersChanged();
              },
          .onClear =
              [this] {
                model_.clearFilters();
                filtersChanged();
              },
          .onMenu = [this] { openMenu(); }}) {
  pack_start(toolbar_, Gtk::PACK_SHRINK);
  scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller_.add(cards_);
  pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  // May already call onChanged_, when a shown entry had no id, so the callback has to be ready
  // before the list is constructed.
  rebuild();
}

void IndexList::setItems(std::vector<Json> items) {
  // Loading is not reported as a change in itself; the rebuild reports only if it had to add ids.
  model_.read(items);
  rebuild();
}

void IndexList::report() {
  if (onChanged_)
    onChanged_(model_.body());
}

void IndexList::later(std::function<void()> change) {
  // The change waits until the main loop is idle, when the handler that asked for it has returned
  // and its widgets may be destroyed. The weak pointer drops the change if the list has gone by
  // then.
  std::weak_ptr<bool> alive = alive_;
  Glib::signal_idle().connect_once([alive, change = std::move(change)] {
    if (alive.lock())
      change();
  });
}

void IndexList::filtersChanged() {
  toolbar_.showFilters(model_.checkFilter(), model_.searchText(), model_.filterActive());
  rebuild();
}

void IndexList::rebuild(std::optional<std::size_t> focusRow) {
  toolbar_.showFilters(model_.checkFilter(), model_.searchText(), model_.filterActive());
  // get_children returns a list of its own, so destroying the cards does not disturb the loop. The
  // pointers in forms_ dangle from here until they are cleared below.
  for (Gtk::Widget* child : cards_.get_children())
    gtk_widget_destroy(child->gobj());
  forms_.clear();
  bool newIds = false;
  for (std::size_t row : model_.shownRows()) {
    // ensureId stands first in the expression on purpose: with newIds in front, the first added id
    // would short-circuit the rest and leave later rows without one. It also has to run before
    // card, which reads the id.
    newIds = model_.ensureId(row) || newIds;
    cards_.pack_start(card(row), Gtk::PACK_SHRINK);
  }
  cards_.show_all();
  // One report after the loop covers all the ids added in it.
  if (newIds)
    report();
  for (const auto& [row, form] : forms_) {
    if (focusRow && row == *focusRow)
      form->focusTitle();
  }
}

Gtk::Widget& IndexList::card(std::size_t row) {
  // A copy, which the form edits on its own; the changes come back through onChanged and
  // replaceEntry.
  Json entry = model_.entries().at(row);
  const std::string id = IndexConfig(entry).id();
  auto* frame = Gtk::make_managed<Gtk::Frame>();
  frame->set_name(id.empty() ? "item_" + std::to_string(row) : id);
  frame->get_style_context()->add_class("card");
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  line->set_border_width(6);
  auto* form =
      Gtk::make_managed<IndexForm>(IndexForm::Params{.entry = std::move(entry),
                                                     .settings = model_.settings(),
                                                     .textScale = textScale_,
                                                     .lineHeight = lineHeight_,
                                                     .onChanged =
                                                         [this, row](const Json& changed) {
                                                           // No rebuild here, as it would destroy the field
                                                           // being typed in. An entry that stops matching the
                                                           // filter therefore stays visible until the next
                                                           // rebuild.
                                                           model_.replaceEntry(row, changed);
                                                           report();
                                                         },
                                                     .onCopy = [this, row] { copyEntry(row); },
                                                     .onAddBelow =
                                                         [this, row] {
                                                           later([this, row] {
                                                             model_.insertAfter(row);
                                                             report();
                                                             // The new entry sits right below its origin, so its
                                                             // title gets the focus: adding below row 2 focuses
                                                             // row 3.
                                                             rebuild(row + 1);
                                                           });
                                                         },
                                                     .onDelete =
                                                         [this, row] {
                                                           later([this, row] {
                                                             // The rows below move up by one, so the row numbers
                                                             // held by their cards are wrong until the rebuild
                                                             // replaces them.
                                                             model_.removeAt(row);
                                                             report();
                                                             rebuild();
                                                           });
                                                         }});
  forms_.emplace_back(row, form);
  line->pack_start(*form, Gtk::PACK_EXPAND_WIDGET);
  // The stored order is not the shown one while a filter is active.
  if (!model_.filterActive()) {
    line->pack_start(moveButtons(row), Gtk::PACK_SHRINK);
    line->pack_start(dragHandle(row), Gtk::PACK_SHRINK);
    acceptDrops(*frame, row);
  }
  frame->add(*line);
  return *frame;
}

namespace {
// Rows move only inside one list, so the target carries no data of its own.
const std::vector<Gtk::TargetEntry>& rowTargets() {
  static const std::vector<Gtk::TargetEntry> targets{
      Gtk::TargetEntry("application/x-zorvapp-index-row", Gtk::TARGET_SAME_WIDGET)};
  return targets;
}
}  // namespace

Gtk::Widget& IndexList::dragHandle(std::size_t row) {
  auto* handle = Gtk::make_managed<Gtk::EventBox>();
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name("list-drag-handle-symbolic", Gtk::ICON_SIZE_BUTTON);
  handle->add(*icon);
  handle->set_tooltip_text(tr("doc.dragToMove"));
  handle->get_accessible()->set_name(tr("doc.dragToMove"));
  handle->drag_source_set(rowTargets(), Gdk::BUTTON1_MASK, Gdk::ACTION_MOVE);
  // The drag itself carries no row; draggedRow_ keeps it between the start of the drag and the
  // drop, and the end of the drag clears it.
  handle->signal_drag_begin().connect(
      [this, row](const Glib::RefPtr<Gdk::DragContext>&) { draggedRow_ = row; });
  handle->signal_drag_end().connect(
      [this](const Glib::RefPtr<Gdk::DragContext>&) { draggedRow_.reset(); });
  return *handle;
}

void IndexList::acceptDrops(Gtk::Widget& card, std::size_t row) {
  card.drag_dest_set(rowTargets(), Gtk::DEST_DEFAULT_MOTION | Gtk::DEST_DEFAULT_HIGHLIGHT,
                     Gdk::ACTION_MOVE);
  card.signal_drag_drop().connect(
      [this, row, &card](const Glib::RefPtr<Gdk::DragContext>& context, int, int y, guint time) {
        // Taking the row out makes it good for one drop only. Without a row the drop is finished
        // as failed and declined.
        const std::optional<std::size_t> from = std::exchange(draggedRow_, std::nullopt);
        if (context)
          context->drag_finish(from.has_value(), false, time);
        if (!from)
          return false;
        // The upper half of a card puts the entry before it, the lower half after it.
        const std::size_t gap = y * 2 < card.get_allocated_height() ? row : row + 1;
        later([this, from = *from, gap] {
          model_.move(from, gap);
          report();
          rebuild();
        });
        return true;
      },
      false);
}

Gtk::Widget& IndexList::moveButtons(std::size_t row) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  const std::size_t size = model_.entries().size();
  const auto addButton = [this, column](const char* icon, const char* key, bool sensitive,
                                        std::size_t from, std::size_t to) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_image_from_icon_name(icon);
    button->set_relief(Gtk::RELIEF_NONE);
    button->set_sensitive(sensitive);
    button->set_tooltip_text(tr(key));
    button->get_accessible()->set_name(tr(key));
    button->signal_clicked().connect([this, from, to] {
      later([this, from, to] {
        model_.move(from, to);
        report();
        rebuild();
      });
    });
    column->pack_start(*button, Gtk::PACK_SHRINK);
  };
  // The test for row 0 keeps the unsigned subtraction from wrapping, although the button is
  // insensitive there.
  addButton("go-up-symbolic", "doc.moveUp", row > 0, row, row == 0 ? 0 : row - 1);
  // Moving down means going past the next entry, hence row + 2: the gap row + 1 lies directly
  // behind the entry itself and would change nothing. From row 0 the target is gap 2, between rows
  // 1 and 2.
  addButton("go-down-symbolic", "doc.moveDown", row + 1 < size, row, row + 2);
  return *column;
}

void IndexList::copyEntry(std::size_t row) {
  const std::vector<Json> body = model_.body();
  // The table is made from the first item of the body together with the entry, so body() must not
  // be empty. The entry comes from the model, which already has the latest edits.
  const std::string text = indexListToTextTable({body.front(), model_.entries().at(row)});
  Gtk::Clipboard::get()->set_text(text);
  AppMessenger::pushKey("doc.copied");
}

void IndexList::openMenu() {
  openBottomSheet(Gtk::make_managed<IndexListMenu>(
      model_.settings(),
      IndexListMenu::Actions{.fieldSettings = [this] { openFieldSettings(); },
                             .sort =
                                 [this](IndexSortKey key, bool ascending) {
                                   // Sorting can rebuild at once, without later, because the
                                   // handler belongs to the menu sheet and not to a card.
                                   model_.sort(key, ascending);
                                   report();
                                   rebuild();
                                 },
                             .exportData = [this] { exportData(); },
                             .importData =
                                 [this] {
                                   // The list may be destroyed while the import dialog is still
                                   // open, so the callback checks that it exists before touching
                                   // the model.
                                   std::weak_ptr<bool> alive = alive_;
                                   importJsonDialog([this, alive](std::vector<Json> entries) {
                                     if (!alive.lock())
                                       return;
                                     model_.appendImported(std::move(entries));
                                     report();
                                     rebuild();
                                   });
                                 },
                             .deleteChecked = [this] { deleteChecked(); },
                             .deleteAll = [this] { deleteAll(); }}));
}

void IndexList::openFieldSettings() {
  openBottomSheet(
      Gtk::make_managed<FieldSettingsSheet>(model_.settings(), [this](const IndexSettings& s) {
        // Runs at every switch, so the cards change behind the sheet while it stays open.
        model_.setSettings(s);
        report();
        rebuild();
      }));
}

void IndexList::exportData() {
  const std::optional<std::string> exported = model_.exportShown();
  // With nothing to export, the clipboard keeps what it had.
  if (!exported) {
    AppMessenger::pushKey("doc.noItemsForExport");
    return;
  }
  Gtk::Clipboard::get()->set_text(*exported);
  AppMessenger::pushKey("doc.exportSuccess",
                        {{"count", std::to_string(model_.shownRows().size())}});
}

void IndexList::deleteChecked() {
  // Whether anything is checked is tested before the dialog opens; the removal itself runs on the
  // model as it is when the user accepts.
  confirmRemoval(model_.hasChecked(), "doc.noCheckedItems", "doc.deleteCheckedDialog",
                 [this] { model_.removeChecked(); });
}

void IndexList::deleteAll() {
  confirmRemoval(!model_.entries().empty(), "doc.noItemsForDelete", "doc.deleteAllDialog",
                 [this] { model_.removeAll(); });
}

void IndexList::confirmRemoval(bool anything, const std::string& nothingKey,
                               const std::string& dialogPrefix, std::function<void()> remove) {
  if (!anything) {
    AppMessenger::pushKey(nothingKey);
    return;
  }
  // The answer comes later, when the list may be gone; the removal, the report and the rebuild are
  // then skipped together.
  std::weak_ptr<bool> alive = alive_;
  actionAcceptDialog(
      [this, alive, remove = std::move(remove)] {
        if (!alive.lock())
          return;
        remove();
        report();
        rebuild();
      },
      dialogPrefix);
}

}  // namespace zorv
