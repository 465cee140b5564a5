#include "import_export/archive_text.h"

#include <simdjson.h>

#include "documents/json.h"
#include "import_export/json_padding.h"
#include "import_export/zip_archive.h"

namespace zorv {
namespace {

static_assert(kJsonPadding >= simdjson::SIMDJSON_PADDING);

ArchiveText failed(std::string key) {
  ArchiveText result;
  result.errorKey = std::move(key);
  return result;
}

// Views of the elements of one array member; none for a member that is not an array.
bool collect(simdjson::ondemand::value value, std::vector<std::string_view>& into, bool& isArray) {
  into.clear();
  simdjson::ondemand::array array;
  isArray = value.get_array().get(array) == simdjson::SUCCESS;
  if (!isArray)
    return true;
  for (auto element : array) {
    // Only objects can be records; anything else stays an empty view, which reads as no record.
    simdjson::ondemand::object object;
    std::string_view raw;
    if (element.get_object().get(object) == simdjson::SUCCESS &&
        object.raw_json().get(raw) != simdjson::SUCCESS) {
      return false;
    }
    into.push_back(raw);
  }
  return true;
}

void locateRecords(ArchiveText& archive) {
  std::string& text = *archive.text;
  // The scanner reads up to the padding past the end; a short text is copied into room for it.
  if (text.capacity() < text.size() + kJsonPadding)
    text.reserve(text.size() + kJsonPadding);
  simdjson::ondemand::parser parser;
  simdjson::ondemand::document document;
  simdjson::ondemand::object object;
  if (parser.iterate(text.data(), text.size(), text.capacity()).get(document) !=
          simdjson::SUCCESS ||
      document.get_object().get(object) != simdjson::SUCCESS) {
    return;
  }
  for (auto field : object) {
    std::string_view key;
    simdjson::ondemand::value value;
    if (field.unescaped_key().get(key) != simdjson::SUCCESS ||
        field.value().get(value) != simdjson::SUCCESS) {
      break;
    }
    // As with any JSON reader, the last of repeated members counts.
    bool read = true;
    bool isArray = false;
    if (key == "drops" || key == "flows") {
      read = collect(value, key == "drops" ? archive.drops : archive.flows, isArray);
      archive.isArchive = archive.isArchive || isArray;
    }
    if (!read)
      break;
  }
}

}  // namespace

bool isZipPath(std::string_view path) {
  const auto slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto point = name.rfind('.');
  return point != std::string_view::npos && point > 0 && name.substr(point) == ".zip";
}

ArchiveText extractDataString(std::string_view zipBytes) {
  const auto reader = ZipReader::open(zipBytes);
  if (!reader)
    return failed("data.archiveDamaged");
  const auto& entries = reader->entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].isFile || !entries[i].name.ends_with(".json"))
      continue;
    auto content = reader->read(i);
    if (!content.bytes)
      return failed(content.errorKey);
    ArchiveText result;
    result.text = std::make_unique<std::string>(std::move(*content.bytes));
    return result;
  }
  return failed("data.nothingImported");
}

ArchiveText readArchiveText(std::string bytes, bool zipped) {
  ArchiveText archive;
  if (zipped) {
    archive = extractDataString(bytes);
    if (!archive.text)
      return archive;
    bytes = std::string();
  } else {
    archive.text = std::make_unique<std::string>(std::move(bytes));
  }
  const std::string& text = *archive.text;
  if (!simdjson::validate_utf8(text.data(), text.size()))
    return failed("data.archiveNotUtf8");
  // A strict check of the whole text first: a damaged file imports nothing at all.
  if (!Json::accept(text))
    return failed("data.archiveNotJson");
  locateRecords(archive);
  if (!archive.isArchive)
    return failed("data.nothingImported");
  return archive;
}

}  // namespace zorv
