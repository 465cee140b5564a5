/*
 * Builds a book's metadata record, filling in a creator and an identifier where none is given.
 */
#include "import_export/epub_metadata.h"

#include "documents/uuid_v4.h"

namespace zorv {

Metadata Metadata::create(std::optional<std::string> title, std::vector<std::string> creators,
                          std::optional<std::string> identifier, std::string language,
                          std::optional<std::string> description) {
  // The list is tested, not its names: a list holding one blank name is kept as it is.
  if (creators.empty())
    creators.push_back("Epub Builder");
  return Metadata{
      .title = std::move(title),
      .creators = std::move(creators),
      .identifier = identifier ? std::move(*identifier) : "urn:uuid:" + uuidV4(),
      .language = std::move(language),
      .description = std::move(description),
  };
}

}  // namespace zorv
