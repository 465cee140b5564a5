#pragma once

#include <gtkmm/box.h>

#include "documents/drop_doc.h"
#include "notes/drop_edit_cubit.h"
#include "runtime/subscription.h"
#include "ui/widgets/preview_html.h"

namespace zorv {

// A drop as formatted, read-only text: a list drop as its table, a text drop as its body, each
// under its title unless `hideTitle`.
class DropContentView : public PreviewHtml {
 public:
  DropContentView(const DropDoc& drop, bool hideTitle, double textScale, double lineHeight);

  void setDrop(const DropDoc& drop);

 private:
  bool hideTitle_;
};

// The read-only body of the drop edit screen: the drop open for editing, title included, shown
// again after each of its saves.
class DropView : public Gtk::Box {
 public:
  DropView(DropEditCubit& editor, double textScale, double lineHeight);

 private:
  DropContentView content_;
  Subscription subscription_;
};

}  // namespace zorv
