/*
 * Implements the account commands of the command line: signing in, linking, listing, choosing and
 * removing accounts, and managing their secret keys. A command first checks its arguments and
 * reads the secrets or files it needs, and then withAccounts opens the accounts store and the keys
 * box for the length of one operation. Results go to the output stream, while failures are thrown
 * as CliError with an exit code. The accounts live in the store but the current one is a saved
 * copy in the keys box, so a command that changes or removes an account must keep the two in step.
 */
#include "cli/account_commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/key_access.h"
#include "cli/secret_input.h"
#include "cli/transfer_result.h"
#include "crypto/account_key.h"
#include "crypto/key_transfer.h"
#include "crypto/secret_key.h"
#include "documents/base64.h"
#include "documents/doc_enums.h"
#include "documents/json_text.h"
#include "runtime/errors.h"
#include "runtime/main_loop.h"
#include "storage/local_database.h"
#include "sync/account_info.h"
#include "sync/auth_current_cubit.h"
#include "sync/auth_list_cubit.h"
#include "sync/http_message.h"
#include "sync/oauth_error.h"
#include "sync/oauth_login.h"

namespace zorv::cli {
namespace {

// Positional arguments and "--name value" options (or "--name" flags) in any order.
struct Parsed {
  // In the order typed, with the options taken out.
  std::vector<std::string> positional;
  // Keyed by the name with its leading "--". A flag is stored with an empty text, so test for its
  // presence and not for its value.
  std::map<std::string, std::string> options;

  std::optional<std::string> get(const std::string& name) const {
    const auto it = options.find(name);
    return it == options.end() ? std::nullopt : std::optional(it->second);
  }
};

// Sorts the arguments into positional ones and options: "yandex --token-env T" gives the
// positional "yandex" and the option "--token-env" with value "T". The number of positional
// arguments must match exactly, but a missing option is not noticed here, so commands check for
// the ones they require. When an option is repeated, the last value wins.
Parsed parseArgs(Args args, std::size_t positional, const std::vector<std::string>& withValue,
                 const std::vector<std::string>& flags, const std::string& usage) {
  Parsed parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!arg.starts_with("--")) {
      parsed.positional.push_back(arg);
    } else if (std::find(flags.begin(), flags.end(), arg) != flags.end()) {
      parsed.options[arg] = "";
    } else if (std::find(withValue.begin(), withValue.end(), arg) != withValue.end() &&
               i + 1 < args.size()) {
      // The next argument is taken as the value whatever it looks like, even if it starts with
      // "--". An option standing last has no value and falls through to the error below.
      parsed.options[arg] = args[++i];
    } else {
      // Not quoted: a secret typed here by mistake must not be echoed.
      throw CliError(kExitUsage, "unexpected option; usage: " + usage);
    }
  }
  if (parsed.positional.size() != positional)
    throw CliError(kExitUsage, "usage: " + usage);
  return parsed;
}

// Both the check for the file and the opening of the store use this name, so they cannot drift
// apart.
std::string authsStoreName() {
  return getStoreName(DocInnerType::auth);
}

// Looks at the file name alone and opens nothing, so it needs neither the key storage nor the
// database.
bool hasAccountsFile(const Io& io) {
  return std::filesystem::exists(databaseFolder(io.options.dataDir) /
                                 databaseFileName(authsStoreName()));
}

// The id of the current account as the keys box holds it; none when no account is current or
// the saved value does not read.
std::optional<std::string> currentAccountId(const SettingsBox& box) {
  const std::optional<std::string> saved = box.get(AuthCurrentCubit::kKey);
  if (!saved)
    return std::nullopt;
  try {
    // The saved value is the JSON of an account, of which just the id is wanted. Text that does
    // not parse, is no object or has no text id counts as no current account.
    const Json json = parseJsonText(*saved);
    if (json.is_object() && json.contains("id") && json["id"].is_string())
      return json["id"].get<std::string>();
  } catch (const FormatError&) {
    // Not quoted: the saved text holds tokens.
  }
  return std::nullopt;
}

// The accounts store and the keys box of the data folder, open for one command. While the app
// holds them, opening fails with "in use" (exit 1).
struct Accounts {
  std::unique_ptr<Store<AuthDoc>> store;
  std::unique_ptr<SettingsBox> keysBox;
  // Works on the store above. Members are destroyed in reverse order, so being declared last it
  // goes before the store does.
  std::unique_ptr<AuthListCubit> list;

  // Turns an unknown id into an error, so that the commands can work with a real account from here
  // on.
  AuthDoc require(const std::string& id) {
    std::optional<AuthDoc> auth = blockOn(list->getToken(id));
    if (!auth)
      throw CliError(kExitFailed, "no account '" + id + "'");
    return std::move(*auth);
  }
  // With no current account the optional is empty and compares unequal to any id.
  bool isCurrent(const std::string& id) const { return currentAccountId(*keysBox) == id; }
  // Writes the changed account; the current account is set again so that its cipher follows
  // the key (an account left without a key stops being current).
  void write(const AuthDoc& auth) {
    // The account as returned by the update is what becomes current, so the keys box matches what
    // was stored and not what was asked for.
    const AuthDoc written = blockOn(list->updateToken(auth));
    if (isCurrent(written.id))
      AuthCurrentCubit(*keysBox).set(written);
  }
};

// Opens everything inside withKeyStorage and passes it to the operation. The stores belong to a
// local of the callback, so they are released when the operation returns or throws, and the exit
// code of the operation is passed on.
int withAccounts(Io& io, std::shared_ptr<AccountInfo> info,
                 const std::function<int(Accounts&)>& operation) {
  return withKeyStorage(io, [&](KeyStorage& keys) {
    Accounts accounts;
    accounts.store = blockOn(initStore<AuthDoc>(io.options.dataDir, keys, authsStoreName()));
    accounts.keysBox = blockOn(openKeysBox(io.options.dataDir, keys));
    accounts.list = std::make_unique<AuthListCubit>(*accounts.store, std::move(info));
    return operation(accounts);
  });
}

// For commands that do not add an account and so have no use for the account info; link and login
// pass one.
int withAccounts(Io& io, const std::function<int(Accounts&)>& operation) {
  return withAccounts(io, nullptr, operation);
}

// A wrong service address in the environment is reported as a usage error. The callers run this
// before opening the accounts, so such a mistake leaves the data folder untouched.
std::shared_ptr<AccountInfo> accountInfoFromEnvironment() {
  try {
    return std::make_shared<AccountInfo>(ServiceAddresses::fromEnvironment());
  } catch (const ServiceAddressError& e) {
    throw CliError(kExitUsage, e.what());
  }
}

// Links the account of the token and prints its id.
int addAccount(Io& io, Accounts& accounts, const std::optional<std::string>& token,
               const std::string& type, const std::optional<std::string>& refresh) {
  AuthTokenAnswer answer{};
  // Just a failure of the HTTP exchange is translated here; a refusal of the token comes back as
  // an answer and is handled below.
  try {
    answer = blockOn(accounts.list->addToken(token, type, refresh));
  } catch (const HttpError& e) {
    throw CliError(kExitFailed, std::string("the login service gave no answer: ") + e.what());
  }
  // Two answers mean that the account was linked. Any other one ends the command with the message
  // that belongs to it.
  if (answer != AuthTokenAnswer::addedYandex && answer != AuthTokenAnswer::addedGoogle)
    throw CliError(kExitFailed, std::string(authTokenAnswerMessage(answer)));
  // Only a present token is added.
  const std::optional<AuthDoc> linked = blockOn(accounts.store->findByStringValue(*token));
  // The answer carries no id, so the new account is looked up again by its token.
  io.out << (linked ? linked->id : "") << "\n";
  return kExitOk;
}

// Takes the names of environment variables, not the tokens themselves, which keeps the secrets out
// of the command line and the shell history.
int link(Args args, Io& io) {
  const std::string usage =
      "zorvctl account link yandex|google --token-env VAR [--refresh-env VAR]";
  const Parsed parsed = parseArgs(args, 1, {"--token-env", "--refresh-env"}, {}, usage);
  const std::string& type = parsed.positional[0];
  if (type != "yandex" && type != "google")
    throw CliError(kExitUsage, "usage: " + usage);
  // parseArgs accepts a command without this option, so its absence has to be caught here; the
  // refresh token may be left out.
  const std::optional<std::string> tokenEnv = parsed.get("--token-env");
  if (!tokenEnv)
    throw CliError(kExitUsage, "usage: " + usage);
  const std::optional<std::string> token = secretFromEnv(*tokenEnv);
  const std::optional<std::string> refreshEnv = parsed.get("--refresh-env");
  const std::optional<std::string> refresh = refreshEnv ? secretFromEnv(*refreshEnv) : std::nullopt;
  return withAccounts(io, accountInfoFromEnvironment(), [&](Accounts& accounts) {
    return addAccount(io, accounts, token, type, refresh);
  });
}

// Five minutes by default, as in the app; an hour at most.
std::chrono::seconds loginTimeout(const std::optional<std::string>& text) {
  constexpr long kMaxSeconds = 3600;
  if (!text)
    return std::chrono::duration_cast<std::chrono::seconds>(OAuthLoopbackListener::kDefaultTimeout);
  long seconds = 0;
  // The whole text must be a number in range: "90" gives 90 seconds, while "90s" stops before its
  // end and is refused, as are "", "0", "-5" and "3601". A number too large for the type is
  // reported through `error`.
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), seconds);
  if (error != std::errc() || end != text->data() + text->size() || seconds <= 0 ||
      seconds > kMaxSeconds) {
    throw CliError(kExitUsage, "--timeout-seconds takes a whole number of seconds from 1 to " +
                                   std::to_string(kMaxSeconds));
  }
  return std::chrono::seconds(seconds);
}

int login(Args args, Io& io) {
  const std::string usage = "zorvctl account login yandex|google [--timeout-seconds N]";
  const Parsed parsed = parseArgs(args, 1, {"--timeout-seconds"}, {}, usage);
  const std::optional<DiskType> disk = diskTypeFromString(parsed.positional[0]);
  // An unknown name gives an empty optional, which differs from both values, so after this check
  // `disk` can be dereferenced.
  if (disk != DiskType::yandex && disk != DiskType::google)
    throw CliError(kExitUsage, "usage: " + usage);
  const std::chrono::seconds timeout = loginTimeout(parsed.get("--timeout-seconds"));
  const std::shared_ptr<AccountInfo> info = accountInfoFromEnvironment();
  // The sign-in runs before the data folder is opened, so the app is not locked out while the
  // browser is on the provider's page.
  OAuthLogin signIn(*disk, info->addresses(), timeout);
  // Takes the place of opening a browser: the address is printed for the user and reported as
  // opened. The flush of std::endl matters, because the program then waits for the sign-in and a
  // buffered address might stay unseen. The lambda is a coroutine that reaches `io` through its
  // closure, so the closure must outlive the task.
  const UrlOpener printAddress = [&io](std::string url) -> Task<bool> {
    io.out << url << std::endl;
    co_return true;
  };
  RenewedTokens tokens;
  try {
    tokens = blockOn(signIn.authorize(printAddress));
  } catch (const OAuthError& e) {
    throw CliError(kExitFailed, std::string("sign-in failed: ") + e.what());
  }
  // From here on the path is the same as for link, with the tokens coming from the sign-in instead
  // of the environment.
  return withAccounts(io, info, [&](Accounts& accounts) {
    return addAccount(io, accounts, tokens.accessToken, std::string(diskTypeName(*disk)),
                      tokens.refreshToken);
  });
}

int list(Args args, Io& io) {
  expectArgumentCount(args, 0, "zorvctl account list");
  // Listing creates nothing: without an accounts file there are no accounts.
  if (!hasAccountsFile(io))
    return kExitOk;
  return withAccounts(io, [&](Accounts& accounts) {
    // Read once before the loop, as one saved value decides the "current" field of each row.
    const std::optional<std::string> current = currentAccountId(*accounts.keysBox);
    for (const AuthDoc& auth : blockOn(accounts.store->allDocs())) {
      // The row is built field by field and not from the whole account, which keeps tokens and
      // keys out of the output. An account without a known disk shows null as its diskType.
      const Json row{
          {"id", auth.id},
          {"diskType", auth.diskType ? Json(std::string(diskTypeName(*auth.diskType))) : Json()},
          {"hasKey", auth.hasKey()},
          {"current", auth.id == current}};
      io.out << row.dump() << "\n";
    }
    return kExitOk;
  });
}

int use(Args args, Io& io) {
  expectArgumentCount(args, 1, "zorvctl account use ID");
  return withAccounts(io, [&](Accounts& accounts) {
    const AuthDoc auth = accounts.require(args[0]);
    // Both checks come before the keys box is touched, so a refused account leaves the earlier
    // choice in place.
    if (!auth.diskType)
      throw CliError(kExitFailed, "the account names no known disk");
    if (!auth.hasKey())
      throw CliError(kExitFailed, "the account has no key; make one with 'account key new " +
                                      auth.id + "' or load one with 'account key load'");
    AuthCurrentCubit(*accounts.keysBox).set(auth);
    return kExitOk;
  });
}

int clear(Args args, Io& io) {
  expectArgumentCount(args, 0, "zorvctl account clear");
  return withAccounts(io, [&](Accounts& accounts) {
    // Changes the keys box alone; the accounts in the store keep their tokens and keys.
    AuthCurrentCubit(*accounts.keysBox).clear();
    return kExitOk;
  });
}

int remove(Args args, Io& io) {
  expectArgumentCount(args, 1, "zorvctl account remove ID");
  return withAccounts(io, [&](Accounts& accounts) {
    const AuthDoc auth = accounts.require(args[0]);
    // The current account is cleared before the deletion. If deleting fails, the account merely
    // stops being current; in the other order a failure in between could leave the keys box naming
    // an account that is gone.
    if (accounts.isCurrent(auth.id))
      AuthCurrentCubit(*accounts.keysBox).clear();
    blockOn(accounts.list->deleteToken(auth.id));
    return kExitOk;
  });
}

int keyNew(Args args, Io& io) {
  const std::string usage = "zorvctl account key new ID [--force]";
  const Parsed parsed = parseArgs(args, 1, {}, {"--force"}, usage);
  return withAccounts(io, [&](Accounts& accounts) {
    const AuthDoc auth = accounts.require(parsed.positional[0]);
    // keyChangeSteps decides whether replacing needs a confirmation, and --force stands for the
    // user's yes. The flag has no effect where no confirmation is asked for.
    if (keyChangeSteps(KeyChange::create, auth.hasKey()).confirmDialog && !parsed.get("--force"))
      throw CliError(kExitFailed,
                     "the account has a key already; --force replaces it, and documents that "
                     "the old key encrypted on its disk no longer open");
    const AuthDoc changed = *withKeyChange(std::optional(auth), KeyChange::create);
    accounts.write(changed);
    // Prints the fingerprint, not the key, so the output can be compared with that of the
    // fingerprint command.
    io.out << hashOfSecretKey(*changed.key) << "\n";
    return kExitOk;
  });
}

int keyFingerprint(Args args, Io& io) {
  expectArgumentCount(args, 1, "zorvctl account key fingerprint ID");
  return withAccounts(io, [&](Accounts& accounts) {
    const AuthDoc auth = accounts.require(args[0]);
    // Must come before the key is dereferenced below.
    if (!auth.hasKey())
      throw CliError(kExitFailed, "the account has no key");
    io.out << hashOfSecretKey(*auth.key) << "\n";
    return kExitOk;
  });
}

// The key file holds the transfer message and nothing else; it is made readable by its owner
// only, and an existing file is never overwritten.
void writeKeyFile(const std::string& path, const std::string& message) {
  // O_EXCL makes creation fail when the path exists, with no gap between a check and the opening.
  // The mode is given at creation, so the file is at no moment readable by others.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0)
    throw CliError(kExitFailed, "cannot create the key file '" + path +
                                    "' (it must not exist yet): " + std::strerror(errno));
  // A short write counts as a failure, and fsync must succeed too, so success is not reported
  // while the key may still be just in memory.
  const bool written =
      ::write(fd, message.data(), message.size()) == static_cast<ssize_t>(message.size()) &&
      ::fsync(fd) == 0;
  ::close(fd);
  if (!written) {
    // The file was created by this call, so removing it destroys nothing older. Left in place, it
    // would make the next try fail because the path exists.
    std::filesystem::remove(path);
    throw CliError(kExitFailed, "cannot write the key file '" + path + "'");
  }
}

// Without what an editor appended.
std::string readKeyFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file)
    throw CliError(kExitFailed, "cannot read the key file '" + path + "'");
  return withoutTrailingBlanks(std::string(std::istreambuf_iterator<char>(file), {}));
}

int keySave(Args args, Io& io) {
  const std::string usage = "zorvctl account key save ID FILE --password-file F";
  const Parsed parsed = parseArgs(args, 2, {"--password-file"}, {}, usage);
  // The password is read before the accounts are opened, so a missing option or an unreadable file
  // fails early.
  std::string password = requiredSecretFile(parsed.get("--password-file"), usage);
  return withAccounts(io, [&](Accounts& accounts) {
    const AuthDoc auth = accounts.require(parsed.positional[0]);
    if (!auth.hasKey())
      throw CliError(kExitFailed, "the account has no key");
    // Packing comes before the file is created: when it throws, no file is left behind. The
    // account's id is packed with the key, which lets keyLoad notice a key saved for another
    // account.
    const std::string message = transferValue(
        blockOn(packTransferMessage(accountEncryptKey(auth.id, auth.key), std::move(password))));
    writeKeyFile(parsed.positional[1], message);
    return kExitOk;
  });
}

int keyLoad(Args args, Io& io) {
  const std::string usage = "zorvctl account key load ID FILE --password-file F";
  const Parsed parsed = parseArgs(args, 2, {"--password-file"}, {}, usage);
  std::string password = requiredSecretFile(parsed.get("--password-file"), usage);
  // Password and message are not const because the operation below moves them away; it runs once.
  std::string message = readKeyFile(parsed.positional[1]);
  return withAccounts(io, [&](Accounts& accounts) {
    const AuthDoc auth = accounts.require(parsed.positional[0]);
    const EncryptKey key =
        transferValue(blockOn(unpackTransferMessage(std::move(message), std::move(password))));
    // A message can open correctly and still carry no key, which would otherwise take the
    // account's present key away.
    if (!key.hasKey())
      throw CliError(kExitFailed, "the key file holds no key");
    // A differing id is just a note, and loading goes on. It goes to the error stream, so the
    // normal output holds the fingerprint alone.
    if (key.id && *key.id != auth.id)
      io.err << "note: the key was saved for the account '" << *key.id << "'\n";
    // Unlike keyNew, this replaces an existing key without asking for --force.
    const AuthDoc changed = *withKeyChange(std::optional(auth), KeyChange::replace, key.key);
    accounts.write(changed);
    io.out << *key.hash() << "\n";
    return kExitOk;
  });
}

}  // namespace

// Builds the command tree: "account" and "key" are groups with children, and the leaves name the
// functions above in `run`. The argument texts repeat the usage strings inside those functions, so
// a changed option has to be edited in both places.
Command accountCommands() {
  return Command{
      .name = "account",
      .summary = "Linked cloud accounts, the current account and the accounts' secret keys.",
      .children = {
          Command{.name = "login",
                  .arguments = "yandex|google [--timeout-seconds N]",
                  .summary = "Sign in through the browser: print the address to open, wait for "
                             "the provider's redirect to this machine, link the account and "
                             "print its id.",
                  .run = login},
          Command{.name = "link",
                  .arguments = "yandex|google --token-env VAR [--refresh-env VAR]",
                  .summary = "Link the account of the OAuth token in the environment variable "
                             "VAR (refresh token: --refresh-env); print its id. On failure exit "
                             "1 with the message key (e.g. auth.tokenDuplicate).",
                  .run = link},
          Command{.name = "list",
                  .summary = "One JSON line per account: id, diskType, hasKey, current. Never a "
                             "token or a key.",
                  .run = list},
          Command{.name = "use",
                  .arguments = "ID",
                  .summary = "Make the account current (sync works with it); it needs a key.",
                  .run = use},
          Command{.name = "clear", .summary = "No account is current.", .run = clear},
          Command{.name = "remove",
                  .arguments = "ID",
                  .summary = "Unlink the account (and clear it when it is current).",
                  .run = remove},
          Command{.name = "key",
                  .summary = "The account's secret key, which encrypts every document on its disk.",
                  .children =
                      {
                          Command{.name = "new",
                                  .arguments = "ID [--force]",
                                  .summary = "Give the account a new random key; print its "
                                             "fingerprint. Replacing a key needs --force.",
                                  .run = keyNew},
                          Command{.name = "fingerprint",
                                  .arguments = "ID",
                                  .summary = "The fingerprint of the account's key, to compare "
                                             "keys of two devices.",
                                  .run = keyFingerprint},
                          Command{.name = "save",
                                  .arguments = "ID FILE --password-file F",
                                  .summary = "Write the key file (the key encrypted under the "
                                             "password in F) to the new FILE; on a password that "
                                             "breaks a rule exit 1 with its message key.",
                                  .run = keySave},
                          Command{.name = "load",
                                  .arguments = "ID FILE --password-file F",
                                  .summary = "Give the account the key in the key FILE, opened "
                                             "with the password in F; print its fingerprint.",
                                  .run = keyLoad},
                      }},
      }};
}

}  // namespace zorv::cli
