#pragma once

// The realistic store the start-up, memory, search and save figures are measured on: 20,000
// drops (about 42 MB of plain JSON) of rich-text bodies of about 2 KB, 8 % list drops, eight
// areas, Russian and English text, 1,187 in the trash. The same seed always gives the same
// records, so every run measures the same data.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "documents/json.h"
#include "runtime/task.h"
#include "storage/key_storage.h"

namespace zorv::bench {

struct CorpusShape {
  int drops = 20000;
  int trashed = 1187;
  int listPercent = 8;
};

// What was written, to check the corpus against its shape.
struct CorpusSummary {
  int drops = 0;
  int trashed = 0;
  int lists = 0;
  std::size_t jsonBytes = 0;  // the compact JSON text of every record
};

// The first known area: the one lists show when no filter is saved.
inline constexpr const char* kDefaultArea = "area";

// Makes the corpus's records one after another.
class CorpusGenerator {
 public:
  explicit CorpusGenerator(CorpusShape shape = {});

  // The record of the drop with this index; indexes must come in order, from 0.
  Json drop(int index);

 private:
  Json richBody(bool russian);
  Json listBody(bool russian);
  std::string words(int count, bool russian);
  std::string timestamp(std::int64_t micros) const;

  CorpusShape shape_;
  std::mt19937_64 random_;
};

// Writes the corpus into the drops store of the data folder, through the app's own key storage.
Task<CorpusSummary> writeCorpus(std::filesystem::path dataDir, KeyStorage& keys,
                                CorpusShape shape = {});

// Saves the list filter: every area when `allAreas`, else none, so lists start in the first area.
void saveListFilter(const std::filesystem::path& dataDir, bool allAreas);

}  // namespace zorv::bench
