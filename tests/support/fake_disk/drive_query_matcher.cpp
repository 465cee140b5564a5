/*
 * Turns a file search query in a small part of the Drive query syntax into a predicate over
 * DriveFileFacts. The text is first split into tokens, then read three tokens at a time as clauses
 * joined by "and". Anything outside that syntax gives nullopt, so an unsupported condition is not
 * silently ignored.
 */
#include "fake_disk/drive_query_matcher.h"

#include <cctype>
#include <vector>

namespace zorv::fakes {
namespace {

// The flag keeps a quoted 'and' or 'true' from being read as a keyword.
struct Token {
  bool quoted = false;
  std::string text;
};

std::optional<std::vector<Token>> tokenize(const std::string& query) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < query.size()) {
    const char c = query[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '\'') {
      Token token{true, {}};
      ++i;
      bool closed = false;
      while (i < query.size()) {
        // A backslash makes the next character literal, so 'it\'s' yields it's with the quote not
        // ending the token.
        if (query[i] == '\\' && i + 1 < query.size()) {
          token.text += query[i + 1];
          i += 2;
        } else if (query[i] == '\'') {
          closed = true;
          ++i;
          break;
        } else {
          token.text += query[i++];
        }
      }
      if (!closed)
        return std::nullopt;
      tokens.push_back(std::move(token));
    } else if (c == '=' || c == '!') {
      // An exclamation mark is accepted only as the start of "!=".
      if (c == '!' && (i + 1 >= query.size() || query[i + 1] != '='))
        return std::nullopt;
      tokens.push_back({false, c == '=' ? "=" : "!="});
      i += c == '=' ? 1 : 2;
    } else {
      // A bare word also ends at an operator or quote, so trashed=false without spaces gives three
      // tokens.
      Token token{false, {}};
      while (i < query.size() && !std::isspace(static_cast<unsigned char>(query[i])) &&
             query[i] != '=' && query[i] != '!' && query[i] != '\'')
        token.text += query[i++];
      tokens.push_back(std::move(token));
    }
  }
  return tokens;
}

}  // namespace

std::optional<DriveFileMatcher> parseDriveQuery(const std::string& query) {
  const auto tokens = tokenize(query);
  if (!tokens || tokens->empty())
    return std::nullopt;
  std::vector<DriveFileMatcher> clauses;
  std::size_t i = 0;
  const auto& t = *tokens;
  while (i < t.size()) {
    if (t[i].quoted && i + 2 < t.size() && !t[i + 1].quoted && t[i + 1].text == "in" &&
        !t[i + 2].quoted && t[i + 2].text == "parents") {
      // Copied, since the tokens are gone once the matcher is in use.
      const std::string parent = t[i].text;
      clauses.push_back([parent](const DriveFileFacts& f) { return f.parent == parent; });
      i += 3;
    } else if (i + 2 < t.size() + 0 && !t[i].quoted && !t[i + 1].quoted &&
               (t[i + 1].text == "=" || t[i + 1].text == "!=")) {
      const std::string field = t[i].text;
      const bool equal = t[i + 1].text == "=";
      const Token& value = t[i + 2];
      if ((field == "name" || field == "mimeType") && value.quoted) {
        const std::string wanted = value.text;
        const bool byName = field == "name";
        clauses.push_back([=](const DriveFileFacts& f) {
          // For "!=" equal is false, which flips the result: name "a" against 'b' gives false ==
          // false, a match.
          return ((byName ? f.name : f.mimeType) == wanted) == equal;
        });
      } else if (field == "trashed" && !value.quoted &&
                 (value.text == "true" || value.text == "false")) {
        const bool wanted = value.text == "true";
        clauses.push_back([=](const DriveFileFacts& f) { return (f.trashed == wanted) == equal; });
      } else {
        return std::nullopt;
      }
      i += 3;
    } else {
      return std::nullopt;
    }
    if (i < t.size()) {
      // Clauses must be joined by "and", and a trailing "and" is refused.
      if (t[i].quoted || t[i].text != "and" || i + 1 == t.size())
        return std::nullopt;
      ++i;
    }
  }
  // The matcher owns a copy of the clauses and stops at the first that fails.
  return [clauses](const DriveFileFacts& facts) {
    for (const DriveFileMatcher& clause : clauses) {
      if (!clause(facts))
        return false;
    }
    return true;
  };
}

}  // namespace zorv::fakes
