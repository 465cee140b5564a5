#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "documents/flow_doc.h"

namespace zorv {

// Typed reads of a flow's book metadata. A field that is absent, or whose stored text does not
// decode as its kind, reads as none.
class FlowBodyMap {
 public:
  explicit FlowBodyMap(FlowBody body) : body_(std::move(body)) {}

  std::optional<std::string> title() const { return text("title"); }
  std::optional<std::vector<std::string>> authors() const;
  std::optional<std::string> language() const { return text("language"); }
  std::optional<std::string> description() const { return text("description"); }
  std::optional<std::string> identifier() const { return text("identifier"); }
  // True exactly when the stored text is "true".
  bool navigationInSpine() const;
  std::optional<std::string> navigationTitle() const { return text("navigationTitle"); }
  std::optional<std::string> cssContent() const { return text("cssContent"); }
  std::optional<std::string> coverImage() const { return text("coverImage"); }

 private:
  // The stored text of a field, or none when absent.
  std::optional<std::string> stored(std::string_view name) const;
  // A field stored as the JSON text of a string, decoded.
  std::optional<std::string> text(std::string_view name) const;

  FlowBody body_;
};

}  // namespace zorv
