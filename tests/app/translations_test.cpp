/*
 * Tests how interface texts are loaded from YAML files, looked up by key and filled with values,
 * then compares the shipped texts with the keys used in the sources. Loading works by namespace,
 * one file each: if the current language's file cannot be used, the whole namespace comes from the
 * settings language. The fixture writes a small English set into a temporary directory, and its
 * tests add, replace or break files there. The log sink, the installed language and the assets
 * variable are shared by the process, so tests that change them restore or clear them.
 */
#include "app/translations.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/assets_dir.h"
#include "app/source_assets_dir.h"
#include "runtime/logger.h"
#include "support/temp_dir.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;

// The checked-in tree, independent of ZORVAPP_ASSETS_DIR.
const fs::path kSourceRoot = fs::path(ZORV_SOURCE_ASSETS_DIR).parent_path();

// Application identifiers ("app.zorvapp.Zorvapp") look like keys but are never shown.
bool isApplicationId(const std::string& literal) {
  // Such an identifier begins with "app." and so fits the key pattern of the source scan; without
  // this filter it would be reported as a key that has no text.
  return literal.starts_with("app.zorvapp.");
}

// Collects log lines while it is in scope and then puts the earlier sink back. The sink holds this
// object's address, so the object must stay where it is, and nested captures must end in reverse
// order.
struct LogCapture {
  std::vector<std::pair<LogLevel, std::string>> lines;
  // Declared after lines, because members are initialised in order and the list must exist before
  // the sink can receive anything.
  LogSink previous = setLogSink(
      [this](LogLevel level, std::string_view line) { lines.emplace_back(level, line); });
  ~LogCapture() { setLogSink(std::move(previous)); }
};

// Creates the parent directories and replaces an existing file. Binary mode keeps the bytes as
// given. The temporary stream closes at the end of the statement, so the text is on file before a
// test loads it.
void writeFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Returns a set, so a translation may reorder or repeat placeholders: "{a} {b}" and "{b} {a} {a}"
// count as equal.
std::set<std::string> placeholders(const std::string& text) {
  static const std::regex placeholder(R"(\{[A-Za-z0-9_]+\})");
  std::set<std::string> names;
  for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it)
    names.insert(it->str());
  return names;
}

TEST(FillPlaceholders, InsertsNamedValuesAsPlainText) {
  const TrParams params = {{"minLen", "8"}, {"name", "{minLen} <b>&"}, {"n", ""}};
  struct Case {
    std::string text;
    std::string expected;
  };
  // Only an exact known name between braces is replaced; "{ minLen}" with its space, "{}" and
  // unknown names stay. In "{{minLen}}" the inner group is filled and the outer braces remain,
  // which gives "{8}".
  for (const auto& c : std::vector<Case>{
           {"at least {minLen} characters", "at least 8 characters"},
           {"{minLen}{minLen}", "88"},
           {"{name}", "{minLen} <b>&"},  // a value is never expanded again
           {"[{n}]", "[]"},
           {"{unknown} {minLen}", "{unknown} 8"},
           {"{ minLen} {} {{minLen}} {minLen", "{ minLen} {} {8} {minLen"},
           {"Пароль: {minLen} символов", "Пароль: 8 символов"},
           {"no placeholders", "no placeholders"},
       })
    EXPECT_EQ(fillPlaceholders(c.text, params), c.expected) << c.text;
}

// Gives each namespace an empty English file first, so that none is absent, and then overwrites
// app and auth with the texts the tests read. No Russian file is written here; tests that need one
// create it.
class TranslationsFiles : public ::testing::Test {
 protected:
  TranslationsFiles() {
    for (std::string_view ns : kTranslationNamespaces)
      writeFile(dir / "en" / (std::string(ns) + ".yaml"), "");
    writeFile(dir / "en" / "app.yaml", "title: \"App\"\ncrypt:\n  minLen: \"min {minLen}\"\n");
    writeFile(dir / "en" / "auth.yaml", "key.created: Created\n");
  }

  // Members are built before the constructor body runs, so the directory is there for the writes
  // above. Each test gets its own fixture object, and with it its own directory.
  testing::TempDir dir;
};

TEST_F(TranslationsFiles, LoadsNestedAndDottedKeysUnderTheirNamespace) {
  const auto translations = Translations::load(dir.path(), "en", "en");
  // Nested maps and dotted keys end up in the same flat form: minLen under crypt becomes
  // app.crypt.minLen, and key.created becomes auth.key.created.
  EXPECT_EQ(translations.texts(), (TranslationTexts{{"app.title", "App"},
                                                    {"app.crypt.minLen", "min {minLen}"},
                                                    {"auth.key.created", "Created"}}));
  EXPECT_EQ(translations.tr("app.crypt.minLen", {{"minLen", "8"}}), "min 8");
}

TEST_F(TranslationsFiles, KeyWithoutNamespaceIsAnApplicationText) {
  writeFile(dir / "en" / "app.yaml",
            "\"Clear google storage\": Clear it\ntitle: App\n\"auth.title\": Not auth\n");
  writeFile(dir / "en" / "auth.yaml", "title: Accounts\n");
  const auto translations = Translations::load(dir.path(), "en", "en");
  struct Case {
    const char* key;
    const char* expected;
  };
  // A key that does not start with a namespace is looked up under app, so "title" finds app.title.
  // The "auth.title" entry of app.yaml can be reached only as app.auth.title. A key with no text
  // comes back unchanged.
  for (const auto& c : std::vector<Case>{
           {"Clear google storage", "Clear it"},
           {"app.title", "App"},
           {"title", "App"},
           {"auth.title", "Accounts"},  // a namespace is never read from app.yaml
           {"app.auth.title", "Not auth"},
           {"Missing text", "Missing text"},
       })
    EXPECT_EQ(translations.tr(c.key), c.expected) << c.key;
  EXPECT_TRUE(translations.contains("Clear google storage"));
}

TEST_F(TranslationsFiles, NamespaceThatCannotBeLoadedComesFromTheSettingsLanguage) {
  // A good Russian file beside the broken one shows that the fallback is decided for each
  // namespace and not for the whole language.
  writeFile(dir / "ru" / "auth.yaml", "key.created: Создан\n");
  struct Case {
    const char* what;
    std::optional<std::string> ruApp;  // none: no file
  };
  // One bad value spoils the whole file: the rows with a list or a null value also hold a good
  // title, yet the English one is expected. The binary row passes its length because it starts
  // with a zero byte and would otherwise be empty.
  for (const auto& c : std::vector<Case>{
           {"missing", std::nullopt},
           {"unclosed list", "title: [Приложение\n"},
           {"list at the top", "- Приложение\n"},
           {"scalar at the top", "Приложение"},
           {"a list value", "title: Приложение\ncrypt: [a, b]\n"},
           {"a null value", "title: Приложение\ncrypt:\n"},
           {"a map key", "? [a]\n: b\n"},
           {"binary", std::string("\0\xff\xfe{[\x01", 7)},
       }) {
    // Clears the file of the row before; removing a file that is not there is no error.
    fs::remove(dir / "ru" / "app.yaml");
    if (c.ruApp)
      writeFile(dir / "ru" / "app.yaml", *c.ruApp);
    const auto translations = Translations::load(dir.path(), "ru", "en");
    EXPECT_EQ(translations.tr("app.title"), "App") << c.what;
    EXPECT_EQ(translations.tr("app.crypt.minLen", {{"minLen", "8"}}), "min 8") << c.what;
    EXPECT_EQ(translations.tr("auth.key.created"), "Создан") << c.what;
    EXPECT_EQ(translations.languageCode(), "ru");
  }
}

TEST_F(TranslationsFiles, ValidFileOfTheCurrentLanguageWinsEvenWithFewerKeys) {
  writeFile(dir / "ru" / "app.yaml", "crypt: {minLen: \"мин {minLen}\"}\n");
  // Starts before loading, so other lines may be caught too; the check below therefore looks for
  // one line among them.
  LogCapture log;
  const auto translations = Translations::load(dir.path(), "ru", "en");
  EXPECT_EQ(translations.tr("app.crypt.minLen", {{"minLen", "8"}}), "мин 8");
  // The fallback replaces whole files, never single keys: the Russian file is valid, so its absent
  // title yields the key although English has a text.
  EXPECT_EQ(translations.tr("app.title"), "app.title");
  EXPECT_THAT(log.lines, ::testing::Contains(std::pair<LogLevel, std::string>(
                             LogLevel::debug, "--- Missing Key: app.title, languageCode: ru")));
}

TEST_F(TranslationsFiles, NamespaceMissingInBothLanguagesLeavesItsKeysMissing) {
  fs::remove(dir / "en" / "auth.yaml");
  writeFile(dir / "ru" / "auth.yaml", "key: [unclosed\n");
  const auto translations = Translations::load(dir.path(), "ru", "en");
  // Starts after loading, so messages from the load cannot disturb the exact count below. The
  // second lookup finds its text and must log nothing.
  LogCapture log;
  EXPECT_EQ(translations.tr("auth.key.created", {{"x", "y"}}), "auth.key.created");
  EXPECT_EQ(translations.tr("app.title"), "App");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].first, LogLevel::debug);
  EXPECT_EQ(log.lines[0].second, "--- Missing Key: auth.key.created, languageCode: ru");
}

TEST(CurrentTranslations, FreeTrUsesTheInstalledLanguage) {
  setCurrentTranslations(Translations::load(assetsDir() / "i18n", "ru", "en"));
  EXPECT_EQ(tr("auth.keyCreated"), "Секретный ключ создан");
  // An empty set has no texts, so tr gives the key back; it also keeps the Russian texts from
  // reaching later tests.
  setCurrentTranslations(Translations());
  EXPECT_EQ(tr("auth.keyCreated"), "auth.keyCreated");
}

TEST(AssetsDir, EnvironmentOverridesTheSourceTree) {
  // Needs the variable to be unset when the test starts.
  EXPECT_EQ(assetsDir(), kSourceRoot / "assets");
  ::setenv("ZORVAPP_ASSETS_DIR", "/tmp/другие assets", 1);
  // The variable is read again on this call and not remembered from the first one.
  EXPECT_EQ(assetsDir(), fs::path("/tmp/другие assets"));
  ::unsetenv("ZORVAPP_ASSETS_DIR");
}

// Every key the code uses has a text in each language, and the languages agree on keys and on
// the placeholders of each text.
TEST(ShippedTranslations, CoverEveryKeyUsedInTheSourcesInEveryLanguage) {
  const fs::path i18n = kSourceRoot / "assets" / "i18n";
  std::map<std::string, TranslationTexts> languages;
  for (const char* lang : {"en", "ru"}) {
    for (std::string_view ns : kTranslationNamespaces) {
      const auto file = i18n / lang / (std::string(ns) + ".yaml");
      auto texts = loadTranslationFile(file, ns);
      ASSERT_TRUE(texts) << file;
      // merge keeps the entry already there when a key repeats; the namespace prefix keeps the
      // files' keys apart.
      languages[lang].merge(*texts);
    }
  }

  // Matches quoted literals of letters and dots behind a namespace. The namespaces are spelled out
  // here, so a new one in kTranslationNamespaces has to be added by hand.
  static const std::regex keyLiteral(R"re("((app|auth|doc|drop|flow|data|info)\.[A-Za-z.]+)")re");
  // Any text handed to tr() as written, with or without a namespace.
  static const std::regex trLiteral(R"re(\btr\("([^"]+)")re");
  std::set<std::string> used;
  for (const auto& entry : fs::recursive_directory_iterator(kSourceRoot / "src")) {
    if (!entry.is_regular_file())
      continue;
    std::ifstream in(entry.path());
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    // Both patterns hold the literal in group 1, so one loop serves them. translationKey adds the
    // app namespace where there is none, and the set drops keys found twice.
    for (const std::regex* pattern : {&keyLiteral, &trLiteral})
      for (std::sregex_iterator it(text.begin(), text.end(), *pattern), end; it != end; ++it)
        if (!isApplicationId((*it)[1].str()))
          used.insert(translationKey((*it)[1].str()));
  }
  // Without these two checks an empty scan would let the coverage loop pass with nothing compared.
  EXPECT_TRUE(used.contains("app.crypt.minLen")) << "the source scan found nothing";
  EXPECT_TRUE(used.contains("app.Count google storage")) << "the tr() scan found nothing";

  for (const auto& [lang, texts] : languages) {
    for (const auto& key : used) {
      // A prefix handed to the accept dialog names three texts.
      const bool dialogPrefix = texts.contains(key + ".title") && texts.contains(key + ".body") &&
                                texts.contains(key + ".buttonLabel");
      EXPECT_TRUE(texts.contains(key) || dialogPrefix) << key << " has no " << lang << " text";
    }
    for (const auto& [key, text] : texts)
      EXPECT_FALSE(text.empty()) << key << " is empty in " << lang;
  }
  const auto& en = languages["en"];
  const auto& ru = languages["ru"];
  for (const auto& [key, text] : en) {
    const auto other = ru.find(key);
    if (other == ru.end())
      ADD_FAILURE() << key << " is in en only";
    else
      EXPECT_EQ(placeholders(text), placeholders(other->second)) << key;
  }
  // The loop above starts from the English keys and cannot see extra Russian ones, so the other
  // direction is checked here.
  for (const auto& [key, text] : ru)
    EXPECT_TRUE(en.contains(key)) << key << " is in ru only";
}

}  // namespace
}  // namespace zorv
