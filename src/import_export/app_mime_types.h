#pragma once

#include <string_view>

namespace zorv {

// The file kinds of every export.
enum class AppMimeTypes { json, jsonZip, text, textZip, md, mdZip, html, htmlZip, epub, docx };

std::string_view mimeType(AppMimeTypes kind);
// Without the leading point; a zipped kind's extension ends in "zip" ("json.zip").
std::string_view extension(AppMimeTypes kind);
// The payload is wrapped in a ZIP before it is written.
bool isZip(AppMimeTypes kind);

}  // namespace zorv
