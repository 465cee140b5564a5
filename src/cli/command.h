#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorv::cli {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Options that apply to every command.
struct GlobalOptions {
  std::filesystem::path dataDir{};
  std::string secretStore{};
};

// Where a command reads and writes (the real streams in zorvctl), and the global options.
struct Io {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  GlobalOptions options{};
};

// Ends a command with a message on standard error and the given exit code.
class CliError : public std::runtime_error {
 public:
  CliError(int exitCode, const std::string& message)
      : std::runtime_error(message), exitCode_(exitCode) {}
  int exitCode() const { return exitCode_; }

 private:
  int exitCode_;
};

using Args = std::span<const std::string>;

// A node of the command tree: either it has sub-commands or it runs.
struct Command {
  // Every member has an initializer so that designated initializers may leave any out.
  std::string name{};
  std::string arguments{};  // shown in the usage line, e.g. "TEXT"
  std::string summary{};
  std::function<int(Args, Io&)> run{};
  std::vector<Command> children{};
};

// Runs the command that the arguments name; "--help" or "-h" on any level prints that level's
// help. Gives the exit code.
int dispatch(const Command& root, Args args, Io& io);

// Takes "--data-dir DIR" and "--secret-store SPEC" (also "--name=value") out of the arguments;
// what is not given comes from the environment or the defaults.
GlobalOptions extractGlobalOptions(std::vector<std::string>& args);

// Throws a usage error unless exactly `count` arguments were given.
void expectArgumentCount(Args args, std::size_t count, const std::string& usage);

// All of standard input; throws a bad-input error unless it is valid UTF-8.
std::string readUtf8Input(Io& io);

}  // namespace zorv::cli
