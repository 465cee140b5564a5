#pragma once

#include <optional>
#include <string>

#include "documents/db_doc.h"
#include "documents/doc_options.h"
#include "documents/json.h"
#include "documents/text_set.h"

namespace zorv {

// The fields that drops and flows share.
struct Doc : DBDoc {
  std::string title;
  std::string area;
  TextSet tags;  // normalised tags, in insertion order
  DocOptions options;
  std::optional<std::string> occurredOn;  // "yyyy-MM-dd"
  std::optional<std::string> label;

  // The shared inputs of copyWith. Every field has an initializer so that designated
  // initializers may leave any of them out without a warning.
  struct Changes {
    std::optional<std::string> area{};
    std::optional<std::string> deletedAt{};   // "" takes the document out of the trash
    std::optional<std::string> occurredOn{};  // "" clears the date
    std::optional<DocOptions> options{};
    std::optional<TextSet> tags{};
    std::optional<std::string> title{};
  };

  // The shared keys, in the order both record kinds write them: "id", "area", "title",
  // "createdAt", "updatedAt", "deletedAt", "tags", "options", "occurredOn", "label".
  Json toJson() const;
  // Reads the shared fields tolerantly; a wrong kind of value throws TypeError.
  static Doc fromJson(const Json& json);
  // A copy with the given inputs taken and updatedAt stamped with the current time; id,
  // createdAt and label are always kept.
  Doc copyWith(const Changes& changes) const;
  // The shared inputs of a record kind's own Changes, which holds them and its own.
  template <typename KindChanges>
  static Changes sharedChanges(const KindChanges& changes) {
    return {.area = changes.area,
            .deletedAt = changes.deletedAt,
            .occurredOn = changes.occurredOn,
            .options = changes.options,
            .tags = changes.tags,
            .title = changes.title};
  }

  bool operator==(const Doc&) const = default;
};

}  // namespace zorv
