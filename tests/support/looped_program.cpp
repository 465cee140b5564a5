/*
 * Starts a child process with its standard streams tied to temporary files, then alternates
 * between checking on the child and turning the GLib context until it ends. Files take the place
 * of pipes, so a child with much output can't stall on a full pipe. The output is read back once
 * the child has been reaped.
 */
#include "looped_program.h"

#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

extern char** environ;

namespace zorv::testing {
namespace {

// A temporary file for one of the child's standard streams, removed at the end.
class StreamFile {
 public:
  // mkstemp creates the file and fills in the name; the descriptor is closed at once because the
  // child opens the file by path.
  StreamFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zorv-child-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd >= 0)
      ::close(fd);
    path_ = pattern;
  }
  ~StreamFile() { ::unlink(path_.c_str()); }
  StreamFile(const StreamFile&) = delete;
  StreamFile& operator=(const StreamFile&) = delete;

  const std::string& path() const { return path_; }
  std::string read() const {
    std::ifstream in(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void write(const std::string& text) const { std::ofstream(path_, std::ios::binary) << text; }

 private:
  std::string path_;
};

// Going through a map gives each name one entry, so a value from program.env replaces the
// inherited one instead of standing beside it.
std::vector<std::string> childEnvironment(const LoopedProgram& program) {
  std::map<std::string, std::string> values;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::size_t equals = text.find('=');
    if (equals != std::string::npos)
      values[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : program.env)
    values[name] = value;
  std::vector<std::string> lines;
  for (const auto& [name, value] : values)
    lines.push_back(name + "=" + value);
  return lines;
}

// Builds the null-terminated array posix_spawn expects. The pointers lead into `texts`, which must
// outlive them unchanged.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& text : texts)
    result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// The program's own resident-memory high-water mark so far; 0 once it has ended. (The kernel's
// rusage figure of a spawned child starts from this process's own peak.)
long highWaterKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // atol skips the blanks after the six-character label and stops at the unit: "VmHWM:   5120
    // kB" gives 5120.
    if (line.starts_with("VmHWM:"))
      return std::atol(line.c_str() + 6);
  }
  return 0;
}

}  // namespace

LoopedProgramResult runLooped(const LoopedProgram& program, std::chrono::milliseconds timeout) {
  LoopedProgramResult result;
  if (program.argv.empty())
    return result;
  const StreamFile in, out, err;
  in.write(program.input);

  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, in.path().c_str(), O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.path().c_str(),
                                     O_WRONLY | O_TRUNC, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.path().c_str(),
                                     O_WRONLY | O_TRUNC, 0);
  std::vector<std::string> args = program.argv;
  std::vector<std::string> env = childEnvironment(program);
  pid_t pid = 0;
  // The arrays from pointers() are temporaries that last until this call is over, while the
  // strings they point to are the locals above.
  const int spawned = ::posix_spawn(&pid, args[0].c_str(), &actions, nullptr, pointers(args).data(),
                                    pointers(env).data());
  ::posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
    return result;

  GMainContext* context = g_main_context_ref_thread_default();
  // The loop sleeps until a fake has work, or this tick comes to look at the child.
  GSource* tick = g_timeout_source_new(10);
  g_source_set_callback(
      tick, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr, nullptr);
  g_source_attach(tick, context);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  bool killed = false;
  auto nextLook = std::chrono::steady_clock::now();
  // Zero means the child is still running. Any other answer ends the loop, and for an ended child
  // the call has also reaped it.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    const auto now = std::chrono::steady_clock::now();
    // The kill is sent once; the loop then goes on until waitpid collects the child.
    if (!killed && now > deadline) {
      ::kill(pid, SIGKILL);
      killed = true;
    }
    if (now >= nextLook) {
      // The maximum keeps the last good reading, since a child that has just ended reads as 0.
      result.peakRssKiB = std::max(result.peakRssKiB, highWaterKiB(pid));
      nextLook = now + std::chrono::milliseconds(20);
    }
    // Blocks until a source is ready. The 10 ms tick bounds that wait, so an exit or the deadline
    // is noticed even when no request arrives.
    g_main_context_iteration(context, TRUE);
  }
  g_source_destroy(tick);
  g_source_unref(tick);
  g_main_context_unref(context);
  result.out = out.read();
  result.err = err.read();
  // A child ended by a signal of its own keeps -1 too, as does one killed here; their output so
  // far is still returned.
  if (!killed && WIFEXITED(status))
    result.exitCode = WEXITSTATUS(status);
  return result;
}

}  // namespace zorv::testing
