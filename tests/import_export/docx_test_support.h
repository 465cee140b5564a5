#pragma once

#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "documents/drop_doc.h"
#include "documents/json.h"

namespace zorv::testing {

inline std::vector<Json> deltaOps(std::string_view json) {
  return Json::parse(json).get<std::vector<Json>>();
}

inline DropDoc testDrop(std::string title, std::string_view body, DropType type = DropType::text) {
  DropDoc drop;
  drop.title = std::move(title);
  drop.body = deltaOps(body);
  drop.type = type;
  return drop;
}

// An XML part parsed strictly; a part that is no well-formed XML fails the test.
inline void parseXml(pugi::xml_document& document, const std::string& xml) {
  const pugi::xml_parse_result result =
      document.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata);
  EXPECT_TRUE(result) << result.description() << " at " << result.offset;
}

// The concatenated text of a paragraph or cell (tabs as "\t", breaks as "\n").
inline std::string wordText(pugi::xml_node node) {
  std::string text;
  pugi::xpath_node_set nodes = node.select_nodes(".//w:t | .//w:tab | .//w:br");
  nodes.sort();
  for (const pugi::xpath_node& found : nodes) {
    const pugi::xml_node n = found.node();
    const std::string_view name = n.name();
    text += name == "w:t" ? std::string(n.text().get()) : name == "w:tab" ? "\t" : "\n";
  }
  return text;
}

}  // namespace zorv::testing
