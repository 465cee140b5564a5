// Runs against a real gnome-keyring on a private session bus (scripts/test-session.sh).
#include "platform/libsecret_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "documents/zorv_id.h"
#include "runtime/main_loop.h"
#include "storage/key_storage.h"

namespace zorv {
namespace {

using namespace std::chrono_literals;

// The random tail gives each call its own set of entries, so tests and repeated runs on one
// keyring do not meet.
std::string testApplicationId() {
  return "app.zorvapp.Test" + ZorvId::randomString(8, 62);
}

TEST(LibsecretStoreTest, KeepsEntriesInTheKeyring) {
  const std::string appId = testApplicationId();
  LibsecretStore store(appId);
  EXPECT_EQ(blockOn(store.read("zorvapp_box_key")), std::nullopt);
  blockOn(store.remove("zorvapp_box_key"));

  blockOn(store.write("zorvapp_box_key", "first"));
  // Replaces the first value. Quotes, a line break and Cyrillic letters must come back unchanged.
  blockOn(store.write("zorvapp_box_key", "ключ \"две\" строки\nвторая"));
  blockOn(store.write("zorvapp_db_secret_drops", "drops"));

  LibsecretStore reopened(appId);
  EXPECT_EQ(blockOn(reopened.read("zorvapp_box_key")), "ключ \"две\" строки\nвторая");
  EXPECT_EQ(blockOn(reopened.read("zorvapp_db_secret_drops")), "drops");
  // Another application identifier is another schema: it sees none of these.
  EXPECT_EQ(blockOn(LibsecretStore(testApplicationId()).read("zorvapp_box_key")), std::nullopt);

  blockOn(reopened.remove("zorvapp_box_key"));
  // Removed through one store and missing in the other: what counts is the keyring, not a copy
  // inside the object.
  EXPECT_EQ(blockOn(store.read("zorvapp_box_key")), std::nullopt);
  EXPECT_EQ(blockOn(store.read("zorvapp_db_secret_drops")), "drops");
  // The entries outlive the store objects, so the test has to remove what it wrote.
  blockOn(store.remove("zorvapp_db_secret_drops"));
}

TEST(LibsecretStoreTest, DbSecretSurvivesANewProcessView) {
  const std::string appId = testApplicationId();
  LibsecretStore store(appId);
  KeyStorage keys(store);
  // The application identifier is new, so no secret exists and this call has to create and save
  // one. The later call must find that one and not make another.
  const std::string secret = blockOn(getDbSecret(keys, "drops"));

  LibsecretStore later(appId);
  KeyStorage laterKeys(later);
  EXPECT_EQ(blockOn(getDbSecret(laterKeys, "drops")), secret);
  EXPECT_EQ(blockOn(later.read(KeyStorage::db("drops"))), secret);
  blockOn(later.remove(KeyStorage::db("drops")));
}

// Without a Secret Service the store must fail at once, or within its timeout, and say how to
// fix it. Each case runs in a fresh process: GLib keeps one session bus connection per process.
struct NoServiceCase {
  const char* name;
  // Runs in the child process, so its changes to the environment do not reach the other tests.
  std::function<void()> prepare;
  // The start of a regular expression that is matched against the child's error output.
  const char* expected;
};

std::filesystem::path freshDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zorv-bus-XXXXXX").string();
  // An abort ends the child by a signal, which the test cannot mistake for the expected exit code
  // 0.
  if (::mkdtemp(pattern.data()) == nullptr)
    std::abort();
  return pattern;
}

// A bus address that accepts connections but never says a word.
void silentBus() {
  const std::string path = (freshDir() / "bus").string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The structure starts zeroed and its last byte is left out of the copy, so the path stays
  // terminated.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  // The descriptor must stay open until the process ends. The kernel completes a connection to a
  // listening socket without an accept, so the client gets through and then waits for an answer; a
  // closed socket would refuse it instead.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 8) != 0) {
    std::abort();
  }
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + path).c_str(), 1);
}

// Reports through the exit code: 0 when the read failed in time, 1 when it succeeded, 2 when it
// failed too late. _Exit skips destructors and exit handlers, so cleaning up a dead connection
// cannot hold up the child or change its code.
void tryWithoutSecretService(const NoServiceCase& c) {
  c.prepare();
  LibsecretStore store(testApplicationId(), 500ms);
  const auto start = std::chrono::steady_clock::now();
  try {
    (void)blockOn(store.read("zorvapp_box_key"));
    std::fprintf(stderr, "the read succeeded\n");
    std::_Exit(1);
  } catch (const SecretStoreError& e) {
    const auto elapsed = std::chrono::steady_clock::now() - start;
    std::fprintf(stderr, "%s\n", e.what());
    // Ten times the 500 ms timeout: room for a slow machine, but still a limit on the wait.
    std::_Exit(elapsed < 5s ? 0 : 2);
  }
}

TEST(LibsecretStoreTest, FailsFastWithAHintWithoutSecretService) {
  // In this style the child starts the test program again and does not continue a copy of the
  // running process, which could already hold a bus connection from the tests above.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<NoServiceCase> cases = {
      {"bus socket missing",
       [] { ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zorv/bus", 1); },
       "Could not connect"},
      {"no session bus at all",
       [] {
         ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
         ::unsetenv("DISPLAY");
         ::setenv("XDG_RUNTIME_DIR", freshDir().c_str(), 1);
       },
       "D-Bus"},
      {"bus never answers", silentBus, "did not answer within 500 ms"},
  };
  for (const NoServiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cause has to come first and the hint on choosing a file store after it.
    const std::string message =
        std::string(c.expected) + ".*--secret-store file:PATH or ZORVAPP_SECRET_STORE=file:PATH";
    EXPECT_EXIT(tryWithoutSecretService(c), ::testing::ExitedWithCode(0), message);
  }
}

}  // namespace
}  // namespace zorv
