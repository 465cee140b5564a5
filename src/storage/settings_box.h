#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "storage/database.h"
#include "storage/line_codec.h"

namespace zorv {

// A named box of text values under text keys (user preferences, the list filter, the current
// account), kept with the database engine. Every write is on disk when `put` returns, so a
// write that nobody awaits is never lost.
class SettingsBox {
 public:
  static std::unique_ptr<SettingsBox> open(const std::filesystem::path& path,
                                           std::shared_ptr<const LineCodec> codec);

  std::optional<std::string> get(std::string_view key) const;
  void put(const std::string& key, const std::string& value);
  void remove(const std::string& key);
  // Rewrites the box file without superseded lines when worth it (always when forced).
  bool compact(bool force = false);

 private:
  explicit SettingsBox(std::unique_ptr<Database> database);
  std::unique_ptr<Database> database_;
};

}  // namespace zorv
