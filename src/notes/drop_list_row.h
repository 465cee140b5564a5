#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "documents/doc_enums.h"
#include "documents/doc_options.h"
#include "documents/drop_doc.h"
#include "documents/text_set.h"
#include "storage/record_view.h"

namespace zorv {

// What a list shows of a drop, without its body: a few hundred bytes instead of the decoded
// drop. The preview lines need the body and are made when a tile is built.
struct DropListRow {
  std::string id;
  std::string title;
  std::string area;
  TextSet tags;
  DocOptions options;
  DropType type = DropType::text;
  std::string createdAt;
  std::string updatedAt;
  std::optional<std::string> deletedAt;
  std::optional<std::string> occurredOn;
  std::optional<std::string> label;
  std::uint64_t revision = 0;  // of the record it was read from; 0 when made from a drop

  // The same values a decoded drop has. Records of the shape the app writes are read from their
  // indexed fields; any other shape is decoded, which throws for a malformed record.
  static DropListRow fromRecord(const RecordView& record);
  static DropListRow fromDoc(const DropDoc& drop, std::uint64_t revision = 0);

  bool operator==(const DropListRow&) const = default;
};

}  // namespace zorv
