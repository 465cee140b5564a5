/*
 * Turns a DeltaDocument into the text, tags and child anchors of a Gtk::TextBuffer, and back.
 * writeDeltaToBuffer() collects text pieces and tag ranges from the operations, fills the buffer
 * and then applies the tags; readDeltaFromBuffer() walks runs of equal tags and gives them to a
 * DeltaBuilder. EditorTags links tags and attributes both ways, and EmbedAnchors, filled by the
 * writer, lets the reader find the JSON of an embed. Positions are counted in characters, not
 * bytes.
 */
#include "ui/editor/delta_buffer.h"

#include <map>
#include <utility>
#include <vector>

namespace zorv {

namespace {

constexpr std::string_view kObjectReplacement = "\xEF\xBF\xBC";  // U+FFFC

struct TagRange {
  int start = 0;
  int end = 0;
};

// Tag ranges collected while the text is laid out, joined where one ends as the next starts.
class TagRanges {
 public:
  // Only the tag's last range is looked at, so ranges must come in text order: 0 to 4 and then 4
  // to 9 become 0 to 9.
  void add(const Glib::RefPtr<Gtk::TextTag>& tag, int start, int end) {
    if (!tag || start >= end)
      return;
    auto& entry = ranges_[tag->gobj()];
    if (!entry.first)
      entry.first = tag;
    if (!entry.second.empty() && entry.second.back().end == start)
      entry.second.back().end = end;
    else
      entry.second.push_back({start, end});
  }
  void apply(Gtk::TextBuffer& buffer) const {
    for (const auto& [pointer, entry] : ranges_) {
      for (const TagRange& range : entry.second) {
        buffer.apply_tag(entry.first, buffer.get_iter_at_offset(range.start),
                         buffer.get_iter_at_offset(range.end));
      }
    }
  }

 private:
  std::map<const GtkTextTag*, std::pair<Glib::RefPtr<Gtk::TextTag>, std::vector<TagRange>>> ranges_;
};

// Text or an embed, in buffer order.
struct Piece {
  std::string text;
  // Points into the document, which must outlive the piece.
  const Json* embed = nullptr;
};

// The attributes that a run of the buffer under one set of tags stands for.
struct RunAttributes {
  Json text = nullptr;      // of its characters other than line feeds
  Json lineFeed = nullptr;  // of its line feeds
};

// Each tag in `present` must be known to `tags`, since its info is used unchecked; the reader
// filters them. Line attributes go to line feeds alone, where a delta keeps them, and inline ones
// to both.
RunAttributes runAttributes(const EditorTags& tags, const std::vector<const GtkTextTag*>& present) {
  InlineAttributes inlines;
  Json rest = Json::object();
  Json line = nullptr;
  for (const GtkTextTag* tag : present) {
    const TagInfo* info = tags.info(tag);
    switch (info->kind) {
      case TagKind::mark:
        inlines.marks.push_back(info->attributes.begin().key());
        break;
      case TagKind::link:
        inlines.link = info->attributes.at("link").get<std::string>();
        break;
      case TagKind::rest:
        for (auto it = info->attributes.begin(); it != info->attributes.end(); ++it)
          rest[it.key()] = it.value();
        break;
      case TagKind::line:
        line = info->attributes;
        break;
      case TagKind::special:
        break;
    }
  }
  inlines.rest = rest.empty() ? Json(nullptr) : rest;
  RunAttributes attributes;
  attributes.text = joinAttributes(inlines);
  attributes.lineFeed = joinAttributes(inlines, line);
  return attributes;
}

}  // namespace

void EmbedAnchors::add(const Glib::RefPtr<Gtk::TextChildAnchor>& anchor, Json embed) {
  anchors_[anchor->gobj()] = Entry{anchor, std::move(embed)};
}

const Json* EmbedAnchors::find(const GtkTextChildAnchor* anchor) const {
  const auto it = anchors_.find(anchor);
  return it == anchors_.end() ? nullptr : &it->second.embed;
}

void EmbedAnchors::dropDeleted() {
  std::erase_if(anchors_, [](const auto& entry) { return entry.second.anchor->get_deleted(); });
}

// A GtkTextBuffer cannot hold NUL. U+FFFD in its place is one character too, so offsets counted
// beforehand still fit.
std::string bufferSafeText(std::string_view text) {
  if (text.find('\0') == std::string_view::npos)
    return std::string(text);
  std::string safe;
  safe.reserve(text.size() + 8);
  for (const char c : text) {
    if (c == '\0')
      safe += "\xEF\xBF\xBD";
    else
      safe += c;
  }
  return safe;
}

void writeDeltaToBuffer(
    Gtk::TextBuffer& buffer, EditorTags& tags, const DeltaDocument& document, EmbedAnchors& anchors,
    const std::function<void(const Glib::RefPtr<Gtk::TextChildAnchor>&, const Json&)>& onEmbed) {
  buffer.set_text("");
  anchors.clear();
  TagRanges ranges;
  // The last piece is kept a text piece, so text can be added to back(); each embed therefore
  // brings an empty one after it.
  std::vector<Piece> pieces(1);
  int offset = 0;
  int lineStart = 0;
  for (const DeltaOp& op : document.ops()) {
    if (op.isEmbed()) {
      for (const auto& tag : tags.inlineTags(splitInlineAttributes(op.attributes)))
        ranges.add(tag, offset, offset + 1);
      pieces.push_back(Piece{.text = {}, .embed = &op.embed});
      pieces.emplace_back();
      ++offset;
      continue;
    }
    const auto textTags = tags.inlineTags(splitInlineAttributes(op.attributes));
    const NewlineAttributes newline = splitNewlineAttributes(op.attributes);
    const auto newlineTags = tags.inlineTags(newline.inlines);
    const auto lineTag = tags.line(newline.line);
    std::string_view text = op.text;
    while (!text.empty()) {
      const std::size_t lineFeed = text.find('\n');
      const std::string_view part = text.substr(0, lineFeed);
      if (!part.empty()) {
        const int length = static_cast<int>(utf8Length(part));
        for (const auto& tag : textTags)
          ranges.add(tag, offset, offset + length);
        pieces.back().text += part;
        offset += length;
      }
      if (lineFeed == std::string_view::npos)
        break;
      for (const auto& tag : newlineTags)
        ranges.add(tag, offset, offset + 1);
      // A line tag covers its whole line with the line feed: "ab\ncd\n" gives 0 to 3 and 3 to 6.
      // The line's attributes are known only at its line feed, so lineStart is kept until then.
      ranges.add(lineTag, lineStart, offset + 1);
      pieces.back().text += '\n';
      ++offset;
      lineStart = offset;
      text.remove_prefix(lineFeed + 1);
    }
  }
  for (const Piece& piece : pieces) {
    if (piece.embed) {
      auto anchor = buffer.create_child_anchor(buffer.end());
      anchors.add(anchor, *piece.embed);
      // The text after the embed and the tags are not in the buffer yet when this runs.
      if (onEmbed)
        onEmbed(anchor, *piece.embed);
    } else if (!piece.text.empty()) {
      buffer.insert(buffer.end(), bufferSafeText(piece.text));
    }
  }
  // Ranges hold offsets of the finished text, so they are applied after the last insertion.
  ranges.apply(buffer);
  auto end = buffer.end();
  auto last = end;
  if (last.backward_char() && last.get_char() == '\n')
    buffer.apply_tag(tags.finalNewline(), last, end);
}

DeltaDocument readDeltaFromBuffer(const Gtk::TextBuffer& buffer, const EditorTags& tags,
                                  const EmbedAnchors& anchors) {
  auto* gbuffer = const_cast<GtkTextBuffer*>(buffer.gobj());
  DeltaBuilder builder;
  // Runs with the same tags share one result, so the JSON is put together once for each tag set.
  std::map<std::vector<const GtkTextTag*>, RunAttributes> cache;
  std::vector<const GtkTextTag*> present;
  GtkTextIter it;
  gtk_text_buffer_get_start_iter(gbuffer, &it);
  while (!gtk_text_iter_is_end(&it)) {
    GtkTextIter next = it;
    // Goes to the next place where a tag starts or ends, or to the end of the buffer, so one tag
    // set holds for the whole run.
    gtk_text_iter_forward_to_tag_toggle(&next, nullptr);
    present.clear();
    GSList* list = gtk_text_iter_get_tags(&it);
    for (GSList* item = list; item; item = item->next) {
      const auto* tag = static_cast<const GtkTextTag*>(item->data);
      if (tags.info(tag))
        present.push_back(tag);
    }
    g_slist_free(list);
    // The order of the list must not matter to the cache key.
    std::sort(present.begin(), present.end());
    auto found = cache.find(present);
    if (found == cache.end())
      found = cache.emplace(present, runAttributes(tags, present)).first;
    const RunAttributes& attributes = found->second;

    // A slice, unlike plain text, holds U+FFFC for each anchor, which keeps its characters in step
    // with buffer positions.
    gchar* slice = gtk_text_iter_get_slice(&it, &next);
    std::string_view text = slice;
    int chars = 0;  // characters of the run before `text`
    while (!text.empty()) {
      const std::size_t lineFeed = text.find('\n');
      const std::size_t object = text.find(kObjectReplacement);
      const std::size_t stop = std::min(lineFeed, object);
      const std::string_view part = text.substr(0, stop);
      builder.insertText(part, attributes.text);
      chars += static_cast<int>(utf8Length(part));
      if (stop == std::string_view::npos)
        break;
      if (stop == lineFeed) {
        builder.insertText("\n", attributes.lineFeed);
        text.remove_prefix(stop + 1);
      } else {
        GtkTextIter at = it;
        // `it` stays at the run's start, so the object is reached by counting characters: after
        // "ab" it is 2 further on.
        gtk_text_iter_forward_chars(&at, chars);
        if (GtkTextChildAnchor* anchor = gtk_text_iter_get_child_anchor(&at)) {
          // An anchor that is no embed of ours (pasted in) stands for nothing.
          if (const Json* embed = anchors.find(anchor))
            builder.insertEmbed(*embed, attributes.text);
        } else {
          // A U+FFFC that was typed as text has no anchor and stays text.
          builder.insertText(kObjectReplacement, attributes.text);
        }
        text.remove_prefix(stop + kObjectReplacement.size());
      }
      ++chars;
    }
    g_free(slice);
    it = next;
  }
  return std::move(builder).finish();
}

// Looks at the character after the position and takes the first line tag found, or null where
// there is none. The list is owned here but not the tags in it, so only the list is freed.
GtkTextTag* lineTagAt(const EditorTags& tags, const Gtk::TextIter& position) {
  GSList* list = gtk_text_iter_get_tags(position.gobj());
  GtkTextTag* line = nullptr;
  for (GSList* item = list; item && !line; item = item->next) {
    auto* tag = static_cast<GtkTextTag*>(item->data);
    if (tags.isLineTag(tag))
      line = tag;
  }
  g_slist_free(list);
  return line;
}

const TagInfo* lineTagInfoAt(const EditorTags& tags, const Gtk::TextIter& lineFeed) {
  GtkTextTag* tag = lineTagAt(tags, lineFeed);
  return tag ? tags.info(tag) : nullptr;
}

}  // namespace zorv
