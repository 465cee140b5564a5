/*
 * Turns Google Keep notes into drops and adds them to a drop store, from a single JSON file or
 * from a Takeout ZIP. Reading and converting run through runBlocking, while the coroutine itself
 * merges the results into a DocImport, flushes it and reports progress. Each note has a slot in
 * Drops, left empty when it does not convert, so progress counts skipped notes too. An error key
 * is settled before the DocImport is created, so a refused file writes nothing.
 */
#include "import_export/keep_import.h"

#include <simdjson.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "import_export/doc_import.h"
#include "import_export/google_keep_note.h"
#include "import_export/zip_archive.h"
#include "runtime/run_blocking.h"

namespace zorv {
namespace {

using Drops = std::vector<std::optional<Json>>;

// Limits how many converted drops are held at once. An archive of 1200 notes is written in steps
// ending at 500, 1000 and 1200, with progress reported after each.
constexpr std::size_t kNotesPerStep = 500;

// Only a TypeError turns into a skipped note; other exceptions pass on to the caller.
std::optional<Json> dropFromNote(const Json& note) {
  try {
    return readStoredForm<DropDoc>(convertGoogleKeepToDropJson(GoogleKeepNote::fromJson(note)));
  } catch (const TypeError&) {
    return std::nullopt;
  }
}

std::optional<Json> parseStrict(const std::string& text) {
  if (!simdjson::validate_utf8(text.data(), text.size()))
    return std::nullopt;
  // The last argument turns off exceptions, so a syntax error shows up as a discarded value.
  Json json = Json::parse(text, nullptr, false);
  if (json.is_discarded())
    return std::nullopt;
  return json;
}

bool isKeepNoteEntry(const ZipReader::Entry& entry) {
  return entry.isFile && entry.name.ends_with(".json") &&
         (entry.name.starts_with("Takeout/Keep/") ||
          entry.name.starts_with("Takeout/Google Keep/"));
}

bool withinLimits(const ZipReader::Entry& entry) {
  // Multiplying avoids a division by zero: an entry with compressed size 0 passes only if its size
  // is 0 as well.
  return entry.size <= kMaxEntrySize && entry.size <= kMaxEntryRatio * entry.compressedSize;
}

// An empty errorKey means that the reader is set and at least one entry was found. The entries are
// indexes into reader->entries(), in archive order.
struct Notes {
  std::unique_ptr<ZipReader> reader;
  std::vector<std::size_t> entries;
  std::string errorKey;
};

Notes findNotes(const std::string& bytes) {
  Notes notes{.reader = ZipReader::open(bytes), .entries = {}, .errorKey = {}};
  if (!notes.reader) {
    notes.errorKey = "data.importError";
    return notes;
  }
  const auto& entries = notes.reader->entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!isKeepNoteEntry(entries[i]))
      continue;
    // Refused before anything is inflated or written.
    if (!withinLimits(entries[i])) {
      notes.errorKey = "data.archiveTooLarge";
      return notes;
    }
    notes.entries.push_back(i);
  }
  if (notes.entries.empty())
    notes.errorKey = "data.noJsonFilesFound";
  return notes;
}

Drops readNotes(const ZipReader& reader, std::vector<std::size_t> entries) {
  Drops drops;
  for (const std::size_t entry : entries) {
    const auto content = reader.read(entry);
    const auto note = content.bytes ? parseStrict(*content.bytes) : std::nullopt;
    // Unlike importKeepFile, an archive entry holding an array is skipped; only a single note
    // object counts.
    drops.push_back(note && note->is_object() ? dropFromNote(*note) : std::nullopt);
  }
  return drops;
}

void merge(Drops& drops, DocImport& import) {
  for (auto& drop : drops) {
    if (drop)
      import.add(std::move(*drop));
  }
}

}  // namespace

Task<KeepImport> importKeepFile(std::string bytes, Store<DropDoc>& drops, ImportProgress progress) {
  auto convert = [bytes = std::move(bytes)]() -> std::pair<Drops, std::string> {
    const auto json = parseStrict(bytes);
    if (!json)
      return {{}, "data.importError"};
    if (json->is_object())
      return {{dropFromNote(*json)}, ""};
    if (!json->is_array())
      return {{}, "data.invalidGoogleKeepFormat"};
    // An empty array is no error: nothing is added, progress gets (0, 0) and the count stays 0.
    Drops converted;
    for (const auto& note : *json)
      converted.push_back(note.is_object() ? dropFromNote(note) : std::nullopt);
    return {std::move(converted), ""};
  };
  Task<std::pair<Drops, std::string>> converting = runBlocking(std::move(convert));
  auto [converted, errorKey] = co_await std::move(converting);
  KeepImport result{.count = 0, .errorKey = errorKey};
  if (!errorKey.empty())
    co_return result;
  DocImport import(drops.database(), drops.name());
  merge(converted, import);
  import.flush();
  if (progress)
    progress(converted.size(), converted.size());
  result.count = import.taken();
  co_return result;
}

Task<KeepImport> importKeepTakeout(std::string bytes, Store<DropDoc>& drops,
                                   ImportProgress progress) {
  // The reference stays good across the await because `bytes` is a parameter kept in the
  // coroutine's own frame.
  auto find = [&bytes] { return findNotes(bytes); };
  Task<Notes> finding = runBlocking(std::move(find));
  Notes notes = co_await std::move(finding);
  KeepImport result{.count = 0, .errorKey = notes.errorKey};
  if (!notes.errorKey.empty())
    co_return result;
  DocImport import(drops.database(), drops.name());
  const std::size_t total = notes.entries.size();
  for (std::size_t start = 0; start < total; start += kNotesPerStep) {
    const std::size_t end = std::min(total, start + kNotesPerStep);
    // The raw pointer is enough: `notes` keeps the reader alive in this frame, and each step is
    // awaited before the next one starts.
    auto read = [reader = notes.reader.get(),
                 step = std::vector<std::size_t>(notes.entries.begin() + start,
                                                 notes.entries.begin() + end)] {
      return readNotes(*reader, step);
    };
    Task<Drops> reading = runBlocking(std::move(read));
    Drops converted = co_await std::move(reading);
    merge(converted, import);
    import.flush();
    if (progress)
      progress(end, total);
  }
  result.count = import.taken();
  co_return result;
}

DataMessage keepImportMessage(const KeepImport& result) {
  // Checked first, because a refused file has a count of 0 too and would otherwise be reported as
  // "nothing imported".
  if (!result.errorKey.empty())
    return {result.errorKey};
  if (result.count == 0)
    return {"data.nothingImported"};
  return {"data.importedGoogleKeep", {{"count", std::to_string(result.count)}}};
}

}  // namespace zorv
