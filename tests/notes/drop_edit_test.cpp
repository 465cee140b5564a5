/*
 * Tests the drop editor from a change call down to the stored record, then the form that sits on
 * top of it. DropEditCubit holds two versions of the open drop: latest() has each accepted change
 * at once, while state() follows after a successful write. Title and body changes wait for 300 ms
 * of quiet; the other changes are written immediately and take waiting ones along. A manual
 * scheduler moves time, so delays and stamps can be checked exactly, and a database listener
 * counts the writes. DropFormCubit passes edits from the controls to the editor and stays bound to
 * the first drop loaded after its creation.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documents/doc_enums.h"
#include "documents/drop_doc.h"
#include "documents/json.h"
#include "documents/timestamp.h"
#include "documents/zorv_id.h"
#include "notes/drop_edit_cubit.h"
#include "notes/drop_form_logic.h"
#include "notes/init_new_doc.h"
#include "runtime/logger.h"
#include "runtime/main_loop.h"
#include "runtime/manual_scheduler.h"
#include "runtime/scheduler.h"
#include "storage/database.h"
#include "storage/line_codec.h"
#include "storage/store.h"
#include "support/temp_dir.h"

namespace zorv {
namespace {

using namespace std::chrono_literals;

// Plain lines, but every write fails while `failing` is set, as on a full disk.
class FailingCodec final : public LineCodec {
 public:
  std::string signature() const override { return "plain"; }
  std::string encode(std::string_view jsonText) const override {
    // Only encoding fails, so stored records can still be decoded while writes are refused.
    if (failing)
      throw DatabaseError("no space left on device");
    return std::string(jsonText);
  }
  std::string decode(std::string_view line) const override { return std::string(line); }

  // Flipped through codec_, the same object the database was opened with, so it takes effect on
  // the store already in use.
  mutable bool failing = false;
};

// Gives each test its own database, clock and editor. Member order matters: the directory,
// scheduler and store come before the cubit that uses them and so outlive it, and the subscription
// comes last, so it ends before the counter that its callback changes.
class DropEditTest : public ::testing::Test {
 protected:
  DropEditTest() {
    // Adds the batch size, so writes_ counts changed records and not notifications. The
    // subscription starts in the constructor body, when the store and the counter already exist.
    subscription_ = drops_.database().listen(
        "drops", [this](const ChangeBatch& batch) { writes_ += static_cast<int>(batch.size()); });
  }

  // A stored text drop with a title and a date.
  DropDoc storeDrop(const std::string& title = "Old") {
    DropDoc drop = initNewDrop("work", DropType::text);
    drop.title = title;
    drop.occurredOn = "2025-01-01";
    blockOn(drops_.put(drop.id, drop));
    scheduler_.advance(1s);  // later stamps differ from createdAt
    // The put above was counted too; starting from zero lets a test see its own writes alone.
    writes_ = 0;
    return drop;
  }
  DropDoc open(const std::string& title = "Old") {
    const DropDoc drop = storeDrop(title);
    // EXPECT is used because ASSERT returns without a value and does not compile in a function
    // that returns a DropDoc.
    EXPECT_TRUE(blockOn(cubit_.load(drop.id)));
    return drop;
  }
  // Reads back through the store, so tests compare what was really written and not the copy held
  // by the cubit.
  DropDoc stored(const std::string& id) { return blockOn(drops_.get(id)).value(); }

  testing::TempDir dir_;
  ManualScheduler scheduler_;
  ScopedScheduler scoped_{scheduler_};
  std::shared_ptr<FailingCodec> codec_ = std::make_shared<FailingCodec>();
  Store<DropDoc> drops_{"drops", Database::open(dir_ / "zorvapp_drops.db", codec_, {"drops"})};
  std::string area_ = "work";
  // The area is passed as a function, so a test can change area_ after the cubit has been built
  // and the next new drop picks it up.
  DropEditCubit cubit_{drops_, [this] { return area_; }, scheduler_};
  int writes_ = 0;
  Subscription subscription_;
};

// A missing type and an unknown one such as "poem" both fall back to a text drop. The new drop is
// written once during load, before any edit.
TEST_F(DropEditTest, LoadWithoutIdStoresANewDropOfTheNamedTypeInTheFilterArea) {
  struct Case {
    std::optional<std::string> type;
    DropType expectedType;
    std::vector<Json> expectedBody;
  };
  const std::vector<Case> cases = {
      {std::nullopt, DropType::text, {Json{{"insert", "\n"}}}},
      {"text", DropType::text, {Json{{"insert", "\n"}}}},
      {"list", DropType::list, {Json{{"check", true}}}},
      {"poem", DropType::text, {Json{{"insert", "\n"}}}},
  };
  for (const auto& c : cases) {
    area_ = "home";
    writes_ = 0;
    ASSERT_TRUE(blockOn(cubit_.load(std::nullopt, c.type))) << c.type.value_or("absent");
    const DropDoc& drop = cubit_.state();
    EXPECT_EQ(writes_, 1);
    EXPECT_EQ(stored(drop.id), drop);
    EXPECT_EQ(drop.type, c.expectedType);
    EXPECT_EQ(drop.body, c.expectedBody);
    EXPECT_EQ(drop.area, "home");
    EXPECT_EQ(drop.title, "");
    // The manual clock stands still between load and this check, so exact equality is possible.
    EXPECT_EQ(drop.createdAt, now());
    EXPECT_EQ(drop.updatedAt, drop.createdAt);
    // Just the part of the id before the first dash is compared: it is derived from the creation
    // time, while the remainder may differ between two ids.
    const std::string idTime = ZorvId::customId(*parseTimestamp(drop.createdAt));
    EXPECT_EQ(drop.id.substr(0, drop.id.find('-')), idTime.substr(0, idTime.find('-')));
    EXPECT_EQ(drop.options, DocOptions{});
    EXPECT_TRUE(drop.flows.empty() && drop.readIn.empty() && drop.tags.empty());
    EXPECT_FALSE(drop.occurredOn || drop.deletedAt || drop.label);
    scheduler_.advance(1s);
  }
}

TEST_F(DropEditTest, AnUnknownOrUnreadableIdReturnsFalseAndKeepsTheOpenDrop) {
  // The qualifier is needed because the new variable has the same name as the method and already
  // hides it in its own initializer.
  const DropDoc open = this->open();
  // Written straight to the database, past the typed store, because a body entry that is a number
  // cannot be read as a drop.
  drops_.database().put("drops", "bad", Json{{"id", "bad"}, {"body", Json::array({1})}});
  writes_ = 0;

  EXPECT_FALSE(blockOn(cubit_.load(std::string("missing"))));
  EXPECT_FALSE(blockOn(cubit_.load(std::string("bad"))));
  EXPECT_EQ(cubit_.state(), open);
  EXPECT_EQ(writes_, 0);
}

TEST_F(DropEditTest, TypingATitleWritesOnceAfterTheQuietPeriod) {
  const DropDoc drop = open();
  // Each keystroke restarts the 300 ms wait. They fall at 0, 200 and 400 ms and the loop ends at
  // 600 ms, so the write is due at 700 ms: 99 ms more is too early and one further millisecond
  // triggers it.
  for (const char* title : {"N", "Ne", "New"}) {
    cubit_.setTitle(title);
    scheduler_.advance(200ms);
  }
  EXPECT_EQ(writes_, 0);
  // Until the write, the new title is visible in latest() alone.
  EXPECT_EQ(cubit_.state().title, "Old");
  EXPECT_EQ(cubit_.latest().title, "New");

  scheduler_.advance(99ms);
  EXPECT_EQ(writes_, 0);
  scheduler_.advance(1ms);
  EXPECT_EQ(writes_, 1);
  EXPECT_EQ(cubit_.state().title, "New");
  // The stamp is the time of the last edit, not of the write, and so lies 300,000 microseconds
  // back.
  EXPECT_EQ(cubit_.state().updatedAt, formatTimestamp(scheduler_.clock().nowMicros() - 300'000));
  EXPECT_EQ(stored(drop.id), cubit_.state());
}

TEST_F(DropEditTest, UnchangedValuesWriteNothing) {
  DropDoc drop = storeDrop();
  drop.body = {Json{{"insert", "bold"}, {"attributes", {{"bold", true}, {"italic", true}}}},
               Json{{"insert", "\n"}}};
  blockOn(drops_.put(drop.id, drop));
  ASSERT_TRUE(blockOn(cubit_.load(drop.id)));
  writes_ = 0;

  cubit_.setTitle("Old");
  // The editor may write attributes in another order: still the same document.
  cubit_.setBody(Json::parse(
      R"([{"attributes":{"italic":true,"bold":true},"insert":"bold"},{"insert":"\n"}])"));
  cubit_.setOccurred("2025-01-01");
  // This value is no array, and the next is an array whose entries are no objects. Both are
  // ignored and leave the body as it was.
  cubit_.setBody(Json("not a body"));
  cubit_.setBody(Json::array({1, 2}));
  scheduler_.advance(1s);
  EXPECT_EQ(writes_, 0);
  EXPECT_EQ(cubit_.state(), drop);

  // A body that does differ is saved after the quiet period.
  cubit_.setBody(Json::parse(R"([{"insert":"bold"},{"insert":"\n"}])"));
  scheduler_.advance(300ms);
  EXPECT_EQ(writes_, 1);
  EXPECT_EQ(stored(drop.id).body.front(), (Json{{"insert", "bold"}}));
}

// An empty string stands for no date: it is stored as an absent value, not as "". Clearing again
// changes nothing and so causes no write.
TEST_F(DropEditTest, ClearingTheDateRemovesItOnceAndThenWritesNothing) {
  const DropDoc drop = open();
  cubit_.setOccurred("");
  EXPECT_EQ(writes_, 1);
  EXPECT_EQ(cubit_.state().occurredOn, std::nullopt);
  EXPECT_EQ(stored(drop.id).occurredOn, std::nullopt);

  cubit_.setOccurred("");
  EXPECT_EQ(writes_, 1);
}

TEST_F(DropEditTest, ImmediateChangesAreStoredAndPublishedAtOnce) {
  struct Case {
    const char* name;
    std::function<void(DropEditCubit&)> change;
    std::function<bool(const DropDoc&)> holds;
  };
  const std::vector<Case> cases = {
      {"occurred", [](auto& c) { c.setOccurred("2025-02-03"); },
       [](const DropDoc& d) { return d.occurredOn == "2025-02-03"; }},
      {"tags",
       [](auto& c) {
         c.setTags(TextSet{"idea", "work"});
       },
       [](const DropDoc& d) {
         return d.tags == TextSet{"idea", "work"};
       }},
      {"area lower-cased", [](auto& c) { c.setArea("ÄRGER Home"); },
       [](const DropDoc& d) { return d.area == "ärger home"; }},
      {"readIn",
       [](auto& c) {
         c.setReadIn({"home", "work"});
       },
       [](const DropDoc& d) {
         return d.readIn == std::vector<std::string>{"home", "work"};
       }},
      {"flows",
       [](auto& c) {
         c.setFlows(DropFlows{{"f1", "2025-01-01 00:00:00.000Z"}});
       },
       [](const DropDoc& d) { return d.flows.contains("f1"); }},
      {"trash", [](auto& c) { c.moveToTrash(); },
       [](const DropDoc& d) { return d.deletedAt == now(); }},
  };
  for (const auto& c : cases) {
    // Each case starts with a fresh drop, and open() also sets the write counter back to zero.
    const DropDoc drop = open();
    c.change(cubit_);
    // The scheduler has not advanced since the change, so this write cannot come from a timer.
    EXPECT_EQ(writes_, 1) << c.name;
    EXPECT_FALSE(cubit_.hasPendingSave()) << c.name;
    EXPECT_TRUE(c.holds(cubit_.state())) << c.name;
    EXPECT_EQ(cubit_.state().updatedAt, now()) << c.name;
    EXPECT_EQ(stored(drop.id), cubit_.state()) << c.name;
  }
}

TEST_F(DropEditTest, TogglingAnOptionTwiceRestoresItWithTwoStampedWrites) {
  const DropDoc drop = open();
  cubit_.toggleOption("blur");
  EXPECT_TRUE(stored(drop.id).options.blur);
  const std::string firstStamp = cubit_.state().updatedAt;
  // Without this step both toggles would carry the same stamp and the comparison of stamps below
  // would fail.
  scheduler_.advance(1s);
  cubit_.toggleOption("blur");

  EXPECT_EQ(writes_, 2);
  // The options are back at their defaults, yet the second toggle was written as well, because it
  // differs from the state just before it.
  EXPECT_EQ(stored(drop.id).options, DocOptions{});
  EXPECT_NE(cubit_.state().updatedAt, firstStamp);
  EXPECT_NE(firstStamp, drop.updatedAt);
}

TEST_F(DropEditTest, TwoDelayedChangesWithinOneWindowAreBothSaved) {
  const DropDoc drop = open();
  cubit_.setTitle("Title");
  scheduler_.advance(100ms);
  cubit_.setBody(Json::parse(R"([{"insert":"body\n"}])"));
  // The body change at 100 ms restarts the wait, so the shared write comes at 400 ms. A separate
  // timer for the title would have fired at 300 ms and made two writes.
  scheduler_.advance(300ms);

  EXPECT_EQ(writes_, 1);
  EXPECT_EQ(stored(drop.id).title, "Title");
  EXPECT_EQ(stored(drop.id).body, (std::vector<Json>{Json{{"insert", "body\n"}}}));
  EXPECT_EQ(cubit_.state(), stored(drop.id));
}

TEST_F(DropEditTest, AnImmediateChangeCarriesThePendingDelayedOneAndNothingOverwritesIt) {
  const DropDoc drop = open();
  cubit_.setTitle("Title");
  scheduler_.advance(100ms);
  cubit_.setTags(TextSet{"idea"});

  EXPECT_EQ(stored(drop.id).title, "Title");
  EXPECT_EQ(stored(drop.id).tags, TextSet{"idea"});
  // Runs well past the time when the delayed title save was due; a leftover timer would show up as
  // a second write.
  scheduler_.advance(1s);
  EXPECT_EQ(writes_, 1);
  EXPECT_EQ(stored(drop.id).tags, TextSet{"idea"});
  EXPECT_EQ(cubit_.state(), stored(drop.id));

  // Reverting the title while its save is pending must still save the revert.
  cubit_.setTitle("Draft");
  // This equals the title in state(), so a comparison with state() would take it for unchanged and
  // let "Draft" be saved. The comparison has to use latest().
  cubit_.setTitle("Title");
  scheduler_.advance(300ms);
  EXPECT_EQ(stored(drop.id).title, "Title");
}

TEST_F(DropEditTest, OpeningAnotherDropOrClosingWritesThePendingSaveFirst) {
  const DropDoc second = storeDrop("Second");
  const DropDoc first = open();
  cubit_.setTitle("Typed");
  // Loading has to write the waiting title under the first drop's id before the state is replaced.
  ASSERT_TRUE(blockOn(cubit_.load(second.id)));

  EXPECT_EQ(stored(first.id).title, "Typed");
  scheduler_.advance(1s);
  EXPECT_EQ(cubit_.state().id, second.id) << "a late save must not bring the first drop back";

  cubit_.setTitle("Last words");
  // Closing writes the waiting title at once, with no need to advance the clock. Changes made
  // after it are ignored.
  cubit_.close();
  EXPECT_EQ(stored(second.id).title, "Last words");
  cubit_.setTitle("After close");
  scheduler_.advance(1s);
  EXPECT_EQ(stored(second.id).title, "Last words");
}

TEST_F(DropEditTest, AFailedWriteIsLoggedAndTheChangeGoesWithTheNextSave) {
  const DropDoc drop = open();
  std::vector<std::string> errors;
  // The sink captures a local vector by reference, so the previous sink has to be put back before
  // this test returns.
  const LogSink previous = setLogSink([&errors](LogLevel level, std::string_view line) {
    if (level == LogLevel::error)
      errors.emplace_back(line);
  });

  codec_->failing = true;
  // The write fails inside this call. The tags stay in the unsaved version, while state() keeps
  // matching the last stored drop.
  cubit_.setTags(TextSet{"idea"});
  EXPECT_EQ(cubit_.state(), drop) << "an unsaved change is not published";
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors.front().find("idea"), std::string::npos) << "no content in the log";

  codec_->failing = false;
  // The test sets just the title here; the tags reach the store because the save writes the whole
  // unsaved version.
  cubit_.setTitle("Retry");
  scheduler_.advance(300ms);
  setLogSink(previous);
  EXPECT_EQ(stored(drop.id).tags, TextSet{"idea"});
  EXPECT_EQ(stored(drop.id).title, "Retry");
}

// With no drop loaded there is no record to save to, so both the delayed and the immediate kind of
// change are dropped.
TEST_F(DropEditTest, ChangesBeforeAnyDropIsOpenWriteNothing) {
  cubit_.setTitle("orphan");
  cubit_.setTags(TextSet{"x"});
  scheduler_.advance(1s);
  EXPECT_EQ(writes_, 0);
  EXPECT_TRUE(blockOn(drops_.allIds()).empty());
}

// --- the form ---

class DropFormTest : public DropEditTest {
 protected:
  // Controls that behave like real ones: filling them fires the change callbacks.
  DropFormControls echoingControls() {
    return {.setTitle =
                [this](const std::string& title) {
                  shownTitle_ = title;
                  // The echo needs form_ to be assigned already, so it relies on the form not
                  // filling its controls from within its own constructor.
                  form_->titleChanged(title);
                },
            .setBody =
                [this](const std::vector<Json>& delta) {
                  shownBody_ = delta;
                  form_->bodyChanged(Json(delta));
                }};
  }

  std::unique_ptr<DropFormCubit> form_;
  // Empty until the form fills the control, which tells "never filled" apart from "filled with an
  // empty title".
  std::optional<std::string> shownTitle_;
  std::optional<std::vector<Json>> shownBody_;
};

TEST_F(DropFormTest, TakesOverTheFirstOpenedTextDropOnlyAndRoutesChanges) {
  const DropDoc earlier = open("Earlier");
  form_ = std::make_unique<DropFormCubit>(cubit_, echoingControls());
  // The editor has a drop open, but the form has not taken one over yet, so this text must not
  // reach "Earlier".
  form_->titleChanged("typed before the drop arrived");
  // A failed load delivers no drop, and the form goes on waiting for one.
  EXPECT_FALSE(blockOn(cubit_.load(std::string("missing"))));
  EXPECT_EQ(form_->state().id, "");

  // Reopening the drop that is already open still fills the form.
  ASSERT_TRUE(blockOn(cubit_.load(earlier.id)));
  EXPECT_EQ(form_->state().id, earlier.id);
  EXPECT_FALSE(form_->isList());
  EXPECT_EQ(shownTitle_, "Earlier");
  EXPECT_EQ(shownBody_, earlier.body);
  scheduler_.advance(1s);
  EXPECT_EQ(writes_, 0) << "filling the controls saves nothing";

  form_->titleChanged("Edited");
  form_->bodyChanged(Json::parse(R"([{"insert":"text\n"}])"));
  // List items are ignored on a text drop; otherwise they would replace the body set just above.
  form_->updateListItems({Json{{"check", true}}});
  scheduler_.advance(300ms);
  EXPECT_EQ(writes_, 1);
  EXPECT_EQ(stored(earlier.id).title, "Edited");
  EXPECT_EQ(stored(earlier.id).body.front(), (Json{{"insert", "text\n"}}));

  // The editor moves on to another drop: this form neither follows nor edits it.
  const DropDoc other = open("Other");
  // The form keeps its first drop although the cubit now holds another. An edit from it must be
  // discarded, or it would land in "Other".
  EXPECT_EQ(form_->state().id, earlier.id);
  form_->titleChanged("stale screen");
  scheduler_.advance(1s);
  EXPECT_EQ(stored(other.id).title, "Other");
}

TEST_F(DropFormTest, AListDropFillsTheItemsAndSavesTheirChanges) {
  form_ = std::make_unique<DropFormCubit>(cubit_, echoingControls());
  ASSERT_TRUE(blockOn(cubit_.load(std::nullopt, std::string("list"))));
  const std::string id = cubit_.state().id;

  EXPECT_TRUE(form_->isList());
  EXPECT_EQ(form_->listItems(), (std::vector<Json>{Json{{"check", true}}}));
  EXPECT_EQ(shownTitle_, "");
  // A list body goes to listItems() and never to the text control, while the title control is
  // filled as usual.
  EXPECT_EQ(shownBody_, std::nullopt);

  const std::vector<Json> items = {Json{{"check", true}}, Json{{"text", "milk"}}};
  // The counterpart of the text case: text from the body editor is ignored on a list drop, so the
  // items below are what gets saved.
  form_->bodyChanged(Json::parse(R"([{"insert":"ignored\n"}])"));
  form_->updateListItems(items);
  EXPECT_EQ(form_->listItems(), items);
  // The waiting save belongs to the editor cubit, which stays open, so its timer still fires after
  // the form is closed.
  form_->close();
  scheduler_.advance(300ms);
  EXPECT_EQ(stored(id).body, items) << "closing the form keeps the pending save";
}

}  // namespace
}  // namespace zorv
