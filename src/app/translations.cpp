/*
 * Loads the application's texts from YAML files and looks them up by dotted key. Each namespace
 * file is flattened into one map from full key to text, with the namespace as first segment.
 * Lookups first complete the key with translationKey and then fill the placeholders of the text
 * found. The set in use is a single object inside current(), which setCurrentTranslations
 * replaces.
 */
#include "app/translations.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>

#include "runtime/logger.h"

namespace zorv {
namespace {

bool isNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// False when some value is not a text, so a half-valid file is refused as a whole.
bool flatten(const YAML::Node& map, const std::string& prefix, TranslationTexts& texts) {
  for (const auto& entry : map) {
    if (!entry.first.IsScalar())
      return false;
    const std::string key = prefix + "." + entry.first.Scalar();
    if (entry.second.IsMap()) {
      if (!flatten(entry.second, key, texts))
        return false;
    } else if (entry.second.IsScalar()) {
      // Numbers and booleans are scalars too and are kept as written, but a key with nothing after
      // its colon is a null and refuses the file.
      texts[key] = entry.second.Scalar();
    } else {
      return false;
    }
  }
  return true;
}

std::optional<TranslationTexts> parseTranslations(const std::string& text, std::string_view ns) {
  try {
    const YAML::Node root = YAML::Load(text);
    TranslationTexts texts;
    if (root.IsNull())
      return texts;
    if (!root.IsMap() || !flatten(root, std::string(ns), texts))
      return std::nullopt;
    return texts;
  } catch (const YAML::Exception& error) {
    logWarning(std::string("translations: ") + error.what());
    return std::nullopt;
  }
}

Translations& current() {
  static Translations translations;
  return translations;
}

}  // namespace

std::optional<TranslationTexts> loadTranslationFile(const std::filesystem::path& file,
                                                    std::string_view ns) {
  std::ifstream in(file, std::ios::binary);
  if (!in)
    return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  // Inserting an empty file sets the fail state of the output stream, not of `in`, so an empty
  // file passes and yields no keys.
  if (in.bad())
    return std::nullopt;
  return parseTranslations(text.str(), ns);
}

std::string translationKey(std::string_view key) {
  const std::string_view first = key.substr(0, key.find('.'));
  // A namespace name alone is not enough: "drop" has no dot and becomes "app.drop", while
  // "drop.title" stays as it is.
  if (first.size() < key.size() &&
      std::find(kTranslationNamespaces.begin(), kTranslationNamespaces.end(), first) !=
          kTranslationNamespaces.end())
    return std::string(key);
  return "app." + std::string(key);
}

std::string fillPlaceholders(std::string_view text, const TrParams& params) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find('{', pos);
    if (open == std::string_view::npos)
      break;
    out.append(text, pos, open - pos);
    std::size_t end = open + 1;
    while (end < text.size() && isNameCharacter(text[end]))
      ++end;
    // The name must be non-empty and closed by "}". With name = Ann, "{{name}}" becomes "{Ann}":
    // the first brace is copied as text and scanning resumes right after it.
    if (end > open + 1 && end < text.size() && text[end] == '}') {
      const auto param = params.find(std::string(text.substr(open + 1, end - open - 1)));
      if (param != params.end()) {
        out += param->second;
        pos = end + 1;
        continue;
      }
    }
    out += '{';
    pos = open + 1;
  }
  out.append(text.substr(pos));
  return out;
}

Translations Translations::load(const std::filesystem::path& i18nDir,
                                const std::string& languageCode,
                                const std::string& settingsLanguage) {
  Translations translations;
  translations.languageCode_ = languageCode;
  for (std::string_view ns : kTranslationNamespaces) {
    const std::string file = std::string(ns) + ".yaml";
    auto texts = loadTranslationFile(i18nDir / languageCode / file, ns);
    // The fallback replaces a whole file; a single key absent from a file that loads is not looked
    // up in the other language.
    if (!texts && settingsLanguage != languageCode) {
      logWarning("translations: " + file + " of " + languageCode + " cannot be loaded, using " +
                 settingsLanguage);
      texts = loadTranslationFile(i18nDir / settingsLanguage / file, ns);
    }
    if (!texts) {
      logWarning("translations: " + file + " cannot be loaded");
      continue;
    }
    // The maps cannot clash, since the keys of each file start with its own namespace.
    translations.texts_.merge(*texts);
  }
  return translations;
}

std::string Translations::tr(std::string_view key, const TrParams& params) const {
  const auto text = texts_.find(translationKey(key));
  if (text == texts_.end()) {
    logDebug("--- Missing Key: " + std::string(key) + ", languageCode: " + languageCode_);
    return std::string(key);
  }
  return fillPlaceholders(text->second, params);
}

void setCurrentTranslations(Translations translations) {
  current() = std::move(translations);
}

const Translations& currentTranslations() {
  // The reference stays valid across a language change, but references to texts inside it do not.
  return current();
}

std::string tr(std::string_view key, const TrParams& params) {
  return current().tr(key, params);
}

}  // namespace zorv
