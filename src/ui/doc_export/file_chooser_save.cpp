/*
 * Lets a coroutine ask for a save path and then write the document there. saveChosen suspends in
 * PickAwaiter until the picker answers, then hands the write to runBlocking and returns the path.
 * The awaiter and the picker's callback share a State, so an answer that comes after the coroutine
 * is gone finds nothing to resume.
 */
#include "ui/doc_export/file_chooser_save.h"

#include <coroutine>
#include <memory>
#include <utility>

#include "app/translations.h"
#include "import_export/data_files.h"
#include "runtime/logger.h"
#include "runtime/run_blocking.h"

namespace zorv {
namespace {

// Awaits the picker's answer, which may come at once (a fake) or when the dialog closes.
class PickAwaiter {
 public:
  PickAwaiter(FilePicker picker, FilePickRequest request)
      : picker_(std::move(picker)), request_(std::move(request)) {}
  PickAwaiter(const PickAwaiter&) = delete;
  PickAwaiter& operator=(const PickAwaiter&) = delete;
  ~PickAwaiter() { state_->waiting = {}; }

  bool await_ready() const noexcept { return false; }
  // Returns false when the answer came during the picker call, and the coroutine goes on at once.
  bool await_suspend(std::coroutine_handle<> waiting) {
    picker_(request_, [state = state_](std::optional<std::string> path) {
      state->answer = std::move(path);
      state->answered = true;
      if (state->waiting)
        state->waiting.resume();
    });
    if (state_->answered)
      return false;
    // Set only after the picker has returned: with the handle in place earlier, an immediate
    // answer would resume the coroutine from inside await_suspend.
    state_->waiting = waiting;
    return true;
  }
  std::optional<std::string> await_resume() { return std::move(state_->answer); }

 private:
  struct State {
    std::optional<std::string> answer;
    bool answered = false;
    std::coroutine_handle<> waiting;
  };
  FilePicker picker_;
  FilePickRequest request_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Built outside the coroutine: g++ 12 miscompiles braced initializers inside one.
FilePickRequest saveRequest(const DocumentFile& file) {
  return {.title = tr("data.saveFileDialog.title"), .save = true, .proposedName = file.fileName()};
}

Task<std::optional<std::string>> saveChosen(FilePicker picker, DocumentFile file) {
  PickAwaiter picking(std::move(picker), saveRequest(file));
  std::optional<std::string> path = co_await picking;
  if (!path)
    co_return std::nullopt;
  // The file name has been read by now, so the payload can be moved out; the path is copied
  // because it is returned too.
  auto write = [path = *path, payload = std::move(file.payload)] {
    return saveFile(path, payload);
  };
  Task<std::optional<std::string>> writing = runBlocking(std::move(write));
  // saveFile answers with an error text, so a value here means failure.
  if (const auto error = co_await std::move(writing)) {
    logWarning("Error writing file: " + *error);
    co_return std::nullopt;
  }
  co_return path;
}

}  // namespace

ExternalSave fileChooserSave(FilePicker picker) {
  // Each save copies the picker, so the function can be called again.
  return [picker = std::move(picker)](DocumentFile file) {
    return saveChosen(picker, std::move(file));
  };
}

}  // namespace zorv
