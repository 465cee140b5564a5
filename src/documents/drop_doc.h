#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "documents/doc.h"
#include "documents/doc_enums.h"
#include "documents/doc_options.h"
#include "documents/json.h"
#include "documents/ordered_map.h"
#include "documents/text_set.h"

namespace zorv {

// Flow membership: a flow's id → the timestamp text that orders the drop inside that flow.
using DropFlows = OrderedMap<std::string, std::string>;

// The empty Delta document: one operation inserting "\n".
std::vector<Json> emptyDeltaBody();

// A drop (a note).
struct DropDoc : Doc {
  // A Delta operation list for a text drop, the index-list items for a list drop.
  std::vector<Json> body = emptyDeltaBody();
  DropFlows flows;
  DropType type = DropType::text;
  std::vector<std::string> readIn;  // areas whose reading list holds the drop

  struct Changes {
    std::optional<std::string> area{};
    std::optional<std::vector<Json>> body{};
    std::optional<std::string> deletedAt{};  // "" takes the drop out of the trash
    std::optional<DropFlows> flows{};
    std::optional<std::string> occurredOn{};  // "" clears the date
    std::optional<DocOptions> options{};
    std::optional<std::vector<std::string>> readIn{};
    std::optional<TextSet> tags{};
    std::optional<std::string> title{};
  };

  // The shared keys, then "body", "flows", "type", "readIn".
  Json toJson() const;
  // Tolerant reading; a wrong kind of value throws TypeError.
  static DropDoc fromJson(const Json& json);
  // id, createdAt, label and type are always kept; updatedAt becomes the current time.
  DropDoc copyWith(const Changes& changes) const;

  bool operator==(const DropDoc&) const = default;
};

// The text form: the JSON text of toJson.
std::ostream& operator<<(std::ostream& out, const DropDoc& drop);

}  // namespace zorv
