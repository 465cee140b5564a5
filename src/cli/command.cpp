/*
 * Walks a tree of Command nodes by the leading arguments and hands the leaf it reaches the
 * arguments that are left. Usage errors travel as CliError from any depth up to dispatch, which
 * turns them into a line on the error stream and an exit code. The helpers at the end check
 * argument counts and input text for the leaves and report bad use the same way.
 */
#include "cli/command.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <istream>
#include <iterator>
#include <optional>
#include <ostream>

#include "app/app_config.h"

namespace zorv::cli {
namespace {

// U8_NEXT moves i past the sequence it reads and makes c negative when that is ill-formed, so the
// loop has no increment of its own. Empty text is valid.
bool isValidUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0)
      return false;
  }
  return true;
}

bool isHelp(const std::string& arg) {
  return arg == "--help" || arg == "-h";
}

void printHelp(const Command& command, const std::string& path, std::ostream& out) {
  out << "Usage: " << path;
  if (!command.children.empty())
    out << " COMMAND";
  if (!command.arguments.empty())
    out << " " << command.arguments;
  out << "\n\n" << command.summary << "\n";
  if (!command.children.empty()) {
    out << "\nCommands:\n";
    for (const Command& child : command.children) {
      std::string name = child.name;
      if (!child.arguments.empty())
        name += " " + child.arguments;
      out << "  " << name;
      // Lines the summaries up: "check-password" has 14 characters and gets 16 spaces. From 30
      // characters on it is one space, since the unsigned 30 - size would wrap around.
      out << std::string(name.size() < 30 ? 30 - name.size() : 1, ' ') << child.summary << "\n";
    }
    out << "\nRun '" << path << " COMMAND --help' for more about a command.\n";
  }
}

int dispatchAt(const Command& command, const std::string& path, Args args, Io& io) {
  if (!args.empty() && isHelp(args.front())) {
    printHelp(command, path, io.out);
    return kExitOk;
  }
  // In a leaf, help wins at any position, even where an option's value is expected, and the
  // command does not run.
  if (command.children.empty()) {
    for (const std::string& arg : args) {
      if (isHelp(arg)) {
        printHelp(command, path, io.out);
        return kExitOk;
      }
    }
    return command.run(args, io);
  }
  // A group cannot run by itself, so its help goes to the error stream with exit code 2.
  if (args.empty()) {
    printHelp(command, path, io.err);
    return kExitUsage;
  }
  for (const Command& child : command.children) {
    if (child.name == args.front()) {
      return dispatchAt(child, path + " " + child.name, args.subspan(1), io);
    }
  }
  throw CliError(kExitUsage, "unknown command '" + args.front() + "'; see '" + path + " --help'");
}

}  // namespace

int dispatch(const Command& root, Args args, Io& io) {
  try {
    return dispatchAt(root, root.name, args, io);
  } catch (const CliError& e) {
    // Exceptions of other types pass through to the caller.
    io.err << e.what() << "\n";
    return e.exitCode();
  }
}

GlobalOptions extractGlobalOptions(std::vector<std::string>& args) {
  GlobalOptions options{.dataDir = defaultDataDir(), .secretStore = defaultSecretStore()};
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string name;
    std::optional<std::string> value;
    for (const std::string option : {"--data-dir", "--secret-store"}) {
      if (arg == option) {
        if (i + 1 == args.size())
          throw CliError(kExitUsage, option + " needs a value");
        name = option;
        // Here arg still refers to the option itself, while i now skips the value, which is taken
        // even if it looks like an option.
        value = args[++i];
      } else if (arg.starts_with(option + "=")) {
        name = option;
        value = arg.substr(option.size() + 1);
      }
    }
    if (!value) {
      rest.push_back(arg);
      continue;
    }
    if (value->empty())
      throw CliError(kExitUsage, name + " needs a value");
    if (name == "--data-dir") {
      options.dataDir = *value;
    } else {
      options.secretStore = *value;
    }
  }
  // Reached only on success, so a throw leaves args as they were. {"key", "--data-dir", "/x",
  // "new"} becomes {"key", "new"}.
  args = std::move(rest);
  return options;
}

void expectArgumentCount(Args args, std::size_t count, const std::string& usage) {
  if (args.size() != count)
    throw CliError(kExitUsage, "usage: " + usage);
}

std::string readUtf8Input(Io& io) {
  std::string text(std::istreambuf_iterator<char>(io.in), {});
  if (!isValidUtf8(text))
    throw CliError(kExitUsage, "standard input is not valid UTF-8");
  return text;
}

}  // namespace zorv::cli
