#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "documents/json.h"
#include "runtime/errors.h"
#include "storage/database.h"

namespace zorv {

// A record from a file, kept only when it has the stored form: an object that reads as T,
// whose id can be a record key and whose createdAt and updatedAt are timestamps. None otherwise
// (the caller counts it as skipped).
bool hasStoredIdentity(const Json& record);
template <typename T>
std::optional<Json> readStoredForm(Json record) {
  if (!record.is_object() || !hasStoredIdentity(record))
    return std::nullopt;
  try {
    static_cast<void>(T::fromJson(record));
  } catch (const TypeError&) {
    return std::nullopt;
  } catch (const Json::exception&) {
    return std::nullopt;
  }
  return record;
}

// Merges records of one store by the import rule: a record whose createdAt is stored is left
// out; one whose id is stored replaces it only when its updatedAt is later by a whole
// millisecond. The stored records are indexed once, so no record costs a scan of the store.
// Taken records are written as they came, many per durable write; each is one line, so a crash
// leaves every record either as it was or as imported.
class DocImport {
 public:
  static constexpr std::size_t kBatchSize = 1000;

  DocImport(Database& database, std::string store);
  ~DocImport();
  DocImport(const DocImport&) = delete;
  DocImport& operator=(const DocImport&) = delete;

  // A record in the stored form; gives whether it is taken. Writes a full batch.
  bool add(Json record);
  // Writes what is pending.
  void flush();
  std::size_t taken() const { return taken_; }

 private:
  Database& database_;
  std::string store_;
  std::unordered_set<std::string> createdAts_;
  // id → updatedAt in whole milliseconds, none when the stored text is no timestamp.
  std::unordered_map<std::string, std::optional<std::int64_t>> updatedById_;
  std::vector<std::pair<std::string, Json>> pending_;
  std::size_t taken_ = 0;
};

}  // namespace zorv
