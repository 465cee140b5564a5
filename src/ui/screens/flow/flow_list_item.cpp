/*
 * Builds the tile of one flow and ties its gestures to navigation: a click goes to the edit route,
 * a long press opens the action sheet. The list decides through two flags whether the preview
 * shows the date and the area. flowPreviewText() makes the preview text for this tile and for the
 * trash row.
 */
#include "ui/screens/flow/flow_list_item.h"

#include <gtkmm/box.h>

#include <utility>

#include "app/translations.h"
#include "structured/flow_text.h"
#include "ui/navigate/bottom_sheet.h"
#include "ui/navigate/navigate.h"
#include "ui/screens/drop/drop_list_item.h"
#include "ui/screens/flow/flow_book_form.h"
#include "ui/sheets/doc_action_modal.h"
#include "ui/widgets/doc_leading_icons.h"
#include "ui/widgets/doc_preview.h"
#include "ui/widgets/doc_title.h"
#include "ui/widgets/long_press.h"

namespace zorv {

// bookFieldLabel supplies the names of the fields, so the preview and the book form call a field
// the same.
std::string flowPreviewText(const FlowDoc& flow) {
  return flowToText(flow, bookFieldLabel);
}

FlowListItem::FlowListItem(std::shared_ptr<const FlowDoc> doc, std::optional<bool> showOccurred,
                           bool showArea)
    : doc_(std::move(doc)) {
  const FlowDoc& flow = *doc_;
  set_relief(Gtk::RELIEF_NONE);
  DropListItem::styleAsTile(*this);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  row->pack_start(*Gtk::make_managed<DocLeadingIcons>(DocType::flow, std::nullopt,
                                                      flow.options.readonly, false),
                  Gtk::PACK_SHRINK);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  column->pack_start(*Gtk::make_managed<DocTitle>(flow.title), Gtk::PACK_SHRINK);
  // The date is passed only when showOccurred holds true: an empty optional and a stored false
  // both compare unequal to true and leave it out.
  const DocPreview::Params preview{
      .text = flowPreviewText(flow),
      .blur = flow.options.blur,
      .occurredOn = showOccurred == true ? flow.occurredOn : std::nullopt,
      .label = flow.label,
      .area = showArea ? std::optional<std::string>(flow.area) : std::nullopt,
      .tags = flow.tags,
      .maxLines = 3,
  };
  column->pack_start(*Gtk::make_managed<DocPreview>(preview), Gtk::PACK_SHRINK);
  row->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  add(*row);
  get_accessible()->set_name(flow.title.empty() ? tr("flow.untitled") : flow.title);
  get_accessible()->set_description(DocPreview::describe(preview));
  signal_clicked().connect([this] { Navigate().toFlowEdit(doc_->id); });
  // A widget does not own such a gesture, so the reference in longPress_ keeps it working for as
  // long as the tile lives.
  longPress_ = onLongPress(*this, [this] { openActions(); });
}

void FlowListItem::openActions() {
  // The sheet's callback gets its own copy of the id, because a list update may replace this tile
  // while the sheet is open.
  const std::string id = doc_->id;
  openBottomSheet(DocActionModal::forFlow(*doc_, [id] { Navigate().toFlowEdit(id); }));
}

}  // namespace zorv
