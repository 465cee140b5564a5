/*
 * Carries a change from an editor to the store and then to the published state. The change goes
 * into latest_ at once; the write follows immediately or through the debouncer, and the state
 * takes the change only after the store accepted it. Opening another document flushes first, then
 * replaces latest_ and the state and tells the opened listeners. The helpers at the end switch one
 * option and lower-case an area.
 */
#include "notes/doc_edit_cubit.h"

#include <exception>
#include <utility>
#include <vector>

#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "documents/json.h"
#include "documents/unicode_text.h"
#include "runtime/errors.h"
#include "runtime/logger.h"
#include "runtime/spawn.h"

namespace zorv {

template <typename T>
DocEditCubit<T>::DocEditCubit(T initial, Store<T>& store, std::function<std::string()> currentArea,
                              Scheduler& scheduler)
    : Cubit<T>(initial),
      store_(store),
      currentArea_(std::move(currentArea)),
      latest_(std::move(initial)),
      debouncer_(kSaveDelay, scheduler),
      openedListeners_(std::make_shared<OpenedListeners>()) {}

template <typename T>
Task<void> DocEditCubit<T>::flush() {
  if (!debouncer_.isPending())
    co_return;
  // Disposed before the write, so the timer does not save the same document a second time.
  debouncer_.dispose();
  // While a save is pending, latest_ is exactly the document it would write.
  co_await save(latest_);
}

template <typename T>
Subscription DocEditCubit<T>::listenOpened(OpenedListener listener) {
  const std::uint64_t id = openedListeners_->nextId++;
  openedListeners_->byId.emplace(id, std::move(listener));
  return Subscription([weak = std::weak_ptr<OpenedListeners>(openedListeners_), id] {
    if (auto listeners = weak.lock())
      listeners->byId.erase(id);
  });
}

template <typename T>
void DocEditCubit<T>::close() {
  if (this->isClosed())
    return;
  if (debouncer_.isPending()) {
    debouncer_.dispose();
    spawn(save(latest_));
  }
  openedListeners_->byId.clear();
  Cubit<T>::close();
}

template <typename T>
void DocEditCubit<T>::update(T doc, bool fast) {
  if (this->isClosed() || doc.id.empty()) {
    logWarning(store_.name() + ": the editor is closed or has no open document; change ignored");
    return;
  }
  // Set before either path, so the next setter builds on this change while its save still waits.
  // With delayed changes at 0 and 100 ms, one write at about 400 ms stores both.
  latest_ = doc;
  if (fast) {
    debouncer_.dispose();
    spawn(save(std::move(doc)));
    return;
  }
  debouncer_.run([this, doc = std::move(doc)] { spawn(save(doc)); });
}

template <typename T>
Task<bool> DocEditCubit<T>::open(std::optional<std::string> id, std::function<T()> makeNew) {
  co_await flush();
  std::optional<T> doc;
  if (!id) {
    T created = makeNew();
    // Uses write() and not save(): latest_ still belongs to the previous document, and a failed
    // write must leave it and the state as they are.
    const bool written = co_await write(created);
    if (!written)
      co_return false;
    doc = std::move(created);
  } else {
    std::string unreadable;
    try {
      doc = co_await store_.get(*id);
    } catch (const TypeError& error) {
      unreadable = error.what();
    }
    if (!unreadable.empty())
      logWarning(store_.name() + ": record " + *id + " cannot be opened: " + unreadable);
  }
  if (!doc || this->isClosed())
    co_return false;
  // Replaced before emit, so a listener that calls a setter already builds on the opened document.
  latest_ = *doc;
  this->emit(*doc);
  publishOpened(*doc);
  co_return true;
}

template <typename T>
Task<bool> DocEditCubit<T>::write(T doc) {
  std::string failure;
  try {
    co_await store_.put(doc.id, doc);
  } catch (const std::exception& error) {
    failure = error.what();
  }
  if (failure.empty())
    co_return true;
  logError(store_.name() + ": saving " + doc.id +
           " failed, the change is kept for the next save: " + failure);
  co_return false;
}

template <typename T>
Task<void> DocEditCubit<T>::save(T doc) {
  const bool written = co_await write(doc);
  // A save that finishes after another document was opened must not bring the old one back.
  if (written && !this->isClosed() && doc.id == latest_.id)
    this->emit(std::move(doc));
}

// Walks a copy of the ids and looks each one up again, because a listener may subscribe or cancel
// during the round. If 1 cancels 2, then 2 is skipped and 3 still hears the document; a listener
// added meanwhile waits for the next opening.
template <typename T>
void DocEditCubit<T>::publishOpened(const T& doc) {
  std::vector<std::uint64_t> ids;
  for (const auto& entry : openedListeners_->byId)
    ids.push_back(entry.first);
  const auto listeners = openedListeners_;
  for (const std::uint64_t id : ids) {
    const auto it = listeners->byId.find(id);
    if (it == listeners->byId.end())
      continue;
    // Copied so that a listener cancelling itself does not destroy the function that is running.
    const OpenedListener listener = it->second;
    listener(doc);
  }
}

// The member definitions live in this source file, so a further document type needs its own line
// here to link.
template class DocEditCubit<DropDoc>;
template class DocEditCubit<FlowDoc>;

DocOptions toggledOption(const DocOptions& options, std::string_view key) {
  Json map = options.toJson();
  const std::string name(key);
  const auto it = map.find(name);
  // Missing, null and non-boolean values all become true; only a stored true becomes false.
  const bool next = it == map.end() || !it->is_boolean() || !it->get<bool>();
  map[name] = next;
  return DocOptions::fromJson(map);
}

std::string lowerCasedArea(std::string_view area) {
  std::string wellFormed;
  wellFormed.reserve(area.size());
  forEachCodePoint(area, [&wellFormed](UChar32 c) { appendUtf8(wellFormed, c); });
  return toLowerUtf8(wellFormed);
}

}  // namespace zorv
