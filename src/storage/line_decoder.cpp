#include "storage/line_decoder.h"

#include <algorithm>
#include <memory>

#include "documents/json.h"

namespace zorv {
namespace {

void appendQuoted(std::string& out, std::string_view text) {
  // Plain ASCII, as ids and store names are, needs no escaping; anything else goes through the
  // JSON library, which also refuses a text that is not UTF-8.
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
    return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
  });
  if (plain) {
    out.push_back('"');
    out.append(text);
    out.push_back('"');
  } else {
    out.append(Json(std::string(text)).dump());
  }
}

}  // namespace

void appendLineHead(std::string& out, std::string_view store, std::string_view key) {
  out.append(R"({"store":)");
  appendQuoted(out, store);
  out.append(R"(,"key":)");
  appendQuoted(out, key);
}

DecodedLine LineDecoder::decode(std::string_view line) {
  DecodedLine result;
  codec_.decodeInto(line, text_);
  text_.reserve(text_.size() + simdjson::SIMDJSON_PADDING);
  simdjson::dom::element element;
  simdjson::dom::object entry;
  std::string_view store;
  std::string_view key;
  if (parser_.parse(text_).get(element) || element.get_object().get(entry) ||
      entry["store"].get_string().get(store) || entry["key"].get_string().get(key)) {
    result.damaged = true;
    return result;
  }
  result.store = store;
  result.key = key;
  simdjson::dom::element value;
  if (entry["value"].get(value)) {
    bool deleted = false;
    result.damaged = entry["deleted"].get_bool().get(deleted) || !deleted;
    return result;
  }
  // The value's text as written when the line has the layout this engine writes; otherwise the
  // value serialised compactly.
  head_.clear();
  appendLineHead(head_, store, key);
  head_.append(R"(,"value":)");
  const std::string_view text = text_;
  StoredRecord& record = result.record.emplace();
  if (entry.size() == 3 && text.starts_with(head_) && text.back() == '}') {
    record.text = std::make_shared<const std::string>(
        text.substr(head_.size(), text.size() - head_.size() - 1));
  } else {
    record.text = std::make_shared<const std::string>(simdjson::minify(value));
  }
  record.fields = index_.fields(value);
  return result;
}

}  // namespace zorv
