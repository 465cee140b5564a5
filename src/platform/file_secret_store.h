#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "documents/json.h"
#include "storage/secret_store.h"

namespace zorv {

// Secrets in one file for headless use: a JSON object mapping each key to its text value, mode
// 0600, replaced atomically on every change. A missing file is an empty store.
class FileSecretStore final : public SecretStore {
 public:
  explicit FileSecretStore(std::filesystem::path path) : path_(std::move(path)) {}

  Task<std::optional<std::string>> read(std::string key) override;
  Task<void> write(std::string key, std::string value) override;
  Task<void> remove(std::string key) override;

  const std::filesystem::path& path() const { return path_; }

 private:
  Json load() const;
  void save(const Json& entries) const;

  std::filesystem::path path_;
};

}  // namespace zorv
