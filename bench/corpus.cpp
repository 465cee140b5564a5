/*
 * Generates repeatable drops and writes them to a store. CorpusGenerator::drop() draws the fields
 * from one seeded random source, builds a rich-text or list body and returns the record as JSON;
 * writeCorpus() calls it in index order and saves the records in batches. Which drops are lists or
 * in the trash follows from the index alone, so those counts are exact. All other values depend on
 * the sequence of draws, so adding, removing or reordering a draw changes the records after it.
 * saveListFilter() is independent of the generator and only sets or clears a saved setting.
 */
#include "corpus.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "documents/doc_enums.h"
#include "documents/drop_doc.h"
#include "documents/timestamp.h"
#include "documents/zorv_id.h"
#include "notes/doc_filter.h"
#include "storage/local_database.h"
#include "structured/index_list_model.h"

namespace zorv::bench {
namespace {

// Another seed changes the texts, dates and ids, but not the number of lists or trashed drops.
constexpr std::uint64_t kSeed = 20000;
// Records per putAll() call: 20,000 drops take 40 calls, and no more than 500 records wait in
// memory.
constexpr std::size_t kBatch = 500;
// Bodies between these sizes of JSON text, about 1.7 KB on average; with the other fields a
// record is about 2.1 KB.
constexpr std::size_t kMinBodyBytes = 1010;
// Targets run from 1010 to 2309 bytes. A body may end somewhat above its target, because the size
// is checked only between pieces.
constexpr std::size_t kBodySpread = 1300;

// 2019-01-01 and 2026-11-01, UTC.
constexpr std::int64_t kFirstCreated = 1546300800LL * 1000000;
constexpr std::int64_t kLastCreated = 1793491200LL * 1000000;
constexpr std::int64_t kDayMicros = 86400LL * 1000000;

// Areas with their share of the drops in percent; the default one holds the most, as people keep
// it.
constexpr std::array<std::pair<const char*, int>, 8> kAreas = {{{kDefaultArea, 30},
                                                                {"work", 20},
                                                                {"home", 12},
                                                                {"books", 10},
                                                                {"poems", 8},
                                                                {"travel", 8},
                                                                {"recipes", 6},
                                                                {"дача", 6}}};

// The size must match the number of words: missing entries would be null pointers, which words()
// would append as text. "plan" here and "неделя" below are also the query typed in
// corpus_bench.cpp, so both must stay.
constexpr std::array<const char*, 48> kEnglish = {
    "meeting", "plan",    "idea",    "book",    "chapter", "draft",   "review",   "garden",
    "river",   "letter",  "summer",  "station", "budget",  "window",  "morning",  "project",
    "travel",  "recipe",  "quiet",   "bright",  "simple",  "careful", "quickly",  "together",
    "the",     "a",       "of",      "and",     "to",      "with",    "for",      "about",
    "after",   "before",  "market",  "friend",  "season",  "answer",  "question", "list",
    "notes",   "weekend", "evening", "city",    "music",   "history", "reading",  "kitchen"};
// As long as the English list, so a text takes the same draws in either language. Every word
// starts with a non-ASCII byte, by which the corpus test recognises Russian titles.
constexpr std::array<const char*, 48> kRussian = {
    "заметка", "неделя",  "встреча", "книга",   "глава",  "черновик", "сад",      "река",
    "письмо",  "лето",    "вокзал",  "бюджет",  "окно",   "утро",     "проект",   "поездка",
    "рецепт",  "тихий",   "светлый", "простой", "быстро", "вместе",   "и",        "в",
    "на",      "с",       "для",     "о",       "после",  "перед",    "рынок",    "друг",
    "сезон",   "ответ",   "вопрос",  "список",  "записи", "выходные", "вечер",    "город",
    "музыка",  "история", "чтение",  "кухня",   "дорога", "работа",   "праздник", "дом"};
constexpr std::array<const char*, 16> kTags = {
    "idea", "todo",  "reading", "work",      "family", "health",   "важное", "семья",
    "2025", "links", "recipe",  "project_x", "quotes", "на_потом", "travel", "music"};
constexpr std::array<const char*, 4> kLabels = {"red", "green", "blue", "yellow"};

// Exactly `count` of `total` indexes, spread evenly.
bool evenlyPicked(int index, int total, int count) {
  // Picks the indexes where the running quota i * count / total steps up to the next whole number.
  // For 3 of 10 it steps at 3, 6 and 9. The total must not be zero; the 64-bit type keeps the
  // products from overflowing for large shapes.
  const auto i = static_cast<std::int64_t>(index);
  return (i + 1) * count / total != i * count / total;
}

// Walks the shares, taking each off the roll until the rest falls inside one. A roll of 137
// becomes 37; minus 30 for the first area leaves 7, which is below 20, so the result is "work".
// The shares add up to 100, so the last return is reached only if they are changed to add up to
// less.
const char* pickArea(std::uint64_t roll) {
  int left = static_cast<int>(roll % 100);
  for (const auto& [area, share] : kAreas) {
    if (left < share)
      return area;
    left -= share;
  }
  return kDefaultArea;
}

// Counts UTF-8 bytes, not characters: a Cyrillic letter takes two, so a Russian body reaches its
// target with fewer letters.
std::size_t jsonSize(const Json& value) {
  return value.dump().size();
}

}  // namespace

CorpusGenerator::CorpusGenerator(CorpusShape shape) : shape_(shape), random_(kSeed) {}

std::string CorpusGenerator::words(int count, bool russian) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0)
      text += ' ';
    text += russian ? kRussian[random_() % kRussian.size()] : kEnglish[random_() % kEnglish.size()];
  }
  return text;
}

std::string CorpusGenerator::timestamp(std::int64_t micros) const {
  // Whole milliseconds, as the app writes them.
  return formatTimestamp(micros - micros % 1000);
}

// Builds a list of insert operations: a heading first, then random blocks until the target size is
// reached.
Json CorpusGenerator::richBody(bool russian) {
  const std::size_t target = kMinBodyBytes + random_() % kBodySpread;
  Json ops = Json::array();
  // A running estimate that saves serialising the whole body each time: two bytes for the
  // brackets, then each operation and a comma.
  std::size_t size = 2;
  auto add = [&](Json op) {
    size += jsonSize(op) + 1;
    ops.push_back(std::move(op));
  };
  // Ends a line. The attributes of a heading or list item sit on the newline, so this must come
  // after the text they apply to.
  auto line = [&](Json attributes) {
    add(attributes.empty() ? Json{{"insert", "\n"}}
                           : Json{{"insert", "\n"}, {"attributes", std::move(attributes)}});
  };
  add({{"insert", words(3 + static_cast<int>(random_() % 4), russian)}});
  line({{"header", 1 + static_cast<int>(random_() % 2)}});
  while (size < target) {
    // Out of six, three rolls give a paragraph, one a heading and two a list.
    switch (random_() % 6) {
      case 0:
      case 1:
      case 2: {
        // A paragraph with a bold or italic run, now and then a link.
        add({{"insert", words(6 + static_cast<int>(random_() % 10), russian) + " "}});
        const char* mark = random_() % 2 == 0 ? "bold" : "italic";
        add({{"insert", words(1 + static_cast<int>(random_() % 3), russian)},
             {"attributes", {{mark, true}}}});
        if (random_() % 8 == 0) {
          add({{"insert", " "}});
          add({{"insert", words(2, russian)},
               {"attributes",
                {{"link", "https://example.org/notes/" + std::to_string(random_() % 10000)}}}});
        }
        add({{"insert", " " + words(4 + static_cast<int>(random_() % 8), russian) + "."}});
        line(Json::object());
        break;
      }
      case 3:
        add({{"insert", words(2 + static_cast<int>(random_() % 3), russian)}});
        line({{"header", 2 + static_cast<int>(random_() % 2)}});
        break;
      default: {
        // Three to five list items, bullets or numbers.
        const char* kind = random_() % 2 == 0 ? "bullet" : "ordered";
        const int items = 3 + static_cast<int>(random_() % 3);
        // Also stops at the target size, so the last list of a body can have fewer than three
        // items.
        for (int item = 0; item < items && size < target; ++item) {
          add({{"insert", words(3 + static_cast<int>(random_() % 6), russian)}});
          line({{"list", kind}});
        }
        break;
      }
    }
  }
  return ops;
}

Json CorpusGenerator::listBody(bool russian) {
  const std::size_t target = kMinBodyBytes + random_() % kBodySpread;
  // The field settings come first, then the entries.
  Json settings = Json::object();
  // Title and check are always on and, through the short circuit, use no draw; each other field is
  // on about one time in three.
  for (const std::string_view field : kIndexFields)
    settings[std::string(field)] = field == "title" || field == "check" || random_() % 3 == 0;
  Json items = Json::array({settings});
  std::size_t size = jsonSize(items);
  for (int entry = 0; size < target; ++entry) {
    const std::int64_t micros =
        kFirstCreated + static_cast<std::int64_t>(random_() % 2000) * kDayMicros;
    // The entry number keeps ids distinct within a list even when two entries draw the same day.
    // Members of a braced list are evaluated from left to right, so the order of the draws is
    // fixed. An absent count is null, while the absent text fields are empty strings.
    Json item{{"id", ZorvId::toRadixString(static_cast<std::uint64_t>(micros)) + "-" +
                         std::to_string(entry)},
              {"title", words(2 + static_cast<int>(random_() % 4), russian)},
              {"check", random_() % 3 == 0},
              {"description", random_() % 2 == 0 ? words(5, russian) : ""},
              {"label", random_() % 4 == 0 ? kLabels[random_() % kLabels.size()] : ""},
              {"date", random_() % 3 == 0 ? timestamp(micros).substr(0, 10) : ""},
              {"count", random_() % 4 == 0 ? Json(static_cast<int>(random_() % 500)) : Json()},
              {"link", random_() % 6 == 0 ? "https://example.org/item" : ""}};
    size += jsonSize(item) + 1;
    items.push_back(std::move(item));
  }
  return items;
}

Json CorpusGenerator::drop(int index) {
  DropDoc drop;
  const std::int64_t span = kLastCreated - kFirstCreated;
  const std::int64_t created = kFirstCreated + static_cast<std::int64_t>(random_() % span);
  const std::int64_t updated =
      std::min(kLastCreated, created + static_cast<std::int64_t>(random_() % 400) * kDayMicros +
                                 static_cast<std::int64_t>(random_() % kDayMicros));
  // A fixed id: the time part of createdAt and 18 characters from the seeded source.
  drop.id = ZorvId::toRadixString(static_cast<std::uint64_t>(created)) + "-";
  for (int i = 0; i < 18; ++i)
    drop.id += ZorvId::chars[random_() % 62];
  drop.createdAt = timestamp(created);
  drop.updatedAt = timestamp(updated);
  // The index is shifted by half the corpus so that trash and list picks do not both fall on the
  // last drop, which evenlyPicked() takes for any count from 1 up. The extra draw happens only for
  // trashed drops, so another trash count also changes the later random values.
  if (evenlyPicked((index + shape_.drops / 2) % shape_.drops, shape_.drops, shape_.trashed))
    drop.deletedAt = timestamp(updated + static_cast<std::int64_t>(random_() % 30) * kDayMicros);
  drop.area = pickArea(random_());
  // One roll sets both languages: 0 to 2 is all Russian, 3 a Russian title over an English body, 9
  // the reverse, and 4 to 8 all English.
  const std::uint64_t language = random_() % 10;
  const bool russianTitle = language < 4;
  const bool russianBody = language < 3 || language == 9;
  drop.title = words(2 + static_cast<int>(random_() % 5), russianTitle);
  // Draws zero to three times; the same tag may come up twice.
  for (std::uint64_t tags = random_() % 4; tags > 0; --tags)
    drop.tags.insert(kTags[random_() % kTags.size()]);
  if (random_() % 4 == 0)
    drop.occurredOn = timestamp(created).substr(0, 10);
  if (random_() % 7 == 0)
    drop.label = kLabels[random_() % kLabels.size()];
  // A single roll, so at most one option is set, and 47 out of 50 rolls set none.
  const std::uint64_t options = random_() % 50;
  drop.options = {.readonly = options == 0, .blur = options == 1, .hideTitle = options == 2};
  // Rounded down: 8 percent of 20,000 is 1600, of 2000 it is 160.
  const int lists = shape_.drops * shape_.listPercent / 100;
  const Json body =
      evenlyPicked(index, shape_.drops, lists) ? listBody(russianBody) : richBody(russianBody);
  // Must use the same test as the body above, or the type and the content of the body would
  // disagree.
  drop.type = evenlyPicked(index, shape_.drops, lists) ? DropType::list : DropType::text;
  drop.body.assign(body.begin(), body.end());
  return drop.toJson();
}

// The key storage is held by reference, so it must outlive the returned task.
Task<CorpusSummary> writeCorpus(std::filesystem::path dataDir, KeyStorage& keys,
                                CorpusShape shape) {
  auto opening = initStore<DropDoc>(std::move(dataDir), keys, getStoreName(DocType::drop));
  auto store = co_await std::move(opening);
  CorpusGenerator generator(shape);
  CorpusSummary summary;
  std::vector<std::pair<std::string, Json>> batch;
  for (int index = 0; index < shape.drops; ++index) {
    Json record = generator.drop(index);
    // Everything read from the record, the id included, has to be taken before the record is moved
    // into the batch.
    summary.jsonBytes += record.dump().size();
    ++summary.drops;
    summary.trashed += record["deletedAt"].is_null() ? 0 : 1;
    summary.lists += record["type"] == "list" ? 1 : 0;
    std::string id = record["id"].get<std::string>();
    batch.emplace_back(std::move(id), std::move(record));
    // The second condition writes the last, partly filled batch: 1250 drops go out as 500, 500 and
    // 250.
    if (batch.size() == kBatch || index + 1 == shape.drops) {
      store->database().putAll(store->name(), batch);
      batch.clear();
    }
  }
  co_return summary;
}

void saveListFilter(const std::filesystem::path& dataDir, bool allAreas) {
  // A default DocFilter stands for all areas. Removing the key, rather than saving another filter,
  // also undoes an earlier call with true.
  auto box = openAppBox(dataDir);
  if (allAreas)
    box->put(DocFilter::kSettingsKey, DocFilter{}.toString());
  else
    box->remove(DocFilter::kSettingsKey);
}

}  // namespace zorv::bench
