/*
 * Decides which records of an import enter a store, and writes the taken ones in batches. The
 * constructor indexes the stored records by createdAt and by id; add() checks each new record
 * against both, then enters it there, so a record also competes with those taken earlier in the
 * same run. Taken records wait in pending_ until a full batch or flush() hands them to the
 * database, so the caller must end with flush().
 */
#include "import_export/doc_import.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "documents/timestamp.h"
#include "runtime/logger.h"

namespace zorv {
namespace {

constexpr std::size_t kMaxIdLength = 128;

// Ids name records here and documents on the linked disks, so only the characters that
// generated ids use are accepted.
bool isKeyText(std::string_view id) {
  return !id.empty() && id.size() <= kMaxIdLength && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
           c == '_';
  });
}

// A value of -1 gives (-1 - 999) / 1000 = -1, where plain division would truncate to 0.
std::optional<std::int64_t> millis(std::string_view text) {
  const auto micros = parseTimestamp(text);
  if (!micros)
    return std::nullopt;
  // Whole milliseconds, rounding towards the past also before 1970.
  return *micros >= 0 ? *micros / 1000 : (*micros - 999) / 1000;
}

const std::string* textField(const RecordView& record, std::string_view path) {
  const FieldValue* value = record.field(path);
  return value == nullptr ? nullptr : std::get_if<std::string>(value);
}

std::string textOf(const Json& record, const char* key) {
  const auto it = record.find(key);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

bool hasStoredIdentity(const Json& record) {
  const std::string id = textOf(record, "id");
  return isKeyText(id) && parseTimestamp(textOf(record, "createdAt")) &&
         parseTimestamp(textOf(record, "updatedAt"));
}

DocImport::DocImport(Database& database, std::string store)
    : database_(database), store_(std::move(store)) {
  database_.forEach(store_, [this](const RecordView& record) {
    if (const std::string* createdAt = textField(record, "createdAt"))
      createdAts_.insert(*createdAt);
    const std::string* updatedAt = textField(record, "updatedAt");
    updatedById_.emplace(record.key(), updatedAt ? millis(*updatedAt) : std::nullopt);
  });
}

DocImport::~DocImport() {
  // Only logs: records still pending here are dropped, not written.
  if (!pending_.empty())
    logWarning("An import ended with records not written");
}

bool DocImport::add(Json record) {
  std::string createdAt = textOf(record, "createdAt");
  if (createdAts_.contains(createdAt))
    return false;
  std::string id = textOf(record, "id");
  const auto updated = millis(textOf(record, "updatedAt"));
  const auto stored = updatedById_.find(id);
  // An unreadable time on either side refuses the record, since no order can be shown. With 5000
  // ms stored, 5000 is refused and 5001 is taken.
  if (stored != updatedById_.end() &&
      (!updated || !stored->second || *updated <= *stored->second)) {
    return false;
  }
  createdAts_.insert(std::move(createdAt));
  // Has to read id before the next line moves it away.
  updatedById_[id] = updated;
  pending_.emplace_back(std::move(id), std::move(record));
  ++taken_;
  if (pending_.size() >= kBatchSize)
    flush();
  return true;
}

void DocImport::flush() {
  if (pending_.empty())
    return;
  database_.putAll(store_, std::exchange(pending_, {}));
}

}  // namespace zorv
