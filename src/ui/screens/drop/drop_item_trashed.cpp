/*
 * Builds the tile of a trashed drop from its list row and a ready preview text, and opens the
 * trash sheet for that drop on a click. The tile shares ownership of the row, so the click handler
 * can still read the id after the list has moved on to other rows.
 */
#include "ui/screens/drop/drop_item_trashed.h"

#include <gtkmm/box.h>

#include <utility>

#include "app/translations.h"
#include "ui/navigate/bottom_sheet.h"
#include "ui/screens/drop/drop_list_item.h"
#include "ui/sheets/doc_trash_modal.h"
#include "ui/widgets/doc_leading_icons.h"
#include "ui/widgets/doc_preview.h"
#include "ui/widgets/doc_title.h"

namespace zorv {

DropItemTrashed::DropItemTrashed(std::shared_ptr<const DropListRow> drop,
                                 const std::string& previewText)
    : row_(std::move(drop)) {
  set_relief(Gtk::RELIEF_NONE);
  DropListItem::styleAsTile(*this);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  // The last argument is fixed to true, as this tile is made for trashed drops only.
  row->pack_start(
      *Gtk::make_managed<DocLeadingIcons>(DocType::drop, row_->type, row_->options.readonly, true),
      Gtk::PACK_SHRINK);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  column->pack_start(*Gtk::make_managed<DocTitle>(row_->title), Gtk::PACK_SHRINK);
  // One set of values feeds both the visible preview and the spoken description below, so a change
  // here reaches both.
  const DocPreview::Params preview{
      .text = previewText,
      .blur = row_->options.blur,
      .tags = row_->tags,
      .maxLines = 3,
  };
  column->pack_start(*Gtk::make_managed<DocPreview>(preview), Gtk::PACK_SHRINK);
  row->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  add(*row);
  get_accessible()->set_name(row_->title.empty() ? tr("drop.untitled") : row_->title);
  // A button hides its children from screen readers, so the preview becomes its description.
  get_accessible()->set_description(DocPreview::describe(preview));
  signal_clicked().connect([this] { openBottomSheet(DocTrashModal::forDrop(row_->id)); });
}

}  // namespace zorv
