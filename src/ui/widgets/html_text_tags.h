#pragma once

#include <gtkmm/texttag.h>
#include <gtkmm/texttagtable.h>

#include <string>

namespace zorv {

// Names of the text tags the HTML preview formats with, all in one buffer's tag table.
namespace html_tag {
inline constexpr const char* kGap = "gap";  // space above a block's first line
inline constexpr const char* kCenter = "center";
inline constexpr const char* kRight = "right";
inline constexpr const char* kJustify = "justify";
inline constexpr const char* kPre = "pre";        // code block: monospace on a background
inline constexpr const char* kQuote = "quote";    // grey text
inline constexpr const char* kMarker = "marker";  // list bullets, numbers and check marks
inline constexpr const char* kBold = "bold";
inline constexpr const char* kItalic = "italic";
inline constexpr const char* kUnderline = "underline";
inline constexpr const char* kStrike = "strike";
inline constexpr const char* kCode = "code";  // inline code
inline constexpr const char* kSub = "sub";
inline constexpr const char* kSup = "sup";
inline constexpr const char* kImage = "image";  // the stand-in text of an image
inline constexpr const char* kLink = "link";    // blue and underlined
}  // namespace html_tag

// Heading tags are "h1".."h6"; h1 1.75, h2 1.5, h3 1.25, h4 1.125, h5 1 and h6 0.9 times the
// base size, all bold.
std::string htmlHeadingTagName(int level);
double htmlHeadingScale(int level);

// Adds the fixed tags, in the priority order that lets inner marks win (a link inside a quote is
// blue). `textSize` is the base size in pixels.
void addHtmlTextTags(const Glib::RefPtr<Gtk::TextTagTable>& table, double textSize);

// The margins of the text view around the text, in pixels.
int htmlPageMargin(double textSize);

// The tag of a left and right margin in pixels, made on first use. A tag's margin replaces the
// view's, so it includes the page margin.
Glib::RefPtr<Gtk::TextTag> htmlMarginTag(const Glib::RefPtr<Gtk::TextTagTable>& table, int left,
                                         int right);

}  // namespace zorv
