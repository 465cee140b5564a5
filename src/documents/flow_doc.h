#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "documents/doc.h"
#include "documents/doc_options.h"
#include "documents/json.h"
#include "documents/ordered_map.h"
#include "documents/text_set.h"

namespace zorv {

// Book metadata of a flow: a book field's name → its stored text (see FlowBodyMap).
using FlowBody = OrderedMap<std::string, std::optional<std::string>>;

// A flow: an ordered collection of drops with book metadata.
struct FlowDoc : Doc {
  FlowBody body;

  struct Changes {
    std::optional<std::string> area{};
    std::optional<FlowBody> body{};
    std::optional<std::string> deletedAt{};   // "" takes the flow out of the trash
    std::optional<std::string> occurredOn{};  // "" clears the date
    std::optional<DocOptions> options{};
    std::optional<TextSet> tags{};
    std::optional<std::string> title{};
  };

  // The shared keys, then "body".
  Json toJson() const;
  // Tolerant reading; the body keeps only the book fields, in their order. A wrong kind of value
  // throws TypeError.
  static FlowDoc fromJson(const Json& json);
  // id, createdAt and label are always kept; updatedAt becomes the current time.
  FlowDoc copyWith(const Changes& changes) const;

  bool operator==(const FlowDoc&) const = default;
};

// The text form: the JSON text of toJson.
std::ostream& operator<<(std::ostream& out, const FlowDoc& flow);

}  // namespace zorv
