/*
 * Builds search strings for the Google Drive file list from fixed clauses, putting each value
 * through driveQuoted.
 */
#include "sync/drive_query.h"

namespace zorv {

std::string driveQuoted(std::string_view value) {
  std::string quoted = "'";
  for (char c : value) {
    // Tom's becomes 'Tom\'s'; without the added backslash, a value ending in a backslash would
    // escape the closing quote.
    if (c == '\\' || c == '\'')
      quoted += '\\';
    quoted += c;
  }
  quoted += '\'';
  return quoted;
}

std::string driveFolderQuery(std::string_view folderName) {
  return "name = " + driveQuoted(folderName) +
         " and mimeType = " + driveQuoted(kDriveFolderMimeType) + " and trashed = false";
}

std::string driveFileQuery(std::string_view fileName, std::string_view folderId) {
  return "name = " + driveQuoted(fileName) + " and " + driveQuoted(folderId) +
         " in parents and trashed = false";
}

std::string driveFolderFilesQuery(std::string_view folderId) {
  return driveQuoted(folderId) + " in parents and trashed = false";
}

}  // namespace zorv
