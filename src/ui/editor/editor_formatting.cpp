// The formatting operations of RichTextEditor and the buffer helpers they share with editing.

#include <set>

#include "ui/editor/rich_text_editor_impl.h"

namespace zorv {

namespace {

gboolean isLineFeed(gunichar c, gpointer) {
  return c == '\n';
}

}  // namespace

// ---- lines ----

Gtk::TextIter RichTextEditor::Impl::lineStart(Gtk::TextIter iter) const {
  // Searches for '\n' itself because the view's line functions also stop at "\r". The search
  // begins before `iter`, so a position on a line feed belongs to the line which that feed ends.
  // In "ab\ncd", offset 4 finds the feed at 2 and steps to 3. If nothing is found, the iterator
  // has reached the buffer's start, which is the right answer as well.
  GtkTextIter at = *iter.gobj();
  if (gtk_text_iter_backward_find_char(&at, isLineFeed, nullptr, nullptr))
    gtk_text_iter_forward_char(&at);
  return Gtk::TextIter(&at);
}

Gtk::TextIter RichTextEditor::Impl::lineFeed(Gtk::TextIter iter) const {
  // The forward search skips the character it starts on, so a position already on a feed must be
  // returned here, or the next line's feed would be found. When no feed follows, the result is the
  // end of the buffer, which callers test with is_end().
  if (iter.is_end() || iter.get_char() == '\n')
    return iter;
  GtkTextIter at = *iter.gobj();
  gtk_text_iter_forward_find_char(&at, isLineFeed, nullptr, nullptr);
  return Gtk::TextIter(&at);
}

Json RichTextEditor::Impl::lineAttributes(const Gtk::TextIter& feed) const {
  // Null stands both for a plain line and for a position that holds no line feed.
  if (feed.is_end() || feed.get_char() != '\n')
    return nullptr;
  const TagInfo* info = lineTagInfoAt(tags_, feed);
  return info ? info->attributes : Json(nullptr);
}

void RichTextEditor::Impl::setLineAttributes(const Gtk::TextIter& feed, const Json& attributes) {
  if (feed.is_end() || feed.get_char() != '\n')
    return;
  // The tag goes over the whole line, not just its feed. linesChanged() is still needed
  // afterwards, because retagLines calls it only when it removed an old tag, and a plain line
  // getting its first attributes has none to remove.
  retagLine(feed, tags_.line(canonicalAttributes(attributes)));
  linesChanged();
}

void RichTextEditor::Impl::tidyLines(const Gtk::TextIter& first, const Gtk::TextIter& last) {
  // The feed that ends the range decides for all of it. When a heading is joined to a list item
  // below, the item's feed survives and the joined line becomes a list item. If that feed has no
  // line tag, or there is no feed, the range loses its line tags.
  const Gtk::TextIter feed = lineFeed(last);
  Glib::RefPtr<Gtk::TextTag> tag;
  if (!feed.is_end()) {
    if (GtkTextTag* line = lineTagAt(tags_, feed))
      tag = Glib::wrap(line, true);
  }
  retagLines(first, last, tag);
}

void RichTextEditor::Impl::retagLine(const Gtk::TextIter& iter,
                                     const Glib::RefPtr<Gtk::TextTag>& lineTag) {
  retagLines(iter, iter, lineTag);
}

void RichTextEditor::Impl::retagLines(const Gtk::TextIter& first, const Gtk::TextIter& last,
                                      const Glib::RefPtr<Gtk::TextTag>& lineTag) {
  // Widens the range to whole lines, final feed included, and leaves `lineTag` as the only line
  // tag on it; a null `lineTag` just removes the others. Positions are held as offsets and
  // iterators are made afresh for each change.
  const int start = lineStart(first).get_offset();
  Gtk::TextIter feed = lineFeed(last);
  if (!feed.is_end())
    feed.forward_char();
  const int end = feed.get_offset();
  std::set<GtkTextTag*> others;
  // Tags change only at toggles, so reading them at the start and after each toggle finds every
  // tag in the range. They are collected first and removed afterwards, since removal would shift
  // the toggles this walk depends on.
  for (Gtk::TextIter at = iterAt(start); at.get_offset() < end;) {
    GSList* list = gtk_text_iter_get_tags(at.gobj());
    for (GSList* item = list; item; item = item->next) {
      auto* tag = static_cast<GtkTextTag*>(item->data);
      if (tags_.isLineTag(tag) && (!lineTag || tag != lineTag->gobj()))
        others.insert(tag);
    }
    // Only the list belongs to the caller; the tags in it stay with the buffer.
    g_slist_free(list);
    if (!at.forward_to_tag_toggle(Glib::RefPtr<Gtk::TextTag>()))
      break;
  }
  for (GtkTextTag* tag : others)
    buffer_->remove_tag(Glib::wrap(tag, true), iterAt(start), iterAt(end));
  // Applied even where the tag is already present, which closes gaps left by inserted text. An
  // empty range, as on the last line after the final feed, is skipped.
  if (lineTag && start < end)
    buffer_->apply_tag(lineTag, iterAt(start), iterAt(end));
  if (!others.empty())
    linesChanged();
}

std::vector<int> RichTextEditor::Impl::selectedLineFeeds() const {
  Gtk::TextIter start;
  Gtk::TextIter end;
  // Without a selection both iterators are set to the cursor, so the result is the feed of the
  // cursor's line. In "ab\ncd\n" a selection from 0 to 3 gives only the feed at 2, while 0 to 4
  // gives 2 and 5. The result is empty when no feed follows the start.
  buffer_->get_selection_bounds(start, end);
  std::vector<int> feeds;
  Gtk::TextIter feed = lineFeed(start);
  while (!feed.is_end()) {
    feeds.push_back(feed.get_offset());
    Gtk::TextIter next = feed;
    next.forward_char();
    // A selection ending where a line starts does not reach into that line.
    if (next.get_offset() >= end.get_offset())
      break;
    feed = lineFeed(next);
  }
  return feeds;
}

// ---- inline attributes ----

InlineAttributes RichTextEditor::Impl::inlineAttributesAt(const Gtk::TextIter& iter) const {
  InlineAttributes attributes;
  Json rest = Json::object();
  GSList* list = gtk_text_iter_get_tags(iter.gobj());
  // Reads the tags of the one character at `iter`. Tags unknown to EditorTags are passed over, as
  // are line tags. A mark tag carries a single attribute, whose key is the mark's name; the
  // attributes of `rest` tags are merged into one object.
  for (GSList* item = list; item; item = item->next) {
    const TagInfo* info = tags_.info(static_cast<GtkTextTag*>(item->data));
    if (!info)
      continue;
    if (info->kind == TagKind::mark) {
      attributes.marks.push_back(info->attributes.begin().key());
    } else if (info->kind == TagKind::link) {
      attributes.link = info->attributes.at("link").get<std::string>();
    } else if (info->kind == TagKind::rest) {
      for (auto it = info->attributes.begin(); it != info->attributes.end(); ++it)
        rest[it.key()] = it.value();
    }
  }
  g_slist_free(list);
  attributes.rest = canonicalAttributes(rest);
  return attributes;
}

bool RichTextEditor::Impl::isEmbed(const Gtk::TextIter& iter) const {
  // U+FFFC can also occur as an ordinary character in text, so the anchor itself is checked too.
  return iter.get_char() == 0xFFFC && iter.get_child_anchor();
}

Json RichTextEditor::Impl::inheritedAttributes(int start, int end) const {
  // Line feeds and embeds do not pass their attributes on to text typed beside them.
  const auto usable = [this](const Gtk::TextIter& at) {
    return !at.is_end() && at.get_char() != '\n' && !isEmbed(at);
  };
  Gtk::TextIter before = iterAt(start);
  // The order matters: backward_char() moves `before` onto the preceding character, which is then
  // the one tested and read.
  const bool hasBefore = start > 0 && before.backward_char() && usable(before);
  const Gtk::TextIter after = iterAt(end);
  const bool hasAfter = usable(after);
  if (!hasBefore && !hasAfter)
    return nullptr;
  InlineAttributes source = inlineAttributesAt(hasBefore ? before : after);
  // A link carries on only when both neighbours have the same one. Inside a bold link new text is
  // bold and linked; right after its end it is bold only, so typing does not lengthen the link.
  if (!hasBefore || !hasAfter || inlineAttributesAt(after).link != source.link)
    source.link.clear();
  return joinAttributes(source);
}

void RichTextEditor::Impl::forEachRange(int start, int end, bool lineFeeds, bool embeds,
                                        const std::function<void(int, int)>& fn) const {
  if (start >= end)
    return;
  // get_slice keeps a U+FFFC for each anchor, which get_text would leave out, so characters and
  // buffer offsets stay in step. For "ab\ncd" without line feeds, `fn` gets 0 to 2 and 3 to 5. It
  // may change tags, as clearFormatting does, but not the text, because the offsets come from this
  // copy.
  const Glib::ustring text = buffer_->get_slice(iterAt(start), iterAt(end), true);
  int offset = start;
  int runStart = -1;
  for (const gunichar c : text) {
    bool eligible = true;
    if (c == '\n')
      eligible = lineFeeds;
    else if (c == 0xFFFC && !embeds)
      eligible = !isEmbed(iterAt(offset));
    if (eligible && runStart < 0) {
      runStart = offset;
    } else if (!eligible && runStart >= 0) {
      fn(runStart, offset);
      runStart = -1;
    }
    ++offset;
  }
  if (runStart >= 0)
    fn(runStart, offset);
}

void RichTextEditor::Impl::removeInlineTags(const Gtk::TextIter& start, const Gtk::TextIter& end) {
  std::set<GtkTextTag*> present;
  // Gathers the inline tags of the range before removing them. Line tags and special tags stay, so
  // a line keeps its format and the final line feed its mark.
  for (Gtk::TextIter at = start; at.compare(end) < 0;) {
    GSList* list = gtk_text_iter_get_tags(at.gobj());
    for (GSList* item = list; item; item = item->next) {
      auto* tag = static_cast<GtkTextTag*>(item->data);
      const TagInfo* info = tags_.info(tag);
      if (info && info->kind != TagKind::line && info->kind != TagKind::special)
        present.insert(tag);
    }
    g_slist_free(list);
    if (!at.forward_to_tag_toggle(Glib::RefPtr<Gtk::TextTag>()))
      break;
  }
  for (GtkTextTag* tag : present)
    buffer_->remove_tag(Glib::wrap(tag, true), start, end);
}

void RichTextEditor::Impl::formatInline(int start, int end, std::string_view key, const Json& value,
                                        bool includeEmbeds) {
  // Runs of one set of tags first: changing tags moves the toggles.
  std::vector<std::pair<int, int>> runs;
  // Removing an attribute (a null value) covers line feeds as well, while setting one leaves them
  // out.
  forEachRange(start, end, value.is_null(), includeEmbeds, [&](int from, int to) {
    for (Gtk::TextIter at = iterAt(from); at.get_offset() < to;) {
      Gtk::TextIter next = at;
      next.forward_to_tag_toggle(Glib::RefPtr<Gtk::TextTag>());
      // The next toggle may lie beyond the range, so the run is cut off at its end.
      const int runEnd = std::min(next.get_offset(), to);
      runs.emplace_back(at.get_offset(), runEnd);
      at = iterAt(runEnd);
    }
  });
  for (const auto& [from, to] : runs) {
    // All characters of a run have the same tags, so the first one speaks for the run. Its
    // attributes must be read before the tags are removed; the full new set is then applied, so
    // that setting a link on bold text leaves it bold.
    const Json attributes =
        withAttribute(joinAttributes(inlineAttributesAt(iterAt(from))), key, value);
    removeInlineTags(iterAt(from), iterAt(to));
    for (const auto& tag : tags_.inlineTags(splitInlineAttributes(attributes)))
      buffer_->apply_tag(tag, iterAt(from), iterAt(to));
  }
}

// ---- the operations ----

void RichTextEditor::Impl::toggleInline(std::string_view attribute) {
  if (std::find(kInlineMarks.begin(), kInlineMarks.end(), attribute) == kInlineMarks.end())
    return;
  const std::string key(attribute);
  Gtk::TextIter start;
  Gtk::TextIter end;
  if (!buffer_->get_selection_bounds(start, end)) {
    // Without a selection the mark applies to (or leaves) the text typed next here.
    const int at = start.get_offset();
    // Pending toggles belong to one offset. At another position the old ones are dropped and the
    // choice starts from the surrounding text.
    if (pendingInlineAt_ != at || !pendingInline_.is_object())
      pendingInline_ = Json::object();
    bool active = false;
    // A pending entry has three states: missing means as inherited, null means switched off, true
    // means switched on. In bold text the first toggle stores null and the second one true.
    if (const auto it = pendingInline_.find(key); it != pendingInline_.end()) {
      active = !it->is_null();
    } else {
      const Json inherited = inheritedAttributes(at, at);
      active = inherited.is_object() && inherited.contains(key);
    }
    pendingInline_[key] = active ? Json(nullptr) : Json(true);
    pendingInlineAt_ = at;
    return;
  }
  // The mark is removed only if the whole selection has it. A partly bold selection therefore
  // becomes bold throughout, and the next toggle clears it.
  const bool allSet = markCovers(attribute, start.get_offset(), end.get_offset());
  const int from = start.get_offset();
  const int to = end.get_offset();
  asUserAction([&] { formatInline(from, to, key, allSet ? Json(nullptr) : Json(true), false); });
}

bool RichTextEditor::Impl::markCovers(std::string_view mark, int from, int to) const {
  bool allSet = true;
  const auto tag = tags_.mark(mark);
  // Each run must carry the tag at its start and keep it up to its end. Line feeds and embeds are
  // not asked, as toggleInline does not set marks on them. A range made up of nothing else has no
  // runs and counts as covered.
  forEachRange(from, to, false, false, [&](int runFrom, int runTo) {
    Gtk::TextIter at = iterAt(runFrom);
    if (!at.has_tag(tag)) {
      allSet = false;
      return;
    }
    at.forward_to_tag_toggle(tag);
    if (at.get_offset() < runTo)
      allSet = false;
  });
  return allSet;
}

bool RichTextEditor::Impl::hasFormat(std::string_view attribute, const Json& value) const {
  Gtk::TextIter start;
  Gtk::TextIter end;
  const bool selected = buffer_->get_selection_bounds(start, end);
  if (std::find(kInlineMarks.begin(), kInlineMarks.end(), attribute) != kInlineMarks.end()) {
    if (selected)
      return markCovers(attribute, start.get_offset(), end.get_offset());
    // The same choice toggleInline makes: a pending toggle here, else the text around.
    const int at = start.get_offset();
    const std::string key(attribute);
    if (pendingInlineAt_ == at && pendingInline_.is_object()) {
      if (const auto it = pendingInline_.find(key); it != pendingInline_.end())
        return !it->is_null();
    }
    const Json inherited = inheritedAttributes(at, at);
    return inherited.is_object() && inherited.contains(key);
  }
  // Anything that is not an inline mark is treated as a line format.
  const std::vector<int> feeds = selectedLineFeeds();
  if (feeds.empty())
    return false;
  std::vector<Json> lines;
  for (const int feed : feeds)
    lines.push_back(lineAttributes(iterAt(feed)));
  // A format counts as set when toggling would switch it off, so this answer agrees with what
  // toggleLine does next.
  return !toggleTurnsOn(lines, attribute, value);
}

void RichTextEditor::Impl::setLink(const std::string& href) {
  Gtk::TextIter start;
  Gtk::TextIter end;
  if (buffer_->get_selection_bounds(start, end)) {
    const int from = start.get_offset();
    const int to = end.get_offset();
    // Embeds are included here, unlike for marks, so an image can carry a link.
    asUserAction(
        [&] { formatInline(from, to, "link", href.empty() ? Json(nullptr) : Json(href), true); });
    return;
  }
  const int at = start.get_offset();
  if (href.empty()) {
    // Without a selection: the whole link around the cursor.
    Gtk::TextIter inside = start;
    std::string link = inlineAttributesAt(inside).link;
    // A cursor right behind a link has no link at its own position, so the character before it is
    // tried as well.
    if (link.empty() && inside.backward_char())
      link = inlineAttributesAt(inside).link;
    if (link.empty())
      return;
    const auto tag = tags_.link(link);
    Gtk::TextIter linkStart = inside;
    // Searching backwards from the link's first character would run on to an earlier toggle, so
    // that case is tested first. For a link from 3 to 8 with the cursor at 8, `inside` is 7 and
    // the search finds 3 and 8.
    if (!linkStart.begins_tag(tag))
      linkStart.backward_to_tag_toggle(tag);
    Gtk::TextIter linkEnd = inside;
    linkEnd.forward_to_tag_toggle(tag);
    const int from = linkStart.get_offset();
    const int to = linkEnd.get_offset();
    asUserAction([&] { formatInline(from, to, "link", nullptr, true); });
    return;
  }
  // Without a selection a new link shows its address as its text.
  asUserAction([&] {
    const Json attributes = withAttribute(inheritedAttributes(at, at), "link", href);
    buffer_->insert_with_tags(iterAt(at), href,
                              tags_.inlineTags(splitInlineAttributes(attributes)));
    // Text inserted at the start of a line lies before that line's tag; this extends the tag over
    // it.
    tidyLines(iterAt(at), iterAt(at));
  });
}

void RichTextEditor::Impl::clearFormatting() {
  Gtk::TextIter start;
  Gtk::TextIter end;
  buffer_->get_selection_bounds(start, end);
  const int from = start.get_offset();
  const int to = end.get_offset();
  // Without a selection the inline range is empty, and only the cursor's line loses its format.
  const std::vector<int> feeds = selectedLineFeeds();
  // A waiting toggle would otherwise bring a mark back with the next typed text.
  pendingInline_ = nullptr;
  pendingInlineAt_ = -1;
  asUserAction([&] {
    // Embeds keep their own attributes (an image's width, say).
    forEachRange(from, to, true, false,
                 [&](int a, int b) { removeInlineTags(iterAt(a), iterAt(b)); });
    // The offsets collected earlier still hold, because only tags have changed since.
    for (const int feed : feeds)
      setLineAttributes(iterAt(feed), nullptr);
  });
}

void RichTextEditor::Impl::toggleLine(std::string_view attribute, const Json& value) {
  const std::vector<int> feeds = selectedLineFeeds();
  if (feeds.empty())
    return;
  std::vector<Json> lines;
  for (const int feed : feeds)
    lines.push_back(lineAttributes(iterAt(feed)));
  // One decision is made for all lines, from their state before any change, so a mixed selection
  // ends up alike instead of each line flipping by itself.
  const bool on = toggleTurnsOn(lines, attribute, value);
  asUserAction([&] {
    // Each line starts from its own old attributes, lines[i] belonging to feeds[i]. Retagging
    // moves no text, so later offsets stay right.
    for (std::size_t i = 0; i < feeds.size(); ++i)
      setLineAttributes(iterAt(feeds[i]), withLineFormat(lines[i], attribute, value, on));
  });
}

}  // namespace zorv
