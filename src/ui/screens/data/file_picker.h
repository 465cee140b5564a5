#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

// What a data screen asks the user for: a file to open, or where to save one.
struct FilePickRequest {
  std::string title{};
  bool save = false;
  std::string proposedName{};  // for saving
  // Name patterns the open dialog offers ("*.json"); empty: any file.
  std::vector<std::string> patterns{};
  std::string patternsName{};  // what the dialog calls those files
  // Offers only the picture formats the toolkit can read (with the patterns, if any).
  bool pictures = false;
};
// Answers with the chosen path, or none when the user cancels.
using FilePicked = std::function<void(std::optional<std::string>)>;
using FilePicker = std::function<void(const FilePickRequest&, FilePicked)>;

// The desktop's file chooser (Gtk::FileChooserNative, a portal where there is one).
FilePicker nativeFilePicker();

}  // namespace zorv
