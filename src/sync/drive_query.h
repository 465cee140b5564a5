#pragma once

#include <string>
#include <string_view>

namespace zorv {

inline constexpr std::string_view kDriveFolderMimeType = "application/vnd.google-apps.folder";

// A value of the Drive query language between single quotes: every backslash and single quote
// in it gets a backslash first, so a name can never end the value and add a clause.
std::string driveQuoted(std::string_view value);

// The folder of that name, not trashed.
std::string driveFolderQuery(std::string_view folderName);
// The file of that name inside the folder, not trashed.
std::string driveFileQuery(std::string_view fileName, std::string_view folderId);
// Every file inside the folder, not trashed.
std::string driveFolderFilesQuery(std::string_view folderId);

}  // namespace zorv
