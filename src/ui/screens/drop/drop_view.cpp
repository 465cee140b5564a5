/*
 * Renders a drop to HTML and hands it to the preview, once on building and again for each drop the
 * editor reports.
 */
#include "ui/screens/drop/drop_view.h"

#include <atkmm/object.h>

#include "app/translations.h"
#include "import_export/read_view.h"

namespace zorv {

DropContentView::DropContentView(const DropDoc& drop, bool hideTitle, double textScale,
                                 double lineHeight)
    : PreviewHtml(readViewHtml(drop, hideTitle), textScale, lineHeight), hideTitle_(hideTitle) {
  set_hexpand(true);
  set_vexpand(true);
  textView().get_accessible()->set_name(tr("drop.view.name"));
}

void DropContentView::setDrop(const DropDoc& drop) {
  setHtml(readViewHtml(drop, hideTitle_));
}

DropView::DropView(DropEditCubit& editor, double textScale, double lineHeight)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), content_(editor.latest(), false, textScale, lineHeight) {
  pack_start(content_, Gtk::PACK_EXPAND_WIDGET);
  // The listener writes to content_. The subscription is declared after it and so is destroyed
  // first.
  subscription_ = editor.listen([this](const DropDoc& drop) { content_.setDrop(drop); });
}

}  // namespace zorv
