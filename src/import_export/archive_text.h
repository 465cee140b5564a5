#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// The JSON text of an archive and where its records lie in it, or the message key of why the
// file is no archive. Records are outside input: each is checked before it is used.
struct ArchiveText {
  // Owned apart so the record views stay valid when the result moves.
  std::unique_ptr<std::string> text;
  std::vector<std::string_view> drops;
  std::vector<std::string_view> flows;
  // The top level is an object with a "drops" or a "flows" array.
  bool isArchive = false;
  std::string errorKey;
};

// The first regular entry whose name ends in ".json", in archive order; "data.archiveDamaged"
// for bytes that are no readable ZIP, "data.nothingImported" without such an entry, and the
// entry's own refusal ("data.archiveTooLarge") when it is too large to inflate.
ArchiveText extractDataString(std::string_view zipBytes);

// The archive's text (from the ZIP when zipped), checked as strict UTF-8 and as JSON, with
// the elements of its "drops" and "flows" arrays located. Other members are ignored; a top
// level that is not an object, or members that are not arrays, give no records.
ArchiveText readArchiveText(std::string bytes, bool zipped);

// Whether the path's last extension is ".zip", which decides how its bytes are read.
bool isZipPath(std::string_view path);

}  // namespace zorv
