/*
 * Reads back what a PreviewHtml displays, from its text buffer and its widget tree. A test usually
 * locates a range by its text and passes it to the tag or margin checks, which answer false or -1
 * for a range that was not found instead of touching unset iterators. The ranges hold GTK text
 * iterators, so they become invalid once the buffer changes and must be looked up again.
 */
#include "ui/preview/preview_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zorv::testing {

std::string shownText(PreviewHtml& preview) {
  auto buffer = preview.textView().get_buffer();
  return buffer->get_text(buffer->begin(), buffer->end(), true).raw();
}

TextRange findText(PreviewHtml& preview, const std::string& text, int occurrence) {
  auto buffer = preview.textView().get_buffer();
  TextRange range;
  Gtk::TextIter from = buffer->begin();
  for (int i = 0; i <= occurrence; ++i) {
    // TEXT_ONLY lets a match run across embedded widgets. `occurrence` counts from 0, and each
    // search starts where the last match ended, so matches never overlap.
    if (!from.forward_search(text, Gtk::TEXT_SEARCH_TEXT_ONLY, range.start, range.end)) {
      ADD_FAILURE() << "no \"" << text << "\" in \"" << shownText(preview) << "\"";
      return {};
    }
    from = range.end;
  }
  range.found = true;
  return range;
}

namespace {

// Gathers one flag per character and leaves the verdict to `check`. A tag name missing from the
// buffer's table gives false without calling it.
template <typename Check>
bool eachCharacter(const TextRange& range, const std::string& name, Check check) {
  if (!range.found)
    return false;
  const auto tag = range.start.get_buffer()->get_tag_table()->lookup(name);
  if (!tag)
    return false;
  std::vector<bool> has;
  for (Gtk::TextIter iter = range.start; iter < range.end; iter.forward_char())
    has.push_back(iter.has_tag(tag));
  return check(has);
}

}  // namespace

bool tagCovers(const TextRange& range, const std::string& tag) {
  return eachCharacter(range, tag, [](const std::vector<bool>& has) {
    // An empty range contains no untagged character, so without the first test it would count as
    // covered.
    return !has.empty() && std::find(has.begin(), has.end(), false) == has.end();
  });
}

bool tagTouches(const TextRange& range, const std::string& tag) {
  return eachCharacter(range, tag, [](const std::vector<bool>& has) {
    return std::find(has.begin(), has.end(), true) != has.end();
  });
}

int leftMarginAt(const TextRange& range) {
  if (!range.found)
    return -1;
  int margin = 0;
  // GTK returns the tags in ascending priority, so the last one that sets a margin is the one in
  // effect.
  for (const auto& tag : range.start.get_tags()) {
    if (tag->property_left_margin_set())
      margin = tag->property_left_margin();
  }
  return margin;
}

std::vector<std::string> labelTexts(Gtk::Widget& root) {
  std::vector<std::string> texts;
  for (Gtk::Label* label : widgetsOf<Gtk::Label>(root))
    texts.push_back(label->get_text().raw());
  return texts;
}

}  // namespace zorv::testing
