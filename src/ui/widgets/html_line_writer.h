#pragma once

#include <gtkmm/textbuffer.h>
#include <gtkmm/textchildanchor.h>

#include <vector>

namespace zorv {

using HtmlTags = std::vector<Glib::RefPtr<Gtk::TextTag>>;

// Writes lines into a text buffer. A line ends with a line feed carrying the paragraph tags of
// its block, so that even an empty line has its block's look; finish() removes the last one.
class HtmlLineWriter {
 public:
  // `gap` goes on the first character of a line that follows requestGap().
  HtmlLineWriter(Glib::RefPtr<Gtk::TextBuffer> buffer, Glib::RefPtr<Gtk::TextTag> gap);

  bool lineOpen() const { return lineOpen_; }
  int offset() const;

  // The next line starts a block that stands apart from what came before.
  void requestGap();
  // Text on the current line (a new one when none is open).
  void write(const Glib::ustring& text, const HtmlTags& tags);
  // A child anchor on a line of its own.
  Glib::RefPtr<Gtk::TextChildAnchor> anchor(const HtmlTags& paragraphTags);
  // Ends the open line, if any.
  void endLine(const HtmlTags& paragraphTags);
  // Ends the current line, making an empty one when none is open (as <br> does).
  void lineBreak(const HtmlTags& paragraphTags);
  void finish();

 private:
  void startLine();
  void applyGap();

  Glib::RefPtr<Gtk::TextBuffer> buffer_;
  Glib::RefPtr<Gtk::TextTag> gap_;
  bool lineOpen_ = false;
  int lines_ = 0;
  bool gapPending_ = false;
  int gapOffset_ = -1;
};

}  // namespace zorv
