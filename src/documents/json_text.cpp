#include "documents/json_text.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/errors.h"

namespace zorv {
namespace {

// The nesting is measured in one pass before parsing: a parser callback would do the same check
// but makes nlohmann's parser slow down with the size of the text. Brackets inside strings do not
// count; text that is not JSON anyway is left for the parser to refuse.
void checkNestingDepth(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > kMaxJsonDepth)
          throw FormatError("invalid JSON: nested deeper than " + std::to_string(kMaxJsonDepth));
        break;
      case ']':
      case '}':
        if (depth > 0)
          --depth;
        break;
      default:
        break;
    }
  }
}

// Builds the value from the parser's events as nlohmann's own builder does (a repeated key keeps
// its first place and takes the last value), except that the keys of a large object are found
// through a hash index: the ordered object looks keys up one by one, so an object of n keys
// would cost n² comparisons.
class JsonBuilder final : public nlohmann::json_sax<Json> {
 public:
  Json take() { return std::move(root_); }

  bool null() override { return add(nullptr); }
  bool boolean(bool value) override { return add(value); }
  bool number_integer(number_integer_t value) override { return add(value); }
  bool number_unsigned(number_unsigned_t value) override { return add(value); }
  bool number_float(number_float_t value, const string_t&) override { return add(value); }
  bool string(string_t& value) override { return add(std::move(value)); }
  bool binary(binary_t& value) override { return add(Json::binary(std::move(value))); }
  bool start_object(std::size_t) override { return open(Json::object()); }
  bool key(string_t& key) override {
    key_ = std::move(key);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& error) override {
    throw FormatError(std::string("invalid JSON: ") + error.what());
  }

 private:
  // Below this many keys a linear search is cheaper than an index.
  static constexpr std::size_t kIndexedFrom = 16;

  struct OpenValue {
    Json* value;
    std::unordered_map<std::string, std::size_t> keyIndex;
  };

  // Where the next value goes. Pointers into a container stay valid: a container grows only while
  // none of its children is open.
  Json* place(Json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    OpenValue& parent = open_.back();
    if (parent.value->is_array()) {
      auto& array = parent.value->get_ref<Json::array_t&>();
      array.push_back(std::move(value));
      return &array.back();
    }
    // The object's own lookups search its keys one by one; its entries are used as the vector
    // they are.
    Json::object_t::Container& entries = parent.value->get_ref<Json::object_t&>();
    if (entries.size() < kIndexedFrom) {
      for (auto& [key, existing] : entries) {
        if (key == key_) {
          existing = std::move(value);
          return &existing;
        }
      }
    } else {
      if (parent.keyIndex.empty()) {
        for (std::size_t i = 0; i < entries.size(); ++i)
          parent.keyIndex.emplace(entries[i].first, i);
      }
      const auto [found, added] = parent.keyIndex.try_emplace(key_, entries.size());
      if (!added) {
        entries[found->second].second = std::move(value);
        return &entries[found->second].second;
      }
    }
    entries.emplace_back(std::move(key_), std::move(value));
    return &entries.back().second;
  }

  bool add(Json value) {
    place(std::move(value));
    return true;
  }
  bool open(Json container) {
    open_.push_back({place(std::move(container)), {}});
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  Json root_;
  std::vector<OpenValue> open_;
  std::string key_;
};

}  // namespace

Json parseJsonText(std::string_view text) {
  checkNestingDepth(text);
  JsonBuilder builder;
  Json::sax_parse(text.begin(), text.end(), &builder);
  return builder.take();
}

}  // namespace zorv
