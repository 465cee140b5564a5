#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zorv {

// File steps of the database engine; each failure is a DatabaseError naming the file.

// `what`, then the text of errno.
std::string systemError(const std::string& what);
// Writes all of the data, going on after interruptions.
void writeAll(int fd, std::string_view data, const std::string& path);
void syncFile(int fd, const std::string& path);
// Makes a rename inside the folder durable.
void syncFolder(const std::filesystem::path& folder);
// Opens and locks a database file, so that a second process never writes the same file.
int openLocked(const std::filesystem::path& path, int flags);
// Where compaction writes the new file before renaming it over the old one.
std::filesystem::path compactionPath(const std::filesystem::path& path);

}  // namespace zorv
