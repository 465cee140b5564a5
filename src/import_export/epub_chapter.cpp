#include "import_export/epub_chapter.h"

#include <cstdio>
#include <string_view>

#include "import_export/epub_defs.h"

namespace zorv {
namespace {

// 64-bit FNV-1a: deterministic across runs and machines, unlike std::hash.
std::uint64_t fnv1a(std::uint64_t hash, std::string_view bytes) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

}  // namespace

EpubChapter::EpubChapter(std::string title, std::string body, int occurrence)
    : title_(std::move(title)), body_(std::move(body)) {
  // 0xFF never occurs in UTF-8, so ("ab", "c") and ("a", "bc") differ.
  hash_ = fnv1a(fnv1a(fnv1a(0xcbf29ce484222325ULL, title_), "\xff"), body_);
  char hex[17];
  std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(hash_));
  name_ = hex;
  if (occurrence > 0)
    name_ += "-" + std::to_string(occurrence + 1);
}

std::string EpubChapter::href() const {
  return EpubDefs::textHref(name_);
}

std::string EpubChapter::archpath() const {
  return EpubDefs::textArchPath(name_);
}

ManifestItem EpubChapter::manifestItem() const {
  return {.id = id(), .href = href(), .mediaType = "application/xhtml+xml"};
}

std::string EpubChapter::html() const {
  return EpubDefs::bodyToXhtml(body_, title_, id());
}

}  // namespace zorv
