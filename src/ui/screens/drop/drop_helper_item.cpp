/*
 * Builds one flat button out of a drop's icons, title and short preview, and passes a click or a
 * long press on to the callbacks it was given. The item keeps no pointer to the drop, so a changed
 * drop is shown by making a new item.
 */
#include "ui/screens/drop/drop_helper_item.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>

#include <utility>

#include "app/translations.h"
#include "documents/doc_enums.h"
#include "structured/drop_text.h"
#include "ui/widgets/doc_leading_icons.h"
#include "ui/widgets/doc_preview.h"
#include "ui/widgets/doc_title.h"
#include "ui/widgets/long_press.h"

namespace zorv {

namespace {

constexpr int kPadding = 5;
constexpr int kPreviewLines = 3;

}  // namespace

DropHelperItem::DropHelperItem(const DropDoc& drop, std::function<void()> onOpen,
                               std::function<void()> onMenu)
    : onOpen_(std::move(onOpen)), onMenu_(std::move(onMenu)) {
  set_relief(Gtk::RELIEF_NONE);
  get_style_context()->add_class("drop-helper-item");

  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  content->set_border_width(kPadding);
  auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  head->pack_start(*Gtk::make_managed<DocLeadingIcons>(
                       DocType::drop, drop.type, drop.options.readonly, drop.deletedAt.has_value()),
                   Gtk::PACK_SHRINK);
  head->pack_start(*Gtk::make_managed<DocTitle>(drop.title), Gtk::PACK_EXPAND_WIDGET);
  content->pack_start(*head, Gtk::PACK_SHRINK);
  content->pack_start(
      *Gtk::make_managed<DocPreview>(DocPreview::Params{.text = dropPreviewText(drop),
                                                        .blur = false,
                                                        .area = drop.area,
                                                        .maxLines = kPreviewLines}),
      Gtk::PACK_SHRINK);
  add(*content);
  // The button's child is a box and not a plain label, so its name is set here; a drop with an
  // empty title goes by the untitled text.
  get_accessible()->set_name(drop.title.empty() ? tr("drop.untitled") : drop.title);

  signal_clicked().connect([this] { onOpen_(); });
  // In GTK 3 a widget does not own its gestures: the member keeps this one alive as long as the
  // button.
  longPress_ = onLongPress(*this, [this] { onMenu_(); });
}

}  // namespace zorv
