/*
 * Shows a config-map form over the shell, works its inputs and compares the map it reports with
 * what the inputs display. makeForm builds the form from a fixed field list and an initial map;
 * its callback counts the changes and keeps the latest map. Widgets are found by label, which is
 * the field name in « », so most steps look them up anew after the form has changed. A filled
 * field is stored as JSON text inside a string, and a field just added as the empty string.
 */
#include "ui/config_map/config_map_form.h"

#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/switch.h>
#include <gtkmm/textview.h>

#include <string>
#include <vector>

#include "ui/config_map/config_map_strings_input.h"
#include "ui/support/gui_fixture.h"
#include "ui/support/screen_helpers.h"

namespace zorv::testing {
namespace {

// Each field has a kind of its own. "plain" has the one kind for which the form shows the kind's
// name instead of an input.
std::vector<ConfigMapItem> formFields() {
  return {{.name = "title", .type = ConfigMapTypes::string},
          {.name = "about", .type = ConfigMapTypes::multiline},
          {.name = "lang",
           .type = ConfigMapTypes::select,
           .options = ConfigMapOptions{{"en", "English"}, {"ru", "Russian"}}},
          {.name = "toc", .type = ConfigMapTypes::boolean},
          {.name = "authors", .type = ConfigMapTypes::strings},
          {.name = "count", .type = ConfigMapTypes::integerInput},
          {.name = "ratio", .type = ConfigMapTypes::decimalInput},
          {.name = "plain", .type = ConfigMapTypes::integer}};
}

class ConfigMapFormTest : public GuiTest {
 protected:
  ConfigMapForm& makeForm(Json initial) {
    form_ = Gtk::make_managed<ConfigMapForm>(ConfigMapForm::Params{
        .fields = formFields(),
        .initial = std::move(initial),
        .onChanged =
            [this](const ConfigMap& map) {
              // Only this callback sets the two members, so until the first change changes_ is 0
              // and last_ does not hold the initial map.
              ++changes_;
              last_ = map.toConfigJson();
            },
        .label = [](const std::string& name) { return "«" + name + "»"; },
        .icon = [](const std::string&) { return std::string("image-x-generic-symbolic"); },
    });
    shell_->add_overlay(*form_);
    form_->show();
    pumpEvents();
    return *form_;
  }
  template <typename T = Gtk::Widget>
  T* named(const std::string& name) {
    return findNamed<T>(*form_, name);
  }
  // Inserts one byte at a time at the end, so an input's filter judges each character by itself.
  // The text must be ASCII, since a single byte of a longer character is not valid UTF-8.
  void typeInto(Gtk::Entry& entry, const std::string& text) {
    for (const char c : text) {
      // Read again for each character, because a refused one leaves the length as it was.
      int position = entry.get_text_length();
      entry.insert_text(std::string(1, c), 1, position);
    }
    pumpEvents();
  }

  ConfigMapForm* form_ = nullptr;
  int changes_ = 0;
  Json last_;
};

TEST_F(ConfigMapFormTest, AddListOpensAddsAFieldAndStaysOpenWhileLocked) {
  auto& form = makeForm(Json::object());
  EXPECT_FALSE(form.addListOpen());
  EXPECT_EQ(named<Gtk::Button>("«title»"), nullptr);
  named<Gtk::Button>("«addFields»")->clicked();
  pumpEvents();
  ASSERT_NE(named<Gtk::Button>("«title»"), nullptr);
  ASSERT_NE(named<Gtk::Button>("«hideList»"), nullptr);

  // Picking a field closes the list as long as it is not locked.
  named<Gtk::Button>("«title»")->clicked();
  pumpEvents();
  // The field is present with the empty text, and the list closed again.
  EXPECT_EQ(last_, (Json{{"title", ""}}));
  EXPECT_EQ(changes_, 1);
  EXPECT_FALSE(form.addListOpen());
  ASSERT_NE(named<Gtk::Entry>("«title»"), nullptr);
  EXPECT_EQ(named<Gtk::Entry>("«title»")->get_text(), "");

  // One right click on the closed list both opens and locks it, so its button is now named after
  // hiding.
  rightClick(*named<Gtk::Button>("«addFields»"));
  pumpEvents();
  EXPECT_TRUE(form.locked());
  auto* locked = named<Gtk::Button>("«hideList»");
  ASSERT_NE(locked, nullptr);
  bool lockIcon = false;
  for (Gtk::Image* image : findAll<Gtk::Image>(*locked))
    lockIcon = lockIcon || image->get_icon_name() == "changes-prevent-symbolic";
  EXPECT_TRUE(lockIcon);
  locked->clicked();
  pumpEvents();
  EXPECT_TRUE(form.addListOpen());  // a tap does not close a locked list
  // The second click finds its button only because the locked list stays open after the first.
  named<Gtk::Button>("«about»")->clicked();
  named<Gtk::Button>("«count»")->clicked();
  pumpEvents();
  EXPECT_EQ(last_, (Json{{"title", ""}, {"about", ""}, {"count", ""}}));
  EXPECT_TRUE(form.addListOpen());

  // A second right click closes the locked list, which a plain click could not do.
  rightClick(*named<Gtk::Button>("«hideList»"));
  pumpEvents();
  EXPECT_FALSE(form.addListOpen());
  EXPECT_NE(named<Gtk::Button>("«addFields»"), nullptr);
}

TEST_F(ConfigMapFormTest, EachKindStoresItsOwnTextForm) {
  // Fields present with the empty text get an input at once, so the add list is not needed here.
  makeForm(Json{{"title", ""},
                {"about", ""},
                {"lang", ""},
                {"toc", ""},
                {"count", ""},
                {"ratio", ""},
                {"plain", "5"}});
  named<Gtk::Entry>("«title»")->set_text(R"(Tom "T")");
  // Stored with its outer quotes and with the inner ones escaped.
  EXPECT_EQ(last_["title"], R"("Tom \"T\"")");
  named<Gtk::TextView>("«about»")->get_buffer()->set_text("line 1\nline 2");
  // The buffer held a real newline; the raw string here expects the two characters of its JSON
  // escape.
  EXPECT_EQ(last_["about"], R"("line 1\nline 2")");
  auto* lang = named<Gtk::ComboBoxText>("«lang»");
  // Row -1 means nothing is chosen, as the empty text matches no option.
  EXPECT_EQ(lang->get_active_row_number(), -1);
  lang->set_active_id("ru");
  EXPECT_EQ(last_["lang"], R"("ru")");
  named<Gtk::Switch>("«toc»")->set_active(true);
  pumpEvents();
  EXPECT_EQ(last_["toc"], "true");

  // Number inputs refuse what their kind cannot hold, one keystroke at a time.
  typeInto(*named<Gtk::Entry>("«count»"), "-1.5x");
  // The point and the x are refused and the rest is kept: "-", "-1", "-15". Numbers are stored
  // without quotes.
  EXPECT_EQ(named<Gtk::Entry>("«count»")->get_text(), "-15");
  EXPECT_EQ(last_["count"], "-15");
  typeInto(*named<Gtk::Entry>("«ratio»"), "1.5.2");
  // Only the second point is refused: "1.5" stays and the 2 is added to it.
  EXPECT_EQ(named<Gtk::Entry>("«ratio»")->get_text(), "1.52");
  EXPECT_EQ(last_["ratio"], "1.52");

  // A kind without an input shows its name.
  EXPECT_TRUE(showsText(*form_, "integer"));
  EXPECT_EQ(last_["plain"], "5");
}

TEST_F(ConfigMapFormTest, StoredTextsOfTheWrongKindShowEmptyInputs) {
  // Three texts are not JSON of any kind. "de" is a valid JSON string but not one of the options
  // en and ru.
  makeForm(Json{{"title", "plain"}, {"lang", R"("de")"}, {"toc", "yes"}, {"authors", "oops"}});
  EXPECT_EQ(named<Gtk::Entry>("«title»")->get_text(), "");
  EXPECT_EQ(named<Gtk::ComboBoxText>("«lang»")->get_active_row_number(), -1);
  EXPECT_FALSE(named<Gtk::Switch>("«toc»")->get_active());
  EXPECT_EQ(findAll<ConfigMapStringsInput>(*form_).at(0)->rowTexts(), std::vector<std::string>{""});
  EXPECT_EQ(changes_, 0);  // showing changes nothing
}

TEST_F(ConfigMapFormTest, TheListOfTextsKeepsExactlyOneEmptyRow) {
  makeForm(Json{{"authors", R"(["Ann","","Bob"])"}});
  auto& list = *findAll<ConfigMapStringsInput>(*form_).at(0);
  // The empty text from the middle is dropped, and the one empty row stands at the end.
  EXPECT_EQ(list.rowTexts(), (std::vector<std::string>{"Ann", "Bob", ""}));
  auto entries = findAll<Gtk::Entry>(list);
  // Index 2 is the empty last row. Filling it adds a new empty row, which is shown but not stored.
  typeInto(*entries[2], "Cy");
  EXPECT_EQ(last_["authors"], R"(["Ann","Bob","Cy"])");
  EXPECT_EQ(list.rowTexts(), (std::vector<std::string>{"Ann", "Bob", "Cy", ""}));
  // The entries are searched again, since the row list has changed since the first search.
  findAll<Gtk::Entry>(list)[0]->set_text("");
  pumpEvents();
  EXPECT_EQ(last_["authors"], R"(["Bob","Cy"])");
  EXPECT_EQ(list.rowTexts(), (std::vector<std::string>{"Bob", "Cy", ""}));
}

TEST_F(ConfigMapFormTest, DeletingTheLastFieldLeavesNothingStored) {
  auto& form = makeForm(Json{{"count", "3"}});
  named<Gtk::Button>("«deleteField»: «count»")->clicked();
  pumpEvents();
  // The key itself is gone, unlike a field left with the empty text.
  EXPECT_EQ(last_, Json::object());
  EXPECT_EQ(form.map().fields(true).size(), 0u);
  EXPECT_EQ(named<Gtk::Entry>("«count»"), nullptr);
}

}  // namespace
}  // namespace zorv::testing
