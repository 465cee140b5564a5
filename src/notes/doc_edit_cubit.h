#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "documents/doc_options.h"
#include "runtime/cubit.h"
#include "runtime/debouncer.h"
#include "runtime/scheduler.h"
#include "runtime/subscription.h"
#include "runtime/task.h"
#include "storage/store.h"

namespace zorv {

// The save path shared by the drop and flow editors. The published state is the last document
// written; `latest()` is the newest one, including a save that still waits in the debouncer.
// Setters build on `latest()`, so two changes within one debounce window never overwrite each
// other. An immediate save supersedes a pending delayed one: its document already carries the
// delayed change, so one write stores both.
template <typename T>
class DocEditCubit : public Cubit<T> {
 public:
  using OpenedListener = std::function<void(const T&)>;

  static constexpr std::chrono::milliseconds kSaveDelay{300};

  // The newest document: published, or waiting for its delayed save.
  const T& latest() const { return latest_; }
  bool hasPendingSave() const { return debouncer_.isPending(); }
  // Writes a pending delayed save now.
  Task<void> flush();
  // Hears every document that `open` opened, also when it equals the current state (which a
  // Cubit does not publish again). Forms take over their document from here.
  [[nodiscard]] Subscription listenOpened(OpenedListener listener);
  // A pending delayed save is written first, so closing the app keeps the last keystrokes.
  void close() override;

 protected:
  DocEditCubit(T initial, Store<T>& store, std::function<std::string()> currentArea,
               Scheduler& scheduler);

  std::string currentArea() const { return currentArea_ ? currentArea_() : std::string(); }
  // fast: write now, publish after the write. Otherwise both happen after kSaveDelay of quiet.
  void update(T doc, bool fast);
  // Flushes, then opens the stored document `id`; without id stores `makeNew()` first and opens
  // it. False, with the state unchanged, for an unknown id, an unreadable record or a failed
  // write.
  Task<bool> open(std::optional<std::string> id, std::function<T()> makeNew);

 private:
  struct OpenedListeners {
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, OpenedListener> byId;
  };

  // False when the store refused the write; the failure is logged and `latest_` keeps the change
  // for the next save.
  Task<bool> write(T doc);
  Task<void> save(T doc);
  void publishOpened(const T& doc);

  Store<T>& store_;
  std::function<std::string()> currentArea_;
  T latest_;
  Debouncer debouncer_;
  std::shared_ptr<OpenedListeners> openedListeners_;
};

// The options with `key` switched: true when missing or null, else negated. Keys the options do
// not know change nothing.
DocOptions toggledOption(const DocOptions& options, std::string_view key);

// Lower-cased; ill-formed UTF-8 is replaced rather than trusted.
std::string lowerCasedArea(std::string_view area);

}  // namespace zorv
