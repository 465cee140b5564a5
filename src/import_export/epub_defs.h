#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorv {

// The fixed paths and the page template of a book.
struct EpubDefs {
  static constexpr std::string_view kXhtmlNamespace = "http://www.w3.org/1999/xhtml";
  static constexpr std::string_view kCoverPageName = "00-title";

  // "xhtml/<name>.xhtml"
  static std::string textHref(std::string_view name);
  // "EPUB/xhtml/<name>.xhtml"
  static std::string textArchPath(std::string_view name);
  // "images/<name>"
  static std::string imageHref(std::string_view name);
  // "images/cover.<extension>"
  static std::string coverHref(std::string_view extension);
  // "EPUB/images/cover.<extension>"
  static std::string coverArchPath(std::string_view extension);

  // A page of the book: the escaped title as its title and first heading (with the id, when
  // given), then the body unchanged. The body must be well-formed XHTML.
  static std::string bodyToXhtml(std::string_view body, std::string_view title,
                                 const std::optional<std::string>& id = std::nullopt);
  // The title as page text: & < > " ' and / as character references.
  static std::string escapeTitle(std::string_view title);
};

}  // namespace zorv
