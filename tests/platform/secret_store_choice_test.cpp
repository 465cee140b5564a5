/*
 * Checks that the text of the setting decides which kind of secret store is made, and that other
 * texts are refused.
 */
#include "platform/secret_store_choice.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/file_secret_store.h"
#include "platform/libsecret_store.h"

namespace zorv {
namespace {

TEST(SecretStoreChoiceTest, NamesPickTheStore) {
  EXPECT_NE(dynamic_cast<LibsecretStore*>(makeSecretStore("keyring", "app.test").get()), nullptr);

  // Just the first colon separates; the path may contain more, and spaces.
  const auto store = makeSecretStore("file:/tmp/dir:with colon/s.json", "app.test");
  const auto* file = dynamic_cast<FileSecretStore*>(store.get());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->path(), "/tmp/dir:with colon/s.json");

  // Names must match exactly, and "file:" needs a path.
  for (const char* choice : {"", "file:", "file", "Keyring", "keyring ", "kwallet", "memory"}) {
    SCOPED_TRACE(choice);
    EXPECT_THROW(makeSecretStore(choice, "app.test"), std::invalid_argument);
  }
}

}  // namespace
}  // namespace zorv
