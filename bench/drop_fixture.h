#pragma once

// Generated drops for the benchmarks: ~2 KB rich-text bodies of headings, formatted paragraphs and
// list items, in five areas, one in ten trashed.
#include <malloc.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "documents/drop_doc.h"
#include "documents/zorv_id.h"
#include "storage/aes_db_codec.h"
#include "storage/database.h"

namespace zorv::bench {

inline constexpr int kDrops = 20000;
inline constexpr const char* kSecret =
    "bench-secret-0123456789-abcdefghijklmnopqrstuvwxyz-ABCDEFGHIJKLM";
inline const char* const kAreas[] = {"area", "work", "home", "books", "poems"};

inline std::shared_ptr<const LineCodec> codec() {
  return std::make_shared<AesDbCodec>(kSecret);
}

// A Delta of about 2 KB of JSON; `extraWord` is written into one list item.
inline Json richBody(std::mt19937& random, const std::optional<std::string>& extraWord) {
  static const char* const kWords[] = {"meeting", "plan",  "заметка", "idea",   "book",
                                       "chapter", "draft", "неделя",  "review", "garden"};
  auto sentence = [&](int words) {
    std::string text;
    for (int i = 0; i < words; ++i) {
      if (i > 0)
        text += ' ';
      text += kWords[random() % 10];
    }
    return text;
  };
  Json ops = Json::array();
  ops.push_back({{"insert", sentence(4)}});
  ops.push_back({{"insert", "\n"}, {"attributes", {{"header", 2}}}});
  // Each round adds about 400 bytes of JSON.
  for (int round = 0; round < 5; ++round) {
    ops.push_back({{"insert", sentence(12) + " "}});
    ops.push_back({{"insert", sentence(2)}, {"attributes", {{"bold", true}}}});
    ops.push_back({{"insert", " " + sentence(8) + "\n"}});
    ops.push_back({{"insert", (extraWord && round == 3 ? *extraWord + " " : "") + sentence(5)}});
    ops.push_back({{"insert", "\n"}, {"attributes", {{"list", "bullet"}}}});
  }
  return ops;
}

inline Json dropJson(int i, std::mt19937& random,
                     const std::optional<std::string>& extraWord = std::nullopt) {
  DropDoc drop;
  drop.id = ZorvId::customId(1700000000000000 + i * 1000003LL);
  drop.title = "Drop number " + std::to_string(i);
  drop.area = kAreas[i % 5];
  drop.createdAt = "2025-01-01 10:00:00.000Z";
  drop.updatedAt = "2025-02-" + std::to_string(10 + i % 18) + " 10:00:00.000Z";
  if (i % 10 == 0)
    drop.deletedAt = "2025-03-01 10:00:00.000Z";
  drop.tags.insert(i % 3 == 0 ? "idea" : "note");
  const Json body = richBody(random, extraWord);
  drop.body.assign(body.begin(), body.end());
  return drop.toJson();
}

// Writes the kDrops records `make(i)` gives into the drops store of the database, 500 to a batch.
template <typename Make>
void putDrops(Database& db, Make make) {
  std::vector<std::pair<std::string, Json>> batch;
  for (int i = 0; i < kDrops; ++i) {
    Json drop = make(i);
    batch.emplace_back(drop["id"].get<std::string>(), std::move(drop));
    if (batch.size() == 500 || i + 1 == kDrops) {
      db.putAll("drops", batch);
      batch.clear();
    }
  }
}

// Heap in use, to tell what a structure holds.
inline double heapMegabytes() {
  return static_cast<double>(::mallinfo2().uordblks) / (1024.0 * 1024.0);
}

}  // namespace zorv::bench
