// bench_corpus DATA_DIR [--all-areas]: writes the benchmark corpus into a new data folder, with
// the secrets in the store the app would use (ZORVAPP_SECRET_STORE), so that zorvapp and zorvctl
// open it. --all-areas saves the list filter that shows every area.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/app_config.h"
#include "corpus.h"
#include "platform/secret_store_choice.h"
#include "runtime/main_loop.h"
#include "storage/key_storage.h"

namespace {

constexpr int kExitUsage = 2;

int usage() {
  std::fprintf(stderr, "usage: bench_corpus DATA_DIR [--all-areas]\n");
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3)
    return usage();
  const bool allAreas = argc == 3;
  if (allAreas && std::string(argv[2]) != "--all-areas")
    return usage();
  const std::filesystem::path dataDir = argv[1];
  std::error_code error;
  if (!std::filesystem::is_empty(dataDir, error) && !error) {
    // Adding to a store would measure something else than the corpus.
    std::fprintf(stderr, "bench_corpus: %s is not empty\n", dataDir.c_str());
    return kExitUsage;
  }
  std::unique_ptr<zorv::SecretStore> secrets;
  try {
    secrets = zorv::makeSecretStore(zorv::defaultSecretStore(), zorv::applicationId());
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "bench_corpus: %s\n", e.what());
    return kExitUsage;
  }
  zorv::KeyStorage keys(*secrets);
  zorv::bench::CorpusSummary summary;
  try {
    summary = zorv::blockOn(zorv::bench::writeCorpus(dataDir, keys));
    zorv::bench::saveListFilter(dataDir, allAreas);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_corpus: %s\n", e.what());
    return 1;
  }
  std::printf("%d drops, %d in the trash, %d lists, %.1f MB of JSON\n", summary.drops,
              summary.trashed, summary.lists, static_cast<double>(summary.jsonBytes) / 1e6);
  return 0;
}
