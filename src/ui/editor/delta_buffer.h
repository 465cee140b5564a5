#pragma once

#include <gtkmm/textbuffer.h>
#include <gtkmm/textchildanchor.h>

#include <functional>
#include <unordered_map>

#include "documents/delta_document.h"
#include "ui/editor/editor_tags.h"

namespace zorv {

// The embeds of a buffer: each sits in the text as a child anchor (one U+FFFC character); its
// Delta object is kept here, keyed by the anchor.
class EmbedAnchors {
 public:
  void add(const Glib::RefPtr<Gtk::TextChildAnchor>& anchor, Json embed);
  // Null when the anchor is not an embed of this buffer (an anchor pasted in, say).
  const Json* find(const GtkTextChildAnchor* anchor) const;
  // Forgets anchors that are no longer in the buffer.
  void dropDeleted();
  void clear() { anchors_.clear(); }

 private:
  struct Entry {
    Glib::RefPtr<Gtk::TextChildAnchor> anchor;
    Json embed;
  };
  std::unordered_map<const GtkTextChildAnchor*, Entry> anchors_;
};

// Replaces the buffer's content with the document: its text, its attributes as tags (see
// EditorTags; a line's attributes tag the whole line, line feed included) and its embeds as
// anchors, for which `onEmbed` is called. The document's final line feed ends the text and is
// tagged (EditorTags::finalNewline) so the editor keeps it: the text view's last, empty line
// after it never holds text.
void writeDeltaToBuffer(
    Gtk::TextBuffer& buffer, EditorTags& tags, const DeltaDocument& document, EmbedAnchors& anchors,
    const std::function<void(const Glib::RefPtr<Gtk::TextChildAnchor>&, const Json&)>& onEmbed);

// The normalised document the buffer holds. Every attribute written by writeDeltaToBuffer comes
// back, so writing a normalised document and reading it gives the same document.
DeltaDocument readDeltaFromBuffer(const Gtk::TextBuffer& buffer, const EditorTags& tags,
                                  const EmbedAnchors& anchors);

// The attributes of the line that the line feed at `lineFeed` ends (null for a plain line), and
// the tag that holds them.
const TagInfo* lineTagInfoAt(const EditorTags& tags, const Gtk::TextIter& lineFeed);
GtkTextTag* lineTagAt(const EditorTags& tags, const Gtk::TextIter& position);

// Text as a text buffer takes it: NUL characters, which GTK refuses, become U+FFFD.
std::string bufferSafeText(std::string_view text);

}  // namespace zorv
