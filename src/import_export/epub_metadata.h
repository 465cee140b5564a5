#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zorv {

// The Dublin Core metadata of a book.
struct Metadata {
  std::optional<std::string> title;
  std::vector<std::string> creators;
  std::string identifier;
  std::string language;
  std::optional<std::string> description;

  // The defaults applied: identifier "urn:uuid:" + a new random UUID, creators "Epub Builder"
  // when the list is empty.
  static Metadata create(std::optional<std::string> title, std::vector<std::string> creators,
                         std::optional<std::string> identifier, std::string language,
                         std::optional<std::string> description);
};

}  // namespace zorv
