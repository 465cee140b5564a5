#pragma once

#include <string>
#include <string_view>

namespace zorv {

// An HTML fragment from our renderers as a well-formed XHTML fragment for a book page: parsed
// with libxml2's HTML parser and written again with void elements closed, every attribute quoted
// with a value, only XML's own entities and characters XML allows. Content that a book cannot
// carry (images and frames loaded from elsewhere) becomes a link to its address.
std::string htmlToXhtml(std::string_view html);

// The text with the characters XML 1.0 does not allow (controls other than tab, line feed and
// carriage return, U+FFFE, U+FFFF, malformed UTF-8) left out.
std::string xmlSafeText(std::string_view text);

}  // namespace zorv
