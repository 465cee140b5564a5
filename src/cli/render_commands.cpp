/*
 * Renders a drop record or a bare Delta from standard input as text, HTML, Markdown or the read
 * view, and an index list as a text or HTML table. renderInput and renderList wrap a rendering
 * function with argument checks, reading and printing, so the functions themselves just map a
 * value to text. No store is opened, and input that is malformed or has the wrong shape ends as
 * bad usage.
 */
#include "cli/render_commands.h"

#include <algorithm>
#include <functional>
#include <ostream>
#include <variant>

#include "documents/delta_text.h"
#include "documents/drop_doc.h"
#include "documents/json_text.h"
#include "import_export/delta_to_html.h"
#include "import_export/delta_to_markdown.h"
#include "import_export/markdown_builder.h"
#include "import_export/read_view.h"
#include "runtime/errors.h"
#include "structured/drop_text.h"
#include "structured/index_list_tables.h"

namespace zorv::cli {
namespace {

// What standard input held: a drop record or a bare Delta.
using Input = std::variant<DropDoc, std::vector<Json>>;

// Takes the named flags out of the arguments; anything else is a usage error.
std::vector<std::string> takeFlags(Args args, const std::vector<std::string>& allowed,
                                   const std::string& usage) {
  // A flag given twice is kept twice, which changes nothing, since hasFlag asks only whether it is
  // there.
  std::vector<std::string> given;
  for (const std::string& arg : args) {
    if (std::find(allowed.begin(), allowed.end(), arg) == allowed.end())
      throw CliError(kExitUsage, "usage: " + usage);
    given.push_back(arg);
  }
  return given;
}

bool hasFlag(const std::vector<std::string>& flags, const std::string& flag) {
  return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

Json readJson(Io& io) {
  // Reading stands inside the try as well, so a FormatError from either step counts as bad usage.
  try {
    return parseJsonText(readUtf8Input(io));
  } catch (const FormatError& e) {
    throw CliError(kExitUsage, e.what());
  }
}

// Builds the error and leaves the throw to the caller.
CliError typeError(const std::string& message) {
  return CliError(kExitUsage, "type error: " + message);
}

// The outermost JSON type decides: an array is a bare Delta, an object is a drop record, and a
// number or null is refused with its type name. The elements of an array are not checked here.
Input readDropOrDelta(Io& io) {
  const Json json = readJson(io);
  if (json.is_array())
    return json.get<std::vector<Json>>();
  if (!json.is_object()) {
    throw typeError("expected a drop record (JSON object) or a Delta (JSON array), got " +
                    std::string(json.type_name()));
  }
  // An object can still have fields of the wrong type; that TypeError gets the same "type error"
  // wording as a wrong outer type.
  try {
    return DropDoc::fromJson(json);
  } catch (const TypeError& e) {
    throw typeError(e.what());
  }
}

// Takes the bare body only. A whole list drop is an object and is refused here; the html command
// renders that one.
std::vector<Json> readIndexList(Io& io) {
  const Json json = readJson(io);
  if (!json.is_array())
    throw typeError("expected an index-list body (JSON array), got " +
                    std::string(json.type_name()));
  return json.get<std::vector<Json>>();
}

// The rendering as it is, completed to a last line feed.
int print(Io& io, const std::string& text) {
  // A text "a" gets a line feed, "a\n" stays as it is, and an empty text prints as one empty line.
  // The test for empty must come first, because back() needs at least one character.
  io.out << text;
  if (text.empty() || text.back() != '\n')
    io.out << '\n';
  return kExitOk;
}

Command renderInput(std::string name, std::string arguments, std::string summary,
                    std::vector<std::string> flags,
                    std::function<std::string(const Input&, const std::vector<std::string>&)> fn) {
  // Must be built before name and arguments are moved into the Command below. The lambda keeps its
  // own copy, as it runs after this function has returned.
  std::string usage = "zorvctl render " + name + (arguments.empty() ? "" : " " + arguments);
  return Command{.name = std::move(name),
                 .arguments = std::move(arguments),
                 .summary = std::move(summary),
                 .run = [usage, flags = std::move(flags), fn = std::move(fn)](Args args, Io& io) {
                   // The flags are checked before standard input is read, so a wrong one fails at
                   // once instead of waiting for input.
                   const std::vector<std::string> given = takeFlags(args, flags, usage);
                   return print(io, fn(readDropOrDelta(io), given));
                 }};
}

// The unnamed parameter is there to fit the function type renderInput expects.
std::string text(const Input& input, const std::vector<std::string>&) {
  if (const auto* drop = std::get_if<DropDoc>(&input))
    return dropToText(*drop);
  return deltaToText(std::get<std::vector<Json>>(input));
}

std::string html(const Input& input, const std::vector<std::string>& flags) {
  const bool page = hasFlag(flags, "--page");
  if (const auto* drop = std::get_if<DropDoc>(&input)) {
    // The body of a list drop is an index list and not a Delta, so it needs the table renderer.
    // That one has no page option, hence the separate htmlPage call.
    if (drop->type == DropType::list) {
      const std::string table = indexListToHtmlTable(drop->body);
      return page ? htmlPage(table) : table;
    }
    return deltaToHtml(drop->body, page);
  }
  // A bare array is taken for a Delta here; an index list without its record belongs to list-html.
  return deltaToHtml(std::get<std::vector<Json>>(input), page);
}

std::string markdown(const Input& input, const std::vector<std::string>&) {
  if (const auto* drop = std::get_if<DropDoc>(&input))
    return buildMarkdownString({*drop});
  return deltaToMarkdown(std::get<std::vector<Json>>(input));
}

std::string readView(const Input& input, const std::vector<std::string>& flags) {
  if (const auto* drop = std::get_if<DropDoc>(&input))
    return readViewHtml(*drop, hasFlag(flags, "--hide-title"));
  // A bare Delta has no title to show.
  DropDoc drop;
  // An otherwise default drop carries the Delta, so one view function serves both kinds of input.
  // The title is hidden whether or not --hide-title was given.
  drop.body = std::get<std::vector<Json>>(input);
  return readViewHtml(drop, true);
}

Command renderList(std::string name, std::string summary,
                   std::function<std::string(const std::vector<Json>&)> fn) {
  // Like in renderInput, the usage text has to be made before name is moved away.
  const std::string usage = "zorvctl render " + name;
  return Command{.name = std::move(name),
                 .summary = std::move(summary),
                 .run = [usage, fn = std::move(fn)](Args args, Io& io) {
                   expectArgumentCount(args, 0, usage);
                   return print(io, fn(readIndexList(io)));
                 }};
}

}  // namespace

// The flags listed for a command are the ones takeFlags lets through, so they must match the names
// its function passes to hasFlag: "--page" in html and "--hide-title" in readView.
Command renderCommands() {
  return Command{
      .name = "render",
      .summary =
          "Render a drop record (JSON object) or a Delta (JSON array) read from standard "
          "input; the list commands read an index-list body (JSON array).",
      .children = {
          renderInput("text", "", "Plain text: the drop's text, or the Delta's inserts.", {}, text),
          renderInput(
              "html", "[--page]",
              "HTML of the body (a list drop as its table); --page adds the page around it.",
              {"--page"}, html),
          renderInput("markdown", "",
                      "Markdown: the drop under a \"## title\" heading, or the Delta alone.", {},
                      markdown),
          renderInput("read-view", "[--hide-title]",
                      "The read view's HTML of the drop; a Delta alone is shown without title.",
                      {"--hide-title"}, readView),
          renderList("list-text", "The text table of an index list.", indexListToTextTable),
          renderList("list-html", "The HTML table of an index list.", indexListToHtmlTable),
      }};
}

}  // namespace zorv::cli
