/*
 * Turns a field selection, dotted or parenthesised, into one flat set of dotted paths, then walks
 * the JSON and copies what those paths name.
 */
#include "fake_disk/json_fields_filter.h"

#include <set>
#include <string_view>
#include <vector>

namespace zorv::fakes {
namespace {

// Splits at the commas outside parentheses.
std::vector<std::string> topLevel(std::string_view text) {
  std::vector<std::string> parts;
  int depth = 0;
  std::string current;
  for (char c : text) {
    if (c == '(')
      ++depth;
    if (c == ')')
      --depth;
    if (c == ',' && depth == 0) {
      parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty())
    parts.push_back(current);
  return parts;
}

// Expands parentheses recursively into dotted paths added to `paths`: "files(id,name)" becomes
// "files.id" and "files.name".
void addPaths(std::string_view fields, const std::string& prefix, std::set<std::string>& paths) {
  for (const std::string& part : topLevel(fields)) {
    const auto open = part.find('(');
    if (open != std::string::npos && part.back() == ')') {
      const std::string head = prefix + part.substr(0, open);
      addPaths(std::string_view(part).substr(open + 1, part.size() - open - 2), head + ".", paths);
    } else {
      paths.insert(prefix + part);
    }
  }
}

// A key listed in full is copied with everything below it. Otherwise the paths under it lose their
// first step and apply to its value, so "a.b" becomes "b" inside "a"; a key without either is
// dropped. Arrays use up no step, and a scalar reached with steps left is kept as it is.
Json keep(const Json& json, const std::set<std::string>& paths) {
  if (json.is_array()) {
    Json result = Json::array();
    for (const Json& element : json)
      result.push_back(keep(element, paths));
    return result;
  }
  if (!json.is_object())
    return json;
  Json result = Json::object();
  for (const auto& [key, value] : json.items()) {
    if (paths.contains(key)) {
      result[key] = value;
      continue;
    }
    std::set<std::string> inner;
    for (const std::string& path : paths) {
      if (path.starts_with(key + "."))
        inner.insert(path.substr(key.size() + 1));
    }
    if (!inner.empty())
      result[key] = keep(value, inner);
  }
  return result;
}

}  // namespace

Json filterJsonFields(const Json& json, const std::string& fields) {
  std::set<std::string> paths;
  addPaths(fields, "", paths);
  return keep(json, paths);
}

}  // namespace zorv::fakes
