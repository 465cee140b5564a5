#pragma once

#include <string>
#include <string_view>

namespace zorv {

// What a search looks in, simplified (see simplifyString): the title and the plain text of the
// body.
struct DropSearchText {
  std::string title;
  std::string body;

  bool operator==(const DropSearchText&) const = default;
};

// Reads a drop record's JSON text as the decoded drop would give them, without decoding the rest.
// Throws what decoding throws for a malformed record. Safe to call on any thread.
DropSearchText dropSearchText(std::string_view json);

}  // namespace zorv
