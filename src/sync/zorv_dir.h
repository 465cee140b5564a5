#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace zorv {

// The five folders of the application's area on a cloud disk. Sync uses drops, flows and
// deleted; apps and audio are created on every disk and otherwise left alone.
enum class ZorvDir { apps, drops, flows, audio, deleted };

inline constexpr std::array<ZorvDir, 5> kZorvDirs = {ZorvDir::apps, ZorvDir::drops, ZorvDir::flows,
                                                     ZorvDir::audio, ZorvDir::deleted};

// The folder's name on the disk: "-apps", "-drops", "-flows", "-audio", "-deleted".
std::string_view zorvDirName(ZorvDir dir);
// The type text of the folder's documents: "app", "drop", "flow", "audio", "deleted". For drops
// and flows it is the name of the matching document type.
std::string_view zorvDirType(ZorvDir dir);
// The first folder whose type text equals the text, both sides lower-cased; none otherwise.
std::optional<ZorvDir> zorvDirFromType(std::string_view type);

}  // namespace zorv
