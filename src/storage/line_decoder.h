#pragma once

#include <simdjson.h>

#include <optional>
#include <string>
#include <string_view>

#include "storage/field_paths.h"
#include "storage/line_codec.h"
#include "storage/record_index.h"
#include "storage/record_view.h"

namespace zorv {

// One record line of a database file, decoded.
struct DecodedLine {
  bool damaged = false;
  std::string store;
  std::string key;
  std::optional<StoredRecord> record;  // none for a deletion
};

// Appends the start of a record line's JSON text, `{"store":…,"key":…`; a value or the deletion
// mark and the closing brace follow.
void appendLineHead(std::string& out, std::string_view store, std::string_view key);

// Decodes the record lines of one thread into their kept form, reusing its buffers from line to
// line: only the record's text and index are allocated for it.
class LineDecoder {
 public:
  LineDecoder(const LineCodec& codec, FieldPaths& paths) : codec_(codec), index_(paths) {}

  DecodedLine decode(std::string_view line);

 private:
  const LineCodec& codec_;
  RecordIndex index_;
  simdjson::dom::parser parser_;
  std::string text_;
  std::string head_;
};

}  // namespace zorv
