/*
 * Maps a box of texts onto a single store of a database, wrapping each text as a JSON string on
 * the way in and unwrapping it on the way out.
 */
#include "storage/settings_box.h"

namespace zorv {
namespace {

// A box keeps all its values in one store of its database file.
constexpr std::string_view kBoxStore = "box";

}  // namespace

SettingsBox::SettingsBox(std::unique_ptr<Database> database) : database_(std::move(database)) {}

std::unique_ptr<SettingsBox> SettingsBox::open(const std::filesystem::path& path,
                                               std::shared_ptr<const LineCodec> codec) {
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<SettingsBox>(
      new SettingsBox(Database::open(path, std::move(codec), {std::string(kBoxStore)})));
}

std::optional<std::string> SettingsBox::get(std::string_view key) const {
  auto value = database_->get(kBoxStore, key);
  // A stored value of another JSON kind reads as absent instead of throwing.
  if (!value || !value->is_string())
    return std::nullopt;
  return value->get<std::string>();
}

void SettingsBox::put(const std::string& key, const std::string& value) {
  database_->put(kBoxStore, key, Json(value));
}

void SettingsBox::remove(const std::string& key) {
  database_->remove(kBoxStore, key);
}

bool SettingsBox::compact(bool force) {
  return database_->compact(force);
}

}  // namespace zorv
