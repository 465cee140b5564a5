/*
 * Runs one archive import as a coroutine and turns the resulting messages into a single text for
 * the caller to show.
 */
#include "ui/screens/data/data_import_procedure.h"

#include <utility>

#include "app/translations.h"
#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "runtime/sleep.h"
#include "storage/store_lookup.h"

namespace zorv {

Task<std::optional<std::string>> runArchiveImport(std::optional<std::string> bytes, bool zipped,
                                                  ImportProgress progress) {
  co_await uiDelay();
  if (!bytes)
    co_return std::nullopt;
  // The string is moved out of the optional, which is not read again after this.
  Task<ArchiveImport> importing = importArchive(std::move(*bytes), zipped, getStore<DropDoc>(),
                                                getStore<FlowDoc>(), std::move(progress));
  const ArchiveImport result = co_await std::move(importing);
  co_return messageText(importMessages(result));
}

std::string messageText(const std::vector<DataMessage>& messages) {
  std::string text;
  for (const DataMessage& message : messages) {
    // The separator goes only before a text that follows another, so two messages give "A. B" with
    // no trailing stop.
    if (!text.empty())
      text += ". ";
    text += tr(message.key, message.params);
  }
  return text;
}

}  // namespace zorv
