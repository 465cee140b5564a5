#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/drop_doc.h"
#include "notes/doc_filter.h"
#include "storage/database.h"
#include "storage/record_view.h"

namespace zorv {

// Runs the drop list query (getDropDbFilter) over small rows kept per record revision: what the
// conditions read of the record's index, the value of the current sort field, the decoded drop
// and the search texts. A search keystroke then touches one row per drop and parses nothing.
// Search texts are made by the first search that needs them (about half the plain text of
// every drop in memory); a drop is decoded once it is listed or searched.
class DropQueryCache {
 public:
  // The drops the query keeps, in its order. Throws what decoding a malformed record throws.
  std::vector<std::shared_ptr<const DropDoc>> find(const Database& database, std::string_view store,
                                                   const DocFilter& filter);

  std::size_t size() const { return rows_.size(); }

 private:
  struct Row {
    std::string key;
    std::uintptr_t keyAddress = 0;  // where the store keeps the key: the in-order fast path
    std::uint64_t revision = 0;
    // The indexed values, with the meaning the engine gives them.
    std::optional<std::string> area{};  // when "area" is a text
    bool deleted = false;               // "deletedAt" is neither missing nor null
    bool occurred = false;              // the same for "occurredOn"
    std::optional<std::vector<std::string>> tags{};
    // The value of the sort field when `sortGeneration` is current.
    std::uint64_t sortGeneration = 0;
    FieldValue sortValue{};
    std::shared_ptr<const DropDoc> doc{};
    bool hasTexts = false;
    std::string title{};  // simplified
    std::string body{};   // the body's plain text, simplified
  };

  std::size_t locate(const RecordView& record);
  void dropRemoved(const Database& database, std::string_view store);

  std::vector<Row> rows_;  // in key order, as the store visits its records
  std::size_t next_ = 0;   // the row the next record in key order is expected at
  std::string sortPath_;
  std::uint64_t sortGeneration_ = 0;
};

}  // namespace zorv
