#pragma once

#include <zip.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "import_export/zip_archive.h"

namespace zorv::testing {

// Writes the archive into its kept buffer source and returns the bytes, freeing both.
inline std::string closedZipBytes(zip_t* archive, zip_source_t* target) {
  if (zip_close(archive) != 0)
    throw std::runtime_error("cannot write a test ZIP");
  zip_stat_t status;
  zip_source_stat(target, &status);
  std::string bytes(status.size, '\0');
  zip_source_open(target);
  zip_source_read(target, bytes.data(), status.size);
  zip_source_close(target);
  zip_source_free(target);
  return bytes;
}

// A ZIP built in memory from (name, content) entries in this order, deflated; a name ending in
// "/" is a folder.
inline std::string makeZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
  if (archive == nullptr)
    throw std::runtime_error("cannot start a test ZIP");
  zip_source_keep(target);
  for (const auto& [name, content] : entries) {
    if (name.ends_with("/")) {
      zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8);
      continue;
    }
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
  }
  return closedZipBytes(archive, target);
}

// Rewrites the uncompressed size that the local and central headers declare for every entry.
inline std::string withDeclaredSize(std::string zip, std::uint32_t size) {
  auto patch = [&](const std::string& signature, std::size_t offset) {
    for (std::size_t at = zip.find(signature); at != std::string::npos;
         at = zip.find(signature, at + 4)) {
      for (int i = 0; i < 4; ++i)
        zip[at + offset + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    }
  };
  patch(std::string("PK\x03\x04", 4), 22);
  patch(std::string("PK\x01\x02", 4), 24);
  return zip;
}

// Sets the system and the upper 16 bits (the Unix mode) of each entry's external attributes, in
// entry order, as other ZIP writers leave them.
inline std::string withModes(const std::string& zip,
                             const std::vector<std::pair<std::uint8_t, std::uint32_t>>& modes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_source_keep(target);
  if (zip_source_begin_write(target) != 0 || zip_source_write(target, zip.data(), zip.size()) < 0 ||
      zip_source_commit_write(target) != 0)
    throw std::runtime_error("cannot copy a test ZIP");
  zip_t* archive = zip_open_from_source(target, 0, &error);
  if (archive == nullptr)
    throw std::runtime_error("cannot open a test ZIP");
  for (std::size_t i = 0; i < modes.size(); ++i)
    zip_file_set_external_attributes(archive, i, 0, modes[i].first, modes[i].second << 16);
  return closedZipBytes(archive, target);
}

// The entry of a ZIP (a book, a Word document) with that name; "" when there is none.
inline std::string zipEntry(const std::string& zip, std::string_view name) {
  const auto reader = ZipReader::open(std::string_view(zip));
  if (!reader)
    return "";
  for (std::size_t i = 0; i < reader->entries().size(); ++i) {
    if (reader->entries()[i].name == name)
      return reader->read(i).bytes.value_or("");
  }
  return "";
}

}  // namespace zorv::testing
