#include "ui/sheets/copy_as_modal.h"

#include <gtkmm/clipboard.h>

#include <functional>
#include <string>

#include "app/translations.h"
#include "documents/delta_text.h"
#include "documents/drop_doc.h"
#include "import_export/delta_to_html.h"
#include "import_export/flow_delta.h"
#include "import_export/markdown_builder.h"
#include "notes/drop_edit_cubit.h"
#include "runtime/service_registry.h"
#include "structured/drop_text.h"
#include "structured/index_list_tables.h"
#include "ui/navigate/app_messenger.h"
#include "ui/navigate/bottom_sheet.h"
#include "ui/sheets/sheet_row.h"

namespace zorv {
namespace {

std::string copyText(const DropDoc& drop) {
  const std::string body = drop.type == DropType::list ? dropToText(drop) : deltaToText(drop.body);
  return drop.title + "\n\n" + body;
}

std::string copyMarkdown(const DropDoc& drop) {
  return buildMarkdownString({drop});
}

std::string copyHtml(const DropDoc& drop) {
  // The title is text: escaped, so that a title such as "<b>x" stays text. A list drop gives its
  // entries as list lines.
  return "<h2>" + escapeHtml(drop.title) + "</h2>" + deltaToHtml(dropBodyAsDelta(drop));
}

// One entry: the text of the newest state of the drop, including keystrokes that still wait for
// their save, goes to the clipboard.
Gtk::Widget* copyRow(const std::string& icon, const std::string& key, const std::string& doneKey,
                     std::function<std::string(const DropDoc&)> make) {
  return sheetRow(icon, tr(key), [doneKey, make = std::move(make)] {
    const std::string text = make(services().get<DropEditCubit>().latest());
    Gtk::Clipboard::get()->set_text(text);
    closeBottomSheet();
    AppMessenger::pushKey(doneKey);
  });
}

}  // namespace

CopyAsModal::CopyAsModal() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  pack_start(*copyRow("edit-copy-symbolic", "data.copyAsText", "data.copiedAsText", copyText),
             Gtk::PACK_SHRINK);
  pack_start(*copyRow("text-x-generic-symbolic", "data.copyAsMarkdown", "data.copiedAsMarkdown",
                      copyMarkdown),
             Gtk::PACK_SHRINK);
  pack_start(
      *copyRow("format-text-rich-symbolic", "data.copyAsHtml", "data.copiedAsHtml", copyHtml),
      Gtk::PACK_SHRINK);
  set_margin_top(8);
  set_margin_bottom(8);
}

}  // namespace zorv
