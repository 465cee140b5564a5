#pragma once

#include <optional>
#include <string>
#include <vector>

#include "documents/drop_doc.h"

namespace zorv {

// The book settings of an export; unset ones take their defaults (a new urn:uuid identifier,
// language "en", no style sheet, no cover, no navigation title).
struct EpubOptions {
  std::optional<std::string> description{}, identifier{}, language{}, cssContent{}, coverImage{},
      navigationTitle{};
  bool navigationInSpine = false;
};

// An EPUB 3 book with one chapter per drop in the given order; a list drop's chapter is its index
// list as an HTML table. The cover is a data URI; one that is not an image of the five kinds,
// does not decode or is too large leaves the book without a cover.
std::string buildEpub(const std::vector<std::string>& authors, const std::vector<DropDoc>& drops,
                      const std::optional<std::string>& title, const EpubOptions& options = {});

}  // namespace zorv
