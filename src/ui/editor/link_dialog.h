#pragma once

#include <gtkmm/dialog.h>

#include <string>

namespace zorv {

class RichTextEditor;

// The link of the text at the editor's cursor (or just before it); "" for none.
std::string editorLinkAtCursor(RichTextEditor& editor);

// A small dialog that sets the link of the editor's selection: an entry with the current link,
// "Apply" (also Enter in the entry), "Remove link" while there is one, and "Close". Only http,
// https and mailto addresses are accepted; an empty address removes the link.
Gtk::Dialog& openEditorLinkDialog(RichTextEditor& editor);

}  // namespace zorv
