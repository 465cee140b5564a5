/*
 * Exports one area's drops and flows as a JSON archive and writes export files to the
 * application's folders. Stored texts are first collected as shared pointers, then parsed,
 * filtered and serialized in parallel, joined into one JSON text and zipped if the kind asks for
 * it. buildArchiveFile runs the heavy part through runBlocking and returns the bytes with a
 * proposed name; the save functions write a payload to disk.
 */
#include "import_export/archive_export.h"

#include <utility>

#include "documents/date_helpers.h"
#include "import_export/data_files.h"
#include "import_export/parallel_parts.h"
#include "import_export/zip_archive.h"
#include "runtime/logger.h"
#include "runtime/run_blocking.h"

namespace zorv {
namespace {

// Live means that deletedAt is null. The result shares the stored strings instead of copying them.
std::vector<std::shared_ptr<const std::string>> liveTexts(const Database& database,
                                                          const std::string& store,
                                                          const std::string& area) {
  const auto filter =
      Filter::allOf({Filter::equals("area", area), Filter::equals("deletedAt", nullptr)});
  std::vector<std::shared_ptr<const std::string>> texts;
  database.forEach(store, [&](const RecordView& record) {
    if (filter.matches(record))
      texts.push_back(record.sharedText());
  });
  return texts;
}

// One matching flow is enough; a drop without flows never matches.
bool inChosenFlow(const DropDoc& drop, const std::set<std::string>& flowIds) {
  for (const auto& [flowId, position] : drop.flows) {
    if (flowIds.contains(flowId))
      return true;
  }
  return false;
}

// Areas of imported records are outside input: in a file name they keep letters, digits,
// "_" and "-" (and any non-ASCII character), and nothing that could name another folder.
std::string fileNamePart(const std::string& area) {
  constexpr std::size_t kMaxBytes = 64;
  std::string part;
  for (const char c : area) {
    const auto byte = static_cast<unsigned char>(c);
    const bool kept = byte >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                      (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
    // The limit takes effect only at the start of a character, so a UTF-8 sequence is never cut:
    // 63 letters followed by a two-byte character give 65 bytes. Other characters are replaced one
    // for one, so "a/b" becomes "a_b".
    if (part.size() >= kMaxBytes && (byte & 0xC0) != 0x80)
      break;
    part.push_back(kept ? c : '_');
  }
  return part;
}

}  // namespace

ArchiveRecords selectArchiveRecords(const Store<DropDoc>& drops, const Store<FlowDoc>& flows,
                                    const std::string& area) {
  return {liveTexts(drops.database(), drops.name(), area),
          liveTexts(flows.database(), flows.name(), area)};
}

namespace {

// Each record in its record's JSON form, or "" when it is left out; on all usable cores.
template <typename T, typename Keep>
std::vector<std::string> recordTexts(const std::vector<std::shared_ptr<const std::string>>& stored,
                                     Keep keep) {
  std::vector<std::string> texts(stored.size());
  // The result has its full size beforehand and each index is written by the part that owns it, so
  // the parts need no lock and the store order is kept.
  forEachPart(stored.size(), [&](std::size_t first, std::size_t end) {
    for (std::size_t i = first; i < end; ++i) {
      // Records go through T and back, so the output has the form that toJson writes, not the
      // stored text.
      const T doc = T::fromJson(Json::parse(*stored[i]));
      if (keep(doc))
        texts[i] = doc.toJson().dump();
    }
  });
  return texts;
}

void appendArray(std::string& text, const std::vector<std::string>& records) {
  bool first = true;
  for (const auto& record : records) {
    // An empty text marks a record that was left out; a serialized record is never empty.
    if (record.empty())
      continue;
    // first stays true until a record is really written, so left-out records cause no stray comma:
    // "", A, "", B gives A,B.
    if (!std::exchange(first, false))
      text.push_back(',');
    text.append(record);
  }
}

}  // namespace

// An empty set of flow ids means no selection, so everything is kept. Otherwise a kept drop
// retains its full record, including positions in flows that were not chosen.
std::string archiveJson(const ArchiveRecords& records, const std::set<std::string>& flowIds) {
  const auto drops = recordTexts<DropDoc>(records.drops, [&](const DropDoc& drop) {
    return flowIds.empty() || inChosenFlow(drop, flowIds);
  });
  const auto flows = recordTexts<FlowDoc>(records.flows, [&](const FlowDoc& flow) {
    return flowIds.empty() || flowIds.contains(flow.id);
  });
  std::string text = R"({"drops":[)";
  appendArray(text, drops);
  text.append(R"(],"flows":[)");
  appendArray(text, flows);
  text.append("]}");
  return text;
}

// A count of 0 gives "all", matching how archiveJson treats an empty set; 3 gives "3_flows".
std::string archiveBaseName(const std::string& area, std::size_t flowCount) {
  const std::string selection = flowCount == 0 ? "all" : std::to_string(flowCount) + "_flows";
  return dateFileFormat() + "-" + fileNamePart(area) + "-" + selection;
}

std::string filePayload(std::string bytes, const std::string& baseName, AppMimeTypes kind) {
  if (!isZip(kind))
    return bytes;
  return archiveFile(bytes, extension(kind), baseName);
}

std::optional<std::filesystem::path> saveFolderFile(const std::string& payload, AppDownloadsDir dir,
                                                    const std::string& fileName) {
  const auto folder = getDownloadsDir(dir);
  if (!folder) {
    logDebug("Error writing file: no access to the folder");
    return std::nullopt;
  }
  const auto path = *folder / fileName;
  // saveFile returns an error text on failure and nothing on success.
  if (const auto error = saveFile(path, payload)) {
    logDebug("Error writing file: " + *error);
    return std::nullopt;
  }
  return path;
}

// The same kind decides both the zipping and the extension, so the name fits the content.
std::optional<std::filesystem::path> saveCommonDirectoryFile(std::string bytes, AppDownloadsDir dir,
                                                             const std::string& baseName,
                                                             AppMimeTypes kind) {
  return saveFolderFile(filePayload(std::move(bytes), baseName, kind), dir,
                        baseName + "." + std::string(extension(kind)));
}

std::string ArchiveFile::fileName() const {
  return baseName + "." + std::string(extension(kind));
}

Task<ArchiveFile> buildArchiveFile(const Store<DropDoc>& drops, const Store<FlowDoc>& flows,
                                   std::string area, std::set<std::string> flowIds, bool zip) {
  // The name needs the number of flow ids, so it is built before flowIds is moved into the closure
  // below.
  ArchiveFile file{.baseName = archiveBaseName(area, flowIds.size()),
                   .kind = zip ? AppMimeTypes::jsonZip : AppMimeTypes::json,
                   .bytes = {}};
  // The snapshot is taken while the closure is being created, before the work is handed over. The
  // closure owns all it uses, so the stores are not touched off the loop.
  auto build = [records = selectArchiveRecords(drops, flows, area), flowIds = std::move(flowIds),
                baseName = file.baseName, kind = file.kind] {
    return filePayload(archiveJson(records, flowIds), baseName, kind);
  };
  Task<std::string> building = runBlocking(std::move(build));
  file.bytes = co_await std::move(building);
  co_return file;
}

}  // namespace zorv
