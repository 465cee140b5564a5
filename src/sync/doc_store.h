#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "documents/doc_enums.h"
#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "documents/json.h"
#include "runtime/task.h"
#include "storage/store.h"

namespace zorv {

// The store of drops or of flows, seen through what sync needs of either.
class DocStore {
 public:
  explicit DocStore(Store<DropDoc>& drops) : store_(&drops) {}
  explicit DocStore(Store<FlowDoc>& flows) : store_(&flows) {}

  DocType type() const;
  Task<std::optional<Json>> getJson(std::string id) const;
  // Writes the record only when it reads as a record of the store's type (TypeError otherwise).
  Task<void> putJson(std::string id, Json record);
  Task<void> remove(std::string id);
  Task<std::vector<std::string>> allIds() const;
  // Every record's id and "updatedAt" text (empty when it has none), read from the index
  // without parsing the records.
  std::vector<std::pair<std::string, std::string>> updatedAtById() const;
  // Whether a record is there and not in the trash.
  bool isLive(const std::string& id) const;
  std::size_t liveCount() const;

 private:
  std::variant<Store<DropDoc>*, Store<FlowDoc>*> store_;
};

}  // namespace zorv
