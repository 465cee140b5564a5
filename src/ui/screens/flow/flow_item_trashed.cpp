/*
 * Builds the trash row of one flow as a flat button, with leading icons beside a column of title
 * and preview. The constructor does all the work from the shared document, which the row keeps so
 * that a click can pass its id to the trash sheet. Unlike the row of the normal list, it gives the
 * preview no date, label or area.
 */
#include "ui/screens/flow/flow_item_trashed.h"

#include <gtkmm/box.h>

#include <utility>

#include "app/translations.h"
#include "ui/navigate/bottom_sheet.h"
#include "ui/screens/drop/drop_list_item.h"
#include "ui/screens/flow/flow_list_item.h"
#include "ui/sheets/doc_trash_modal.h"
#include "ui/widgets/doc_leading_icons.h"
#include "ui/widgets/doc_preview.h"
#include "ui/widgets/doc_title.h"

namespace zorv {

FlowItemTrashed::FlowItemTrashed(std::shared_ptr<const FlowDoc> doc) : doc_(std::move(doc)) {
  set_relief(Gtk::RELIEF_NONE);
  DropListItem::styleAsTile(*this);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  row->pack_start(*Gtk::make_managed<DocLeadingIcons>(DocType::flow, std::nullopt,
                                                      doc_->options.readonly, true),
                  Gtk::PACK_SHRINK);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  column->pack_start(*Gtk::make_managed<DocTitle>(doc_->title), Gtk::PACK_SHRINK);
  // The same values feed the visible preview and the accessible description below, so the two stay
  // in step.
  const DocPreview::Params preview{
      .text = flowPreviewText(*doc_),
      .blur = doc_->options.blur,
      .tags = doc_->tags,
      .maxLines = 3,
  };
  column->pack_start(*Gtk::make_managed<DocPreview>(preview), Gtk::PACK_SHRINK);
  row->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  add(*row);
  // An empty title would leave a screen reader with no name for the row, so the translated text
  // for untitled flows stands in.
  get_accessible()->set_name(doc_->title.empty() ? tr("flow.untitled") : doc_->title);
  get_accessible()->set_description(DocPreview::describe(preview));
  signal_clicked().connect([this] { openBottomSheet(DocTrashModal::forFlow(doc_->id)); });
}

}  // namespace zorv
