/*
 * Appends text to the end of a buffer line by line and marks the start of chosen lines with a gap
 * tag. startLine and endLine keep track of whether a line is open; a requested gap waits for the
 * next line, and applyGap tags it once that line has a character.
 */
#include "ui/widgets/html_line_writer.h"

namespace zorv {

HtmlLineWriter::HtmlLineWriter(Glib::RefPtr<Gtk::TextBuffer> buffer, Glib::RefPtr<Gtk::TextTag> gap)
    : buffer_(std::move(buffer)), gap_(std::move(gap)) {}

int HtmlLineWriter::offset() const {
  return buffer_->end().get_offset();
}

// Ignored before the first line; repeated requests before the next line make one gap.
void HtmlLineWriter::requestGap() {
  if (lines_ > 0)
    gapPending_ = true;
}

void HtmlLineWriter::write(const Glib::ustring& text, const HtmlTags& tags) {
  if (text.empty())
    return;
  startLine();
  buffer_->insert_with_tags(buffer_->end(), text, tags);
  applyGap();
}

Glib::RefPtr<Gtk::TextChildAnchor> HtmlLineWriter::anchor(const HtmlTags& paragraphTags) {
  // Ends the line in progress, so that the anchor gets a line of its own.
  endLine(paragraphTags);
  startLine();
  const int start = offset();
  auto anchor = buffer_->create_child_anchor(buffer_->end());
  for (const auto& tag : paragraphTags)
    buffer_->apply_tag(tag, buffer_->get_iter_at_offset(start), buffer_->end());
  applyGap();
  endLine(paragraphTags);
  return anchor;
}

void HtmlLineWriter::endLine(const HtmlTags& paragraphTags) {
  if (!lineOpen_)
    return;
  buffer_->insert_with_tags(buffer_->end(), "\n", paragraphTags);
  lineOpen_ = false;
  applyGap();
}

void HtmlLineWriter::lineBreak(const HtmlTags& paragraphTags) {
  startLine();
  endLine(paragraphTags);
}

void HtmlLineWriter::finish() {
  // Every line ended with a line feed; the text has none at its end.
  if (lines_ > 0 && !lineOpen_) {
    auto end = buffer_->end();
    auto last = end;
    last.backward_char();
    buffer_->erase(last, end);
  }
}

void HtmlLineWriter::startLine() {
  if (lineOpen_)
    return;
  lineOpen_ = true;
  ++lines_;
  if (gapPending_) {
    // Kept as an offset, since inserting text makes iterators invalid.
    gapOffset_ = offset();
    gapPending_ = false;
  }
}

void HtmlLineWriter::applyGap() {
  if (gapOffset_ >= 0 && offset() > gapOffset_) {
    // One character is enough to carry the tag: with the line starting at 12, it covers 12 to 13.
    // On an empty line that character is its line feed.
    buffer_->apply_tag(gap_, buffer_->get_iter_at_offset(gapOffset_),
                       buffer_->get_iter_at_offset(gapOffset_ + 1));
    gapOffset_ = -1;
  }
}

}  // namespace zorv
