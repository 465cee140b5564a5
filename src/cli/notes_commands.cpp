/*
 * Lists, creates and orders drops and flows. A command checks the form of its arguments, opens its
 * store with the chosen secrets, waits for storage work with blockOn and prints one JSON record
 * per line, or nothing when it only changes data. Listing turns the options into a DocFilter and
 * lets the database find the matching keys. Membership and order are read from and written to the
 * drops, so the commands that show, add, remove or move within a flow open just the drop store.
 */
#include "cli/notes_commands.h"

#include <charconv>
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "cli/key_access.h"
#include "documents/doc_enums.h"
#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "notes/doc_filter.h"
#include "notes/doc_queries.h"
#include "notes/flow_order.h"
#include "notes/init_new_doc.h"
#include "runtime/main_loop.h"
#include "storage/key_storage.h"
#include "storage/local_database.h"

namespace zorv::cli {
namespace {

// Options of the form "--name value" or "--name" (a flag), in any order among the arguments.
struct Options {
  // Keyed by the option name with its dashes. A flag is stored with an empty text, so has() and
  // not get() tells whether it was given.
  std::map<std::string, std::string> values;
  // Arguments that do not start with "--", in their given order. The commands here that parse
  // options refuse a non-empty list.
  std::vector<std::string> positional;

  bool has(const std::string& name) const { return values.contains(name); }
  // The fallback stands in for a missing option only; an option given with an empty value returns
  // that empty text.
  std::string get(const std::string& name, std::string fallback = {}) const {
    const auto it = values.find(name);
    return it == values.end() ? fallback : it->second;
  }
};

// Sorts the arguments into flags, options with a value and positional ones. A repeated option
// keeps its last value, and a name starting with "--" that is in neither list is bad usage.
Options parseOptions(Args args, const std::vector<std::string>& withValue,
                     const std::vector<std::string>& flags, const std::string& usage) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!arg.starts_with("--")) {
      options.positional.push_back(arg);
    } else if (std::find(flags.begin(), flags.end(), arg) != flags.end()) {
      options.values[arg] = "";
    } else if (std::find(withValue.begin(), withValue.end(), arg) != withValue.end()) {
      // A value counts as missing only at the end of the arguments. Otherwise the next one is
      // taken as it stands, so "--search --asc" searches for the text "--asc".
      if (i + 1 == args.size())
        throw CliError(kExitUsage, arg + " needs a value");
      options.values[arg] = args[++i];
    } else {
      throw CliError(kExitUsage, "unknown option " + arg + "; usage: " + usage);
    }
  }
  return options;
}

// Opens a store's database with the secrets of the chosen secret store.
template <typename T>
std::unique_ptr<Store<T>> openStore(Io& io, const std::string& name) {
  // Filled from inside the lambda, because the operation's own result is just an exit status.
  std::unique_ptr<Store<T>> store;
  withKeyStorage(io, [&](KeyStorage& keys) {
    store = blockOn(initStore<T>(io.options.dataDir, keys, name));
    return kExitOk;
  });
  return store;
}

// Each key must be present in the store, since the result of get is dereferenced directly. The
// callers pass keys that findKeys has just returned for the same store.
void printRecords(const Database& database, const std::string& store,
                  const std::vector<std::string>& keys, std::ostream& out) {
  for (const auto& key : keys)
    out << database.get(store, key)->dump() << "\n";
}

// Shared by the drop and the flow list, so a name added here is accepted by both and needs its
// handling in filterFromOptions.
const std::vector<std::string> kListOptions = {"--area", "--occurred", "--tags", "--search",
                                               "--sort"};
const std::vector<std::string> kListFlags = {"--trash", "--asc"};

// The filter that the list options describe; without --area every area is listed.
DocFilter filterFromOptions(const Options& options) {
  DocFilter filter;
  // newDrop and newFlow pass their area through the same lowerCaseText, so a list finds an area
  // however its letters were typed.
  filter.area = lowerCaseText(options.get("--area"));
  filter.isTrash = options.has("--trash");
  // Set only when the option is given; without it the filter keeps its own default, which "no"
  // would replace.
  if (options.has("--occurred")) {
    const std::string occurred = options.get("--occurred");
    if (occurred != "yes" && occurred != "no") {
      throw CliError(kExitUsage, "--occurred takes yes or no");
    }
    filter.isOccurred = occurred == "yes";
  }
  if (options.has("--tags")) {
    std::string tags = options.get("--tags");
    for (std::size_t start = 0; start <= tags.size();) {
      // The min turns npos into the text's length; otherwise start = comma + 1 would wrap to 0 and
      // the loop would never end. For "a,,b" start goes 0, 2, 3: the pieces are "a", an empty one
      // that is skipped, and "b", and then start is 5 and the loop stops.
      const std::size_t comma = std::min(tags.find(',', start), tags.size());
      const std::string tag = tags.substr(start, comma - start);
      if (!tag.empty())
        filter.tags.insert(tag);
      start = comma + 1;
    }
  }
  filter.searchText = options.get("--search");
  // An empty search text counts as no search, just like a missing option.
  filter.isSearch = !filter.searchText.empty();
  if (options.has("--sort")) {
    const std::string field = options.get("--sort");
    // The name is turned into a field and back, and only a name that comes back unchanged is
    // accepted. This catches a text that sortFieldFromString maps to a field of another name.
    if (sortFieldName(sortFieldFromString(field)) != field) {
      throw CliError(kExitUsage, "--sort takes title, createdAt, updatedAt or occurredOn");
    }
    filter.sortField = sortFieldFromString(field);
  }
  filter.sortAsc = options.has("--asc");
  return filter;
}

// The whole text must be a number. With "3x" the parsing stops at the x, so end is not the end of
// the text; an empty text, "-1" or a number too large for size_t sets the error.
std::size_t parseIndex(const std::string& text) {
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    throw CliError(kExitUsage, "not an index: '" + text + "'");
  }
  return value;
}

int listDrops(Args args, Io& io) {
  const std::string usage =
      "zorvctl drops list [--area A] [--trash] [--occurred yes|no] [--tags t1,t2] "
      "[--search TEXT] [--sort FIELD] [--asc]";
  const Options options = parseOptions(args, kListOptions, kListFlags, usage);
  if (!options.positional.empty())
    throw CliError(kExitUsage, "usage: " + usage);
  // Built before the store is opened, so a wrong option value is reported without asking for
  // secrets.
  const DocFilter filter = filterFromOptions(options);
  auto drops = openStore<DropDoc>(io, getStoreName(DocType::drop));
  printRecords(drops->database(), drops->name(),
               drops->database().findKeys(drops->name(), getDropDbFilter(filter)), io.out);
  return kExitOk;
}

// Takes the same steps as listDrops, but on the flow store and with the query that getFlowDbFilter
// makes for flows.
int listFlows(Args args, Io& io) {
  const std::string usage =
      "zorvctl flows list [--area A] [--trash] [--occurred yes|no] [--tags t1,t2] "
      "[--search TEXT] [--sort FIELD] [--asc]";
  const Options options = parseOptions(args, kListOptions, kListFlags, usage);
  if (!options.positional.empty())
    throw CliError(kExitUsage, "usage: " + usage);
  const DocFilter filter = filterFromOptions(options);
  auto flows = openStore<FlowDoc>(io, getStoreName(DocType::flow));
  printRecords(flows->database(), flows->name(),
               flows->database().findKeys(flows->name(), getFlowDbFilter(filter)), io.out);
  return kExitOk;
}

int newDrop(Args args, Io& io) {
  const std::string usage = "zorvctl drops new [--type text|list] [--area A]";
  const Options options = parseOptions(args, {"--type", "--area"}, {}, usage);
  if (!options.positional.empty())
    throw CliError(kExitUsage, "usage: " + usage);
  // Only the two exact words pass the check below, so the later choice can treat whatever is not
  // "list" as text.
  const std::string type = options.get("--type", "text");
  if (type != "text" && type != "list")
    throw CliError(kExitUsage, "--type takes text or list");
  auto drops = openStore<DropDoc>(io, getStoreName(DocType::drop));
  DropDoc drop = initNewDrop(lowerCaseText(options.get("--area")),
                             type == "list" ? DropType::list : DropType::text);
  // The drop is replaced by what put returns, so the printed record is that result and not the one
  // passed in.
  drop = blockOn(drops->put(drop.id, drop));
  io.out << drop.toJson().dump() << "\n";
  return kExitOk;
}

int newFlow(Args args, Io& io) {
  const std::string usage = "zorvctl flows new [--area A]";
  const Options options = parseOptions(args, {"--area"}, {}, usage);
  if (!options.positional.empty())
    throw CliError(kExitUsage, "usage: " + usage);
  auto flows = openStore<FlowDoc>(io, getStoreName(DocType::flow));
  FlowDoc flow = initNewFlow(lowerCaseText(options.get("--area")));
  // As for a new drop, the record printed is the one put returns.
  flow = blockOn(flows->put(flow.id, flow));
  io.out << flow.toJson().dump() << "\n";
  return kExitOk;
}

int helperDrops(Args args, Io& io) {
  expectArgumentCount(args, 1, "zorvctl drops helper AREA");
  auto drops = openStore<DropDoc>(io, getStoreName(DocType::drop));
  printRecords(drops->database(), drops->name(),
               drops->database().findKeys(drops->name(), getReadInDocsFilter(args[0])), io.out);
  return kExitOk;
}

// Prints the loaded documents themselves instead of looking them up by key, in the order
// loadFlowDrops returns them.
int flowDrops(Args args, Io& io) {
  expectArgumentCount(args, 1, "zorvctl flows drops FLOW_ID");
  auto drops = openStore<DropDoc>(io, getStoreName(DocType::drop));
  for (const DropDoc& drop : blockOn(loadFlowDrops(*drops, args[0]))) {
    io.out << drop.toJson().dump() << "\n";
  }
  return kExitOk;
}

int addToFlow(Args args, Io& io) {
  expectArgumentCount(args, 2, "zorvctl flows add FLOW_ID DROP_ID");
  auto drops = openStore<DropDoc>(io, getStoreName(DocType::drop));
  auto drop = blockOn(drops->get(args[1]));
  if (!drop)
    throw CliError(kExitFailed, "not found");
  // The helper toggles, so without this check a drop already in the flow would be taken out.
  // Adding the same drop twice therefore succeeds and writes nothing the second time.
  if (!drop->flows.contains(args[0])) {
    const DropFlows flows = toggleFlowMembership(drop->flows, args[0]);
    blockOn(drops->put(drop->id, drop->copyWith({.flows = flows})));
  }
  return kExitOk;
}

int removeFromFlow(Args args, Io& io) {
  expectArgumentCount(args, 2, "zorvctl flows remove FLOW_ID DROP_ID");
  auto drops = openStore<DropDoc>(io, getStoreName(DocType::drop));
  // The helper takes the drop id before the flow id, the reverse of the command line: args[1] is
  // DROP_ID and args[0] is FLOW_ID. One false result covers both reasons, hence the shared
  // message.
  if (!blockOn(removeDropFromFlow(*drops, args[1], args[0]))) {
    throw CliError(kExitFailed, "not found: the drop is not stored or not in the flow");
  }
  return kExitOk;
}

int moveInFlow(Args args, Io& io) {
  expectArgumentCount(args, 3, "zorvctl flows move FLOW_ID OLD_INDEX NEW_INDEX");
  // Both indexes are parsed before the store is opened; their range can be checked only once the
  // flow's drops are loaded.
  const std::size_t oldIndex = parseIndex(args[1]);
  const std::size_t newIndex = parseIndex(args[2]);
  auto drops = openStore<DropDoc>(io, getStoreName(DocType::drop));
  const auto list = blockOn(loadFlowDrops(*drops, args[0]));
  // In a flow of 3 drops OLD_INDEX may be 0 to 2 and NEW_INDEX 0 to 3, where 3 is the place after
  // the last drop. With no drops every old index is out of range.
  if (oldIndex >= list.size() || newIndex > list.size()) {
    throw CliError(kExitUsage,
                   "index out of range: the flow has " + std::to_string(list.size()) + " drops");
  }
  // Gets the same list the indexes were checked against, so both refer to one order.
  blockOn(moveDropInFlow(*drops, args[0], list, oldIndex, newIndex));
  return kExitOk;
}

}  // namespace

// These children are not the whole group: main appends the ones from dropTrashCommands().
Command dropCommands() {
  return Command{.name = "drops",
                 .summary = "Drops as the app lists them (--data-dir, --secret-store).",
                 .children = {
                     Command{.name = "list",
                             .arguments = "[OPTIONS]",
                             .summary = "The drops the list shows for a filter: --area A, --trash, "
                                        "--occurred yes|no, --tags t1,t2, --search TEXT, --sort "
                                        "title|createdAt|updatedAt|occurredOn, --asc.",
                             .run = listDrops},
                     Command{.name = "new",
                             .arguments = "[--type text|list] [--area A]",
                             .summary = "Store a new drop and print it.",
                             .run = newDrop},
                     Command{.name = "helper",
                             .arguments = "AREA",
                             .summary = "The reading list of the area.",
                             .run = helperDrops},
                 }};
}

// Here too main appends further children, from flowTrashCommands().
Command flowCommands() {
  return Command{
      .name = "flows",
      .summary = "Flows and the order of their drops (--data-dir, --secret-store).",
      .children = {
          Command{.name = "list",
                  .arguments = "[OPTIONS]",
                  .summary = "The flows the list shows for a filter (options as for drops).",
                  .run = listFlows},
          Command{.name = "new",
                  .arguments = "[--area A]",
                  .summary = "Store a new flow and print it.",
                  .run = newFlow},
          Command{.name = "drops",
                  .arguments = "FLOW_ID",
                  .summary = "The flow's drops in flow order.",
                  .run = flowDrops},
          Command{.name = "add",
                  .arguments = "FLOW_ID DROP_ID",
                  .summary = "Put the drop at the end of the flow.",
                  .run = addToFlow},
          Command{.name = "remove",
                  .arguments = "FLOW_ID DROP_ID",
                  .summary = "Take the drop out of the flow.",
                  .run = removeFromFlow},
          Command{.name = "move",
                  .arguments = "FLOW_ID OLD_INDEX NEW_INDEX",
                  .summary = "Move a drop as the sort screen does (indexes before the move).",
                  .run = moveInFlow},
      }};
}

}  // namespace zorv::cli
