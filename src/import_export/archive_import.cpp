/*
 * Imports an archive into the drop and flow stores and turns the outcome into user messages. The
 * bytes are unpacked off the loop into record texts; these are then parsed in steps off the loop,
 * and the results are merged into the store on it. Unreadable records are counted and passed over,
 * while an unreadable archive ends the import before anything is written.
 */
#include "import_export/archive_import.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "import_export/archive_text.h"
#include "import_export/doc_import.h"
#include "import_export/parallel_parts.h"
#include "runtime/run_blocking.h"

namespace zorv {
namespace {

using Parsed = std::vector<std::optional<Json>>;

// Records parsed per trip off the loop; the loop writes them in batches in between. Parsed
// documents take several times their text, so few are held at once.
constexpr std::size_t kParseStep = 500;

// Records are parsed and checked on all usable cores; the writes stay in order on the loop.
template <typename T>
Parsed parseRecords(const std::vector<std::string_view>& records) {
  // One slot per record, so parallel parts write to separate elements and the order is kept. A
  // slot left empty is later counted as skipped.
  Parsed parsed(records.size());
  forEachPart(records.size(), [&](std::size_t first, std::size_t end) {
    for (std::size_t i = first; i < end; ++i) {
      // With exceptions turned off, a syntax error gives a discarded value, so one broken record
      // does not stop the rest.
      Json json = Json::parse(records[i], nullptr, false);
      if (!json.is_discarded())
        parsed[i] = readStoredForm<T>(std::move(json));
    }
  });
  return parsed;
}

// Shared by the drop and flow passes so that progress runs on across both. It refers to the
// caller's callback, which must outlive it.
struct Counter {
  std::size_t done = 0;
  std::size_t total = 0;
  std::size_t skipped = 0;
  const ImportProgress& progress;
};

template <typename T>
Task<std::size_t> importRecords(const std::vector<std::string_view>& records, Store<T>& store,
                                Counter& counter) {
  DocImport merge(store.database(), store.name());
  for (std::size_t start = 0; start < records.size(); start += kParseStep) {
    // 1200 records are handled as 0-500, 500-1000 and 1000-1200.
    const std::size_t end = std::min(records.size(), start + kParseStep);
    auto work =
        [batch = std::vector<std::string_view>(records.begin() + start, records.begin() + end)] {
          return parseRecords<T>(batch);
        };
    // The batch copies views, not text, so the archive text behind them must stay alive until this
    // work is done.
    Task<Parsed> parsing = runBlocking(std::move(work));
    Parsed parsed = co_await std::move(parsing);
    for (auto& record : parsed) {
      if (record)
        merge.add(std::move(*record));
      else
        ++counter.skipped;
    }
    // Flushed before progress is reported and before the next step is parsed.
    merge.flush();
    // Skipped records count as done too, so the count reaches the total.
    counter.done += parsed.size();
    if (counter.progress)
      counter.progress(counter.done, counter.total);
  }
  co_return merge.taken();
}

}  // namespace

Task<ArchiveImport> importArchive(std::string bytes, bool zipped, Store<DropDoc>& drops,
                                  Store<FlowDoc>& flows, ImportProgress progress) {
  auto read = [bytes = std::move(bytes), zipped]() mutable {
    return readArchiveText(std::move(bytes), zipped);
  };
  Task<ArchiveText> reading = runBlocking(std::move(read));
  ArchiveText archive = co_await std::move(reading);
  ArchiveImport result;
  if (!archive.errorKey.empty()) {
    result.errorKey = archive.errorKey;
    co_return result;
  }
  Counter counter{.total = archive.drops.size() + archive.flows.size(), .progress = progress};
  // The drops are finished before the flows start; both passes change the same counter without a
  // lock.
  Task<std::size_t> dropsTask = importRecords(archive.drops, drops, counter);
  result.drops = co_await std::move(dropsTask);
  Task<std::size_t> flowsTask = importRecords(archive.flows, flows, counter);
  result.flows = co_await std::move(flowsTask);
  result.skipped = counter.skipped;
  co_return result;
}

std::vector<DataMessage> importMessages(const ArchiveImport& result) {
  std::vector<DataMessage> messages;
  // One of these three messages is always given, and the skipped count may follow. With nothing
  // imported and 3 records skipped, the result is "data.nothingImported" and then
  // "data.recordsSkipped" with count "3".
  if (!result.errorKey.empty())
    messages.push_back({result.errorKey});
  else if (result.drops + result.flows == 0)
    messages.push_back({"data.nothingImported"});
  else
    messages.push_back(
        {"data.importedWith",
         {{"drops", std::to_string(result.drops)}, {"flows", std::to_string(result.flows)}}});
  if (result.skipped > 0)
    messages.push_back({"data.recordsSkipped", {{"count", std::to_string(result.skipped)}}});
  return messages;
}

}  // namespace zorv
