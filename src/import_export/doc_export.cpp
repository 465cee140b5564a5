/*
 * Turns one stored drop or one flow into a document file and saves it, either in the documents
 * folder or through a callback the caller supplies. The build functions read the store on the loop
 * and hand a self-contained lambda to runBlocking, which parses, renders and packs the bytes. The
 * export functions pass such a build task to saveBuild, which awaits it and turns the outcome into
 * one optional string. That string is a saved path or a fixed message; an empty optional means
 * that the build threw or nothing was saved.
 */
#include "import_export/doc_export.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "import_export/app_downloads_dir.h"
#include "import_export/archive_export.h"
#include "import_export/data_files.h"
#include "import_export/document_file_name.h"
#include "import_export/document_render.h"
#include "import_export/docx_build.h"
#include "notes/flow_order.h"
#include "runtime/logger.h"
#include "runtime/run_blocking.h"
#include "runtime/scheduler.h"

namespace zorv {
namespace {

// Posts at most this many progress reports for one flow, so a long flow does not flood the loop.
constexpr std::size_t kProgressReports = 50;

DocumentFile documentFile(const std::string& title, std::string_view fallback, AppMimeTypes kind,
                          std::string bytes) {
  // The fallback stands in when the title yields no usable name. filePayload reads baseName, so
  // the move into the result has to come after that call.
  std::string baseName = documentBaseName(title, fallback);
  std::string payload = filePayload(std::move(bytes), baseName, kind);
  return {.baseName = std::move(baseName), .kind = kind, .payload = std::move(payload)};
}

// Built outside the coroutines: g++ 12 miscompiles braced initializers inside one.
DocumentBuild messageOnly(const char* message) {
  return {.file = std::nullopt, .message = message};
}
DocumentBuild withFile(DocumentFile file) {
  return {.file = std::move(file), .message = {}};
}

// Reports progress on the loop from a worker thread; only counts cross threads.
class LoopProgress {
 public:
  // Must be constructed on the loop thread, because currentScheduler() is read here and later used
  // from the worker. The step is total / 50 but at least 1: 1000 drops give step 20, while 30
  // drops give 0, raised to 1 so that the modulo in report() never divides by zero.
  LoopProgress(ExportProgress progress, std::size_t total)
      : progress_(std::move(progress)),
        scheduler_(&currentScheduler()),
        total_(total),
        step_(std::max<std::size_t>(1, total / kProgressReports)) {}

  void report(std::size_t done) const {
    // The second test lets the final count through even when it is no multiple of the step: with
    // 105 drops the step is 2, and 105 is still posted.
    if (!progress_ || (done % step_ != 0 && done != total_))
      return;
    // The posted lambda holds its own copies rather than this, so it may run after the reporter is
    // gone.
    scheduler_->post([progress = progress_, done, total = total_] { progress(done, total); });
  }

 private:
  ExportProgress progress_;
  Scheduler* scheduler_;
  std::size_t total_;
  std::size_t step_;
};

// Collects shared handles to the stored texts without parsing them, which keeps the work on the
// loop short. A key whose record cannot be viewed is skipped, so the result can be shorter than
// the key list.
std::vector<std::shared_ptr<const std::string>> flowDropTexts(const Store<DropDoc>& drops,
                                                              const std::string& flowId) {
  const Database& database = drops.database();
  std::vector<std::shared_ptr<const std::string>> texts;
  for (const std::string& key : database.findKeys(drops.name(), getFlowDropsDbFilter(flowId))) {
    if (const auto view = database.view(drops.name(), key))
      texts.push_back(view->sharedText());
  }
  return texts;
}

// Holds target by reference across its awaits, so the caller must keep it alive until the task
// ends; saveBuild does so by awaiting it with target in its own frame.
Task<std::optional<std::string>> saveDocument(DocumentFile file, const DocExportTarget& target) {
  if (target.internal) {
    Task<std::optional<std::filesystem::path>> saving = saveDocumentFile(std::move(file));
    const auto path = co_await std::move(saving);
    co_return path ? std::optional(path->string()) : std::nullopt;
  }
  // Without a callback the result is the same empty optional as a cancelled save.
  if (!target.saveExternal)
    co_return std::nullopt;
  Task<std::optional<std::string>> saving = target.saveExternal(std::move(file));
  co_return co_await std::move(saving);
}

Task<std::optional<std::string>> saveBuild(Task<DocumentBuild> building, DocExportTarget target) {
  // Stays empty only if the build threw something that was logged, which tells that case apart
  // from a build that carries a message.
  std::optional<DocumentBuild> build;
  try {
    DocumentBuild built = co_await std::move(building);
    build = std::move(built);
  } catch (const DocxParseError& error) {
    // Its text is the message for a document with nothing to write.
    build = messageOnly(error.what());
  } catch (const std::exception& error) {
    // A stored drop that does not read (no order key, a damaged record) fails this export only.
    logWarning(std::string("Document export failed: ") + error.what());
  }
  if (!build)
    co_return std::nullopt;
  if (!build->file)
    co_return build->message;
  Task<std::optional<std::string>> saving = saveDocument(std::move(*build->file), target);
  co_return co_await std::move(saving);
}

}  // namespace

std::string DocumentFile::fileName() const {
  return baseName + "." + std::string(extension(kind));
}

Task<DocumentBuild> buildDropDocument(const Store<DropDoc>& drops, std::string id,
                                      AppMimeTypes kind) {
  Task<std::optional<DropDoc>> loading = drops.get(std::move(id));
  std::optional<DropDoc> drop = co_await std::move(loading);
  // The id is checked before the format, so a request with both wrong reports the id.
  if (!drop)
    co_return messageOnly(kWrongDropId);
  if (!isDocumentKind(kind))
    co_return messageOnly(kWrongFormat);
  auto render = [drop = std::move(*drop), kind] {
    return documentFile(drop.title, "drop", kind, renderDropDocument(drop, kind));
  };
  Task<DocumentFile> rendering = runBlocking(std::move(render));
  DocumentFile file = co_await std::move(rendering);
  co_return withFile(std::move(file));
}

Task<DocumentBuild> buildFlowDocument(const Store<FlowDoc>& flows, const Store<DropDoc>& drops,
                                      std::string id, AppMimeTypes kind, bool showTitles,
                                      ExportProgress progress) {
  // The id is copied here because flowDropTexts needs it again below.
  Task<std::optional<FlowDoc>> loading = flows.get(id);
  std::optional<FlowDoc> flow = co_await std::move(loading);
  if (!flow)
    co_return messageOnly(kWrongFlowId);
  if (!isDocumentKind(kind))
    co_return messageOnly(kWrongFormat);
  auto texts = flowDropTexts(drops, id);
  // Takes the count before texts is moved into the lambda.
  LoopProgress reporter(std::move(progress), texts.size());
  auto render = [flow = std::move(*flow), texts = std::move(texts), kind, showTitles, reporter] {
    std::vector<DropDoc> list;
    list.reserve(texts.size());
    for (const auto& text : texts) {
      // An exception here leaves the lambda and ends the whole build; no partial flow is rendered.
      list.push_back(DropDoc::fromJson(Json::parse(*text)));
      reporter.report(list.size());
    }
    // Sorting waits until every drop is parsed, since the texts arrive in the order findKeys gave,
    // not the flow's.
    sortByFlowOrder(list, flow.id);
    return documentFile(flow.title, "flow", kind, renderFlowDocument(flow, list, kind, showTitles));
  };
  Task<DocumentFile> rendering = runBlocking(std::move(render));
  DocumentFile file = co_await std::move(rendering);
  co_return withFile(std::move(file));
}

Task<std::optional<std::filesystem::path>> saveDocumentFile(DocumentFile file) {
  const auto folder = getDownloadsDir(AppDownloadsDir::documents);
  // The path is empty both when there is no folder and when pathInFolder gives none for this name;
  // either way nothing is written.
  const auto path = folder ? pathInFolder(*folder, file.fileName()) : std::nullopt;
  if (!path) {
    logWarning("Error writing file: no access to the documents folder");
    co_return std::nullopt;
  }
  // Copies the path, which is still needed for the return value, but moves the payload, which is
  // not.
  auto write = [path = *path, payload = std::move(file.payload)] {
    return saveFile(path, payload);
  };
  Task<std::optional<std::string>> writing = runBlocking(std::move(write));
  // saveFile returns the error text, so a value here means failure and an empty optional means
  // success.
  if (const auto error = co_await std::move(writing)) {
    logWarning("Error writing file: " + *error);
    co_return std::nullopt;
  }
  co_return *path;
}

Task<std::optional<std::string>> exportDropDocument(const Store<DropDoc>& drops, std::string id,
                                                    AppMimeTypes kind, DocExportTarget target) {
  Task<std::optional<std::string>> exporting =
      saveBuild(buildDropDocument(drops, std::move(id), kind), std::move(target));
  co_return co_await std::move(exporting);
}

Task<std::optional<std::string>> exportFlowDocument(const Store<FlowDoc>& flows,
                                                    const Store<DropDoc>& drops, std::string id,
                                                    AppMimeTypes kind, bool showTitles,
                                                    DocExportTarget target) {
  // Copied out first because the call below also moves target, and the order in which function
  // arguments are evaluated is not fixed.
  ExportProgress progress = target.progress;
  Task<std::optional<std::string>> exporting = saveBuild(
      buildFlowDocument(flows, drops, std::move(id), kind, showTitles, std::move(progress)),
      std::move(target));
  co_return co_await std::move(exporting);
}

}  // namespace zorv
