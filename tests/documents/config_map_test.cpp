/*
 * Follows values through a map that keeps every field as text and interprets it by the field's
 * declared type when it is read. The tests store text with setNulStr or through initial JSON, then
 * compare the typed value, the stored form and the printed outputs. An absent field and a present
 * one whose text doesn't parse can both read as nullopt; the stored form tells them apart.
 */
#include "documents/config_map.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "documents/epub_fields.h"

namespace zorv {
namespace {

// The declaration order matters, since the output tests expect it.
std::vector<ConfigMapItem> someFields() {
  return {{.name = "title", .type = ConfigMapTypes::string},
          {.name = "authors", .type = ConfigMapTypes::strings},
          {.name = "count", .type = ConfigMapTypes::integerInput},
          {.name = "ratio", .type = ConfigMapTypes::decimalInput},
          {.name = "on", .type = ConfigMapTypes::boolean},
          {.name = "lang",
           .type = ConfigMapTypes::select,
           .options = ConfigMapOptions{{"en", "English"}}}};
}

TEST(ConfigMapTest, QuotedStringIsStoredEscapedAndReadBack) {
  ConfigMap map(someFields());
  const std::string typed = R"(Tom "T")";
  // A string field stores a JSON string literal including its quotes, hence the dump() before
  // storing. Bare text such as plain reads back as nullopt.
  map.setNulStr("title", Json(typed).dump());
  EXPECT_EQ(map.getString("title"), R"("Tom \"T\"")");
  EXPECT_EQ(map.get("title"), ConfigMapValue(typed));
  EXPECT_EQ(map.toConfigJson(), (Json{{"title", R"("Tom \"T\"")"}}));
}

TEST(ConfigMapTest, AddedEmptyTitleIsPresentButReadsAsNone) {
  ConfigMap map(someFields());
  map.setNulStr("title", "");
  EXPECT_EQ(map.toConfigJson(), (Json{{"title", ""}}));
  EXPECT_EQ(map.get("title"), std::nullopt);
  // With true, fields() returns just the fields that are present; with false, it returns all
  // declared ones.
  EXPECT_EQ(map.fields(true).size(), 1u);
  EXPECT_EQ(map.toString(), "");  // empty values are not written as lines
  EXPECT_TRUE(map.toJson()["title"].is_null());
}

TEST(ConfigMapTest, DeletingTheLastPresentFieldLeavesAnEmptyObject) {
  ConfigMap map(someFields(), Json{{"count", "3"}});
  // Storing nullopt removes the field, whereas an empty string would keep it as present.
  map.setNulStr("count", std::nullopt);
  EXPECT_EQ(map.toConfigJson(), Json::object());
  EXPECT_EQ(map.fields(false).size(), someFields().size());
}

TEST(ConfigMapTest, ReadsEachKindAndRefusesWhatDoesNotParse) {
  struct Case {
    std::string name;
    std::string stored;
    std::optional<ConfigMapValue> value;
  };
  // A boolean reads as false for anything but "true" instead of being refused. One element of the
  // wrong kind refuses the whole list.
  const std::vector<Case> cases = {
      {"count", "-12", ConfigMapValue(std::int64_t{-12})},
      {"count", "1.5", std::nullopt},
      {"count", "", std::nullopt},
      {"ratio", "1.5", ConfigMapValue(1.5)},
      {"ratio", "abc", std::nullopt},
      {"on", "true", ConfigMapValue(true)},
      {"on", "yes", ConfigMapValue(false)},
      {"authors", R"(["A","B"])", ConfigMapValue(std::vector<std::string>{"A", "B"})},
      {"authors", R"(["A",1])", std::nullopt},
      {"authors", "", std::nullopt},
      {"lang", R"("en")", ConfigMapValue(std::string("en"))},
      {"title", "plain", std::nullopt},
  };
  for (const auto& c : cases) {
    ConfigMap map(someFields());
    map.setNulStr(c.name, c.stored);
    EXPECT_EQ(map.get(c.name), c.value) << c.name << " = " << c.stored;
  }
}

TEST(ConfigMapTest, OnlyFieldNamesAreStoredAndOutputKeepsFieldOrder) {
  // The number 7 is stored as the text "7", the null title counts as absent, and the undeclared
  // name is ignored.
  ConfigMap map(someFields(),
                Json{{"on", "true"}, {"other", "x"}, {"count", 7}, {"title", nullptr}});
  map.setNulStr("unknown", "\"x\"");
  EXPECT_FALSE(map.available("unknown"));
  EXPECT_EQ(map.getString("unknown"), std::nullopt);
  EXPECT_EQ(map.toConfigJson().dump(), R"({"count":"7","on":"true"})");
  EXPECT_EQ(map.toJson().dump(),
            R"({"title":null,"authors":null,"count":7,"ratio":null,"on":true,"lang":null})");
  EXPECT_EQ(map.toString(), "count: 7\non: true");

  // Replaces the stored values instead of merging them: count and on are gone afterwards.
  map.initConfigJson(Json{{"ratio", "2"}});
  EXPECT_EQ(map.toConfigJson(), (Json{{"ratio", "2"}}));
}

TEST(ConfigMapTest, BookFieldsKeepTheirStoredTextForm) {
  ConfigMap map(epubFields(), Json{{"navigationInSpine", "true"}, {"authors", R"(["Анна"])"}});
  EXPECT_EQ(map.get("navigationInSpine"), ConfigMapValue(true));
  EXPECT_EQ(map.get("authors"), ConfigMapValue(std::vector<std::string>{"Анна"}));
}

}  // namespace
}  // namespace zorv
