#pragma once

#include <functional>
#include <optional>
#include <string>

namespace zorv::fakes {

// What a Drive query may ask of a file: its name, MIME type, parent and trashed flag.
struct DriveFileFacts {
  std::string name;
  std::string mimeType;
  std::string parent;
  bool trashed = false;
};

using DriveFileMatcher = std::function<bool(const DriveFileFacts&)>;

// Reads the clauses the app uses, joined by "and": name = / != 'v', mimeType = / != 'v',
// trashed = true|false, 'id' in parents. Values follow the escaping rules (\' and \\). None
// for anything else, which Drive answers with 400 invalid query.
std::optional<DriveFileMatcher> parseDriveQuery(const std::string& query);

}  // namespace zorv::fakes
