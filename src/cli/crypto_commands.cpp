/*
 * Connects the cipher and the key transfer functions to standard input and output. A handler first
 * checks its arguments, reads a passphrase or password from a file or variable where it needs one,
 * then reads standard input, waits for asynchronous work with blockOn and prints the result.
 * Secrets are not accepted as plain arguments. Bad use or malformed input ends with exit code 2, a
 * failed encryption or decryption with 1.
 */
#include "cli/crypto_commands.h"

#include <optional>
#include <ostream>
#include <string>

#include "cli/secret_input.h"
#include "cli/transfer_result.h"
#include "crypto/encrypt_key.h"
#include "crypto/key_transfer.h"
#include "crypto/password_rules.h"
#include "crypto/secret_key.h"
#include "crypto/zorv_crypt.h"
#include "documents/base64.h"
#include "runtime/errors.h"
#include "runtime/main_loop.h"

namespace zorv::cli {
namespace {

constexpr const char* kCryptUsage =
    "zorvctl crypt encrypt|decrypt [--transfer] --key-file F|--key-env VAR";

// Shared by the crypt and key handlers. An empty optional means that the option was not given;
// parseOptions does not insist on one, so the handlers must check for what they need.
struct CryptOptions {
  bool transfer = false;
  std::optional<std::string> keyFile{};
  std::optional<std::string> keyEnv{};
  std::optional<std::string> passwordFile{};
};

// Takes "--name VALUE" or "--name=VALUE"; gives none when the argument is another option.
std::optional<std::string> optionValue(Args args, std::size_t& i, const std::string& name,
                                       const std::string& usage) {
  // The reference stays on the option's name when i moves on to its value below.
  const std::string& arg = args[i];
  std::optional<std::string> value;
  if (arg == name) {
    if (i + 1 == args.size())
      throw CliError(kExitUsage, name + " needs a value; usage: " + usage);
    // Moves the caller's index too, so the loop in parseOptions does not read the value as an
    // option. Without a match i stays put, which lets parseOptions try one name after another.
    value = args[++i];
  } else if (arg.starts_with(name + "=")) {
    value = arg.substr(name.size() + 1);
  } else {
    return std::nullopt;
  }
  // Covers both an empty next argument and "--key-file=" with nothing after it.
  if (value->empty())
    throw CliError(kExitUsage, name + " needs a value; usage: " + usage);
  return value;
}

// The two flags choose which options a command knows; one that is switched off ends in the error
// branch like an unknown word. When an option is repeated, the last value wins.
CryptOptions parseOptions(Args args, bool allowKey, bool allowPassword, const std::string& usage) {
  CryptOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (allowKey && args[i] == "--transfer") {
      options.transfer = true;
    } else if (auto file = allowKey ? optionValue(args, i, "--key-file", usage) : std::nullopt) {
      options.keyFile = std::move(file);
    } else if (auto env = allowKey ? optionValue(args, i, "--key-env", usage) : std::nullopt) {
      options.keyEnv = std::move(env);
    } else if (auto password =
                   allowPassword ? optionValue(args, i, "--password-file", usage) : std::nullopt) {
      options.passwordFile = std::move(password);
    } else {
      // Not quoted: a passphrase typed here by mistake must not be echoed.
      throw CliError(kExitUsage, "unexpected argument; usage: " + usage);
    }
  }
  return options;
}

std::string passphraseOf(const CryptOptions& options) {
  // The two are equal when both options are given or neither is, and both cases are refused, so
  // below exactly one source is set.
  if (options.keyFile.has_value() == options.keyEnv.has_value())
    throw CliError(kExitUsage,
                   std::string("give one of --key-file and --key-env; usage: ") + kCryptUsage);
  if (options.keyFile)
    return readSecretFile(*options.keyFile);
  std::optional<std::string> value = secretFromEnv(*options.keyEnv);
  if (!value)
    throw CliError(kExitUsage, "the environment variable " + *options.keyEnv + " is not set");
  return std::move(*value);
}

// Without what a shell or an editor appended.
std::string readMessage(Io& io) {
  return withoutTrailingBlanks(readUtf8Input(io));
}

// A key or password typed on one line: without its line feed.
std::string readLine(Io& io) {
  // Removes one line feed at most: "abc\n\n" becomes "abc\n", and the carriage return of "abc\r\n"
  // stays. Other blanks count as part of the key or password.
  std::string text = readUtf8Input(io);
  if (text.ends_with('\n'))
    text.pop_back();
  return text;
}

// Not a coroutine itself: passphraseOf runs during the call, not when the task is awaited. Wrong
// key options are therefore reported before the handlers read standard input.
Task<ZorvCrypt> makeCrypt(const CryptOptions& options) {
  std::string passphrase = passphraseOf(options);
  if (options.transfer)
    return ZorvCrypt::createForTransfer(std::move(passphrase));
  return ZorvCrypt::create(std::move(passphrase));
}

int encrypt(Args args, Io& io) {
  const CryptOptions options = parseOptions(args, true, false, kCryptUsage);
  Task<ZorvCrypt> creation = makeCrypt(options);
  // Taken unchanged, so a final line feed is encrypted as part of the text.
  std::string text = readUtf8Input(io);
  const ZorvCrypt crypt = blockOn(std::move(creation));
  const std::optional<std::string> message = blockOn(crypt.encryptAesString(std::move(text)));
  if (!message)
    throw CliError(kExitFailed, "encryption failed");
  io.out << *message << "\n";
  return kExitOk;
}

int decrypt(Args args, Io& io) {
  const CryptOptions options = parseOptions(args, true, false, kCryptUsage);
  Task<ZorvCrypt> creation = makeCrypt(options);
  // Unlike the text in encrypt, the message loses its trailing blanks, among them the line feed
  // that encrypt prints after it.
  std::string message = readMessage(io);
  const ZorvCrypt crypt = blockOn(std::move(creation));
  const std::optional<std::string> text = blockOn(crypt.decryptAesString(std::move(message)));
  if (!text)
    throw CliError(kExitFailed, "decryption failed");
  // No line feed is added, so the output is exactly the decrypted text.
  io.out << *text;
  return kExitOk;
}

int newKey(Args args, Io& io) {
  expectArgumentCount(args, 0, "zorvctl key new");
  io.out << newSecretKey() << "\n";
  return kExitOk;
}

int fingerprint(Args args, Io& io) {
  // The key is expected on standard input; one given as an argument is refused without being
  // repeated in the error.
  expectArgumentCount(args, 0, "zorvctl key fingerprint");
  io.out << hashOfSecretKey(readLine(io)) << "\n";
  return kExitOk;
}

// A broken rule is a normal result here, not a CliError: its key goes to standard output, where
// "ok" would stand, and the exit code 1 tells the two apart.
int checkPasswordCommand(Args args, Io& io) {
  expectArgumentCount(args, 0, "zorvctl key check-password");
  const std::optional<CryptMessage> problem = checkPassword(readLine(io));
  io.out << (problem ? problem->key : "ok") << "\n";
  return problem ? kExitFailed : kExitOk;
}

int pack(Args args, Io& io) {
  const std::string usage = "zorvctl key pack --password-file F";
  const CryptOptions options = parseOptions(args, false, true, usage);
  // parseOptions accepts a missing --password-file, so the optional is passed on together with the
  // usage text. This comes before standard input is read.
  std::string password = requiredSecretFile(options.passwordFile, usage);
  EncryptKey key;
  // Covers just the reading and parsing of the key, whose format and type errors count as bad
  // input with exit code 2. Errors from the packing below are not converted here. A CliError from
  // readUtf8Input matches neither handler and passes through.
  try {
    key = EncryptKey::fromString(readUtf8Input(io));
  } catch (const FormatError& e) {
    throw CliError(kExitUsage, e.what());
  } catch (const TypeError& e) {
    throw CliError(kExitUsage, std::string("type error: ") + e.what());
  }
  io.out << transferValue(blockOn(packTransferMessage(std::move(key), std::move(password))))
         << "\n";
  return kExitOk;
}

int unpack(Args args, Io& io) {
  const std::string usage = "zorvctl key unpack --password-file F";
  const CryptOptions options = parseOptions(args, false, true, usage);
  std::string password = requiredSecretFile(options.passwordFile, usage);
  // The reverse of pack: takes the message that pack prints, without the trailing line feed, and
  // gives the key as JSON again.
  const EncryptKey key =
      transferValue(blockOn(unpackTransferMessage(readMessage(io), std::move(password))));
  io.out << key.toString() << "\n";
  return kExitOk;
}

}  // namespace

Command cryptCommands() {
  // This text is for the help, while kCryptUsage repeats it for error messages; change both
  // together, along with parseOptions.
  const std::string options = "[--transfer] --key-file F|--key-env VAR";
  const std::string passphrase =
      " The passphrase is the whole file F without a trailing line feed, or the variable VAR;"
      " --transfer uses the transfer cipher's slower key derivation.";
  // Designated initializers must keep the order in which Command declares its members; those left
  // out stay empty.
  return Command{
      .name = "crypt",
      .summary = "The cipher of documents and keys that leave the device.",
      .children = {
          Command{.name = "encrypt",
                  .arguments = options,
                  .summary = "Encrypt standard input; print the Base64 message." + passphrase,
                  .run = encrypt},
          Command{.name = "decrypt",
                  .arguments = options,
                  .summary = "Decrypt the Base64 message on standard input; print the text, or "
                             "fail with \"decryption failed\"." +
                             passphrase,
                  .run = decrypt},
      }};
}

// The names here are what dispatch matches. The handlers spell out the same paths in their usage
// texts, so renaming a command means changing both places.
Command keyCommands() {
  return Command{
      .name = "key",
      .summary = "Accounts' secret keys and their transfer between devices.",
      .children = {
          Command{.name = "new", .summary = "A new random secret key.", .run = newKey},
          Command{.name = "fingerprint",
                  .summary = "The fingerprint of the key on standard input (one line).",
                  .run = fingerprint},
          Command{.name = "check-password",
                  .summary = "Check the transfer password on standard input (one line): \"ok\", "
                             "or the message key of the first rule it breaks (exit 1).",
                  .run = checkPasswordCommand},
          Command{.name = "pack",
                  .arguments = "--password-file F",
                  .summary = "The transfer message of the key (a JSON object with id, key, "
                             "title) on standard input, under the password in F.",
                  .run = pack},
          Command{.name = "unpack",
                  .arguments = "--password-file F",
                  .summary = "The key (JSON) in the transfer message on standard input; on "
                             "failure exit 1 with the message key.",
                  .run = unpack},
      }};
}

}  // namespace zorv::cli
