#pragma once

#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "import_export/docx_list_numbering.h"

namespace zorv {

// The parts of a Word document around its body (word/document.xml, written by DocxWriter).

inline constexpr const char* kWordNamespace =
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr const char* kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view kEmbeddedFontName = "Roboto";
inline constexpr std::string_view kEmbeddedFontPart = "word/fonts/font1.odttf";

// The XML text of a document, with its declaration, unindented.
std::string xmlBytes(const pugi::xml_document& document);
// A document whose root element is `root`, declared standalone.
pugi::xml_node startXml(pugi::xml_document& document, const char* root);

std::string docxContentTypes(bool withFont);
std::string docxPackageRelationships();
// styles, numbering, settings and font table as rId1..rId4, then one external hyperlink per
// target as rId5 onwards.
std::string docxDocumentRelationships(const std::vector<std::string>& hyperlinks);
std::string docxFontTableRelationships();
std::string docxStyles();
std::string docxSettings();
std::string docxNumbering(const std::vector<DocxListNumbering::Starts>& ordered);
// Times New Roman, and the embedded sans font when there is a key.
std::string docxFontTable(const std::optional<std::string>& fontKey);
std::string docxCoreProperties(std::string_view title, std::string_view creator);

}  // namespace zorv
