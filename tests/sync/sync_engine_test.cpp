/*
 * Runs SyncEngine against a fake Yandex disk, with local stores in a temporary folder, and checks
 * which side wins, what is recorded and what a failure leaves behind. Tests place plain records
 * with putLocal and encrypted files with putRemote, run one step, a pass or a whole run, then read
 * both sides back. Listings put ids on the shared SyncStack and runs take them from it, so some
 * tests drain it before they count. The fixture sets up the account first, because the remote
 * files are encrypted with the crypt from the account's state.
 */
#include "sync/sync_engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documents/json.h"
#include "documents/json_text.h"
#include "fake_disk/fake_google_drive.h"
#include "fake_disk/fake_yandex_disk.h"
#include "runtime/logger.h"
#include "runtime/main_loop.h"
#include "runtime/when_all.h"
#include "storage/database.h"
#include "storage/line_codec.h"
#include "storage/settings_box.h"
#include "support/temp_dir.h"
#include "sync/auth_current_cubit.h"
#include "sync/held_deletions.h"
#include "sync/service_addresses.h"
#include "sync/sync_cubit.h"
#include "sync/sync_stack.h"

namespace zorv {
namespace {

using fakes::FakeRequest;
using fakes::FakeResponse;
using fakes::FakeYandexDisk;

constexpr const char* kAccountKey = "the account's own secret key";
constexpr const char* kAccountId = "ivan@yandex";
// A day apart in the same fixed format, so the two also sort in this order as text.
constexpr const char* kEarly = "2025-03-01 10:00:00.000Z";
constexpr const char* kLate = "2025-03-02 10:00:00.000Z";

// The body is an array, the shape of a drop; a later test puts an object there to make the record
// look like a flow.
Json dropRecord(const std::string& id, const std::string& updatedAt, const std::string& title) {
  return Json{{"id", id},
              {"title", title},
              {"createdAt", kEarly},
              {"updatedAt", updatedAt},
              {"deletedAt", nullptr},
              {"body", Json::array({Json{{"insert", "hi\n"}}})}};
}

// whenAll gives results, so each concurrent step hands its outcome over this way.
Task<int> keep(Task<SyncOutcome> step, SyncOutcome* outcome) {
  *outcome = co_await step;
  co_return 0;
}

// Wraps queueStep, which gives no value, so that it fits into one whenAll list with the other
// steps.
Task<int> tick(SyncEngine& engine) {
  Task<void> step = engine.queueStep();
  co_await step;
  co_return 0;
}

class SyncEngineTest : public ::testing::Test {
 protected:
  SyncEngineTest() {
    // Waits until the set-up is over, since the crypt is read from the state it leaves. A test
    // that sets another account later does not change crypt_.
    blockOn(auth_->setAndWait(account()));
    crypt_ = auth_->state().crypt;
  }

  // Gives each store a database file of its own in the temporary folder.
  std::unique_ptr<Database> open(const std::string& store) {
    return Database::open(dir_.path() / ("zorvapp_" + store + ".db"),
                          std::make_shared<PlainLineCodec>(), {store});
  }
  ServiceAddresses addresses() const {
    ServiceAddresses addresses = ServiceAddresses::defaults();
    addresses.yandexDiskUrl = fake_.baseUrl();
    return addresses;
  }
  static AuthDoc account() {
    // The name and the disk type make up the id "ivan@yandex", which kAccountId repeats.
    return AuthDoc::init(std::nullopt, DiskType::yandex, "ivan", std::nullopt, "yandex-token")
        .withKey(kAccountKey);
  }

  void putLocal(const Json& record) {
    // Writes the raw record to the database, not through DropDoc, so a test can compare it whole
    // with what is there later.
    drops_.database().put("drops", record["id"].get<std::string>(), record);
  }
  std::optional<Json> local(const std::string& id) { return drops_.database().get("drops", id); }
  // A file as another device with the same account key would upload it.
  void putRemote(const std::string& id, const std::string& plainText, const std::string& updatedAt,
                 const std::string& type = "drop") {
    // Only the record itself is encrypted; id, type and time also stand in the envelope in plain
    // form. Passing them separately lets a test make the envelope and its content disagree.
    const ZorvDiskDoc envelope{.id = id,
                               .data = *blockOn(crypt_->encryptAesString(plainText)),
                               .type = type,
                               .updatedAt = updatedAt};
    fake_.putFile("-drops/" + id, envelope.toText());
  }
  void putRemote(const Json& record) {
    putRemote(record["id"].get<std::string>(), record.dump(), record["updatedAt"]);
  }
  std::optional<Json> remote(const std::string& id) {
    const auto content = fake_.content("-drops/" + id);
    if (!content)
      return std::nullopt;
    // Undoes putRemote in reverse: parse the envelope, decrypt its data, parse the record inside.
    // No file gives an empty result.
    const ZorvDiskDoc envelope = ZorvDiskDoc::fromJson(parseJsonText(*content));
    return parseJsonText(*blockOn(crypt_->decryptAesString(envelope.data)));
  }
  std::optional<SyncDoc> syncDoc(const std::string& id) {
    // The key joins account and document, so the same document can have one record for each
    // account.
    return blockOn(syncs_.get(SyncDoc::joinId(kAccountId, id)));
  }
  std::string remoteModified(const std::string& id) {
    // The time the disk gives the file, which is not the updatedAt inside the document.
    return blockOn(auth_->state().disk->info(ZorvDir::drops, id))->modified;
  }
  // Runs one document directly, without going through the queue.
  SyncOutcome step(const std::string& id) { return blockOn(engine_.syncDocData({id})); }
  // Counts since the last clearRequests; a test that does not clear has to compare before and
  // after.
  int requestsWhere(const std::function<bool(const FakeRequest&)>& match) {
    int count = 0;
    for (const FakeRequest& request : fake_.server().requests())
      count += match(request) ? 1 : 0;
    return count;
  }
  static bool isListing(const FakeRequest& request) {
    return request.method == "GET" && request.hasParam("limit");
  }
  // The PUT of a file's bytes to its upload link (folders are made with PUT too).
  static bool isUpload(const FakeRequest& request) {
    return request.method == "PUT" && request.path != "/v1/disk/resources";
  }
  void putRemoteDeletions(int count) {
    // The ids run d0, d1 and so on, the same as in putLocalDrops, so these deletions name the
    // first `count` local drops.
    for (int i = 0; i < count; ++i) {
      const std::string id = "d" + std::to_string(i);
      fake_.putFile("-deleted/" + id, ZorvDiskDoc::deleted(id, "drop").toText());
    }
  }
  void putLocalDrops(int count) {
    for (int i = 0; i < count; ++i)
      putLocal(dropRecord("d" + std::to_string(i), kEarly, "Note"));
  }
  std::vector<std::string> deletionLog() { return blockOn(deleted_.store().allIds()); }

  // The folder comes first because the databases below are opened in it, and it is removed last,
  // after they are gone.
  testing::TempDir dir_;
  Store<DropDoc> drops_{"drops", open("drops")};
  Store<FlowDoc> flows_{"flows", open("flows")};
  Store<SyncDoc> syncs_{"syncs", open("syncs")};
  DeletedStore deleted_{open("deleted")};
  std::unique_ptr<SettingsBox> box_ =
      SettingsBox::open(dir_.path() / "keys.db", std::make_shared<PlainLineCodec>());
  SyncCubit syncCubit_;
  SyncStack stack_{syncCubit_};
  FakeYandexDisk fake_;
  std::shared_ptr<HttpClient> http_ = std::make_shared<HttpClient>();
  // addresses() reads fake_ and the cubit gets box_ and http_, so all three must be declared above
  // this line.
  std::unique_ptr<AuthCurrentCubit> auth_ =
      std::make_unique<AuthCurrentCubit>(*box_, addresses(), http_);
  HeldDeletions held_{*box_};
  // Built from the stores, the stack, the account and the held deletions, so it has to stay below
  // them.
  SyncEngine engine_{
      {drops_, flows_, syncs_, deleted_, stack_, *auth_, held_},
  };
  std::shared_ptr<const ZorvCrypt> crypt_;
};

TEST_F(SyncEngineTest, DirectionFollowsTheDocumentsOwnTimes) {
  // One row is one document. In "newer-here" the local time is a day later, so the step uploads
  // and both sides end with the title "local"; in "same" the times match, so nothing moves and the
  // two titles stay different.
  const struct {
    const char* id;
    const char* localAt;   // nullptr: no local record
    const char* remoteAt;  // nullptr: no remote file
    SyncOutcome outcome;
    const char* localAfter;  // the title each side holds afterwards
    const char* remoteAfter;
  } cases[] = {
      {"newer-here", kLate, kEarly, SyncOutcome::uploaded, "local", "local"},
      {"older-here", kEarly, kLate, SyncOutcome::downloaded, "remote", "remote"},
      {"same", kEarly, kEarly, SyncOutcome::equal, "local", "remote"},
      {"only-here", kLate, nullptr, SyncOutcome::uploaded, "local", "local"},
      {"only-there", nullptr, kLate, SyncOutcome::downloaded, "remote", "remote"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    if (c.localAt)
      putLocal(dropRecord(c.id, c.localAt, "local"));
    // The empty time is only a filler for "only-here", whose remote record is built but not
    // stored.
    Json remoteRecord = dropRecord(c.id, c.remoteAt ? c.remoteAt : "", "remote");
    // An extra field, to show that a download keeps the record whole.
    remoteRecord["fromAnotherVersion"] = Json{{"kept", true}};
    if (c.remoteAt)
      putRemote(remoteRecord);

    EXPECT_EQ(step(c.id), c.outcome);
    const auto here = local(c.id);
    const auto there = remote(c.id);
    ASSERT_TRUE(here && there);
    EXPECT_EQ((*here)["title"], c.localAfter);
    EXPECT_EQ((*there)["title"], c.remoteAfter);
    if (std::string(c.localAfter) == "remote") {
      EXPECT_EQ(*here, remoteRecord);  // stored exactly as it came
    }
    const auto record = syncDoc(c.id);
    ASSERT_TRUE(record);
    // The sync record keeps two times: the document's own and the one the disk gave the file. Both
    // must be right after an upload, a download and an equal step alike.
    EXPECT_EQ(record->updatedAt, (*here)["updatedAt"].get<std::string>());
    EXPECT_EQ(record->modified, remoteModified(c.id));
    EXPECT_EQ(record->diskId, kAccountId);
    EXPECT_FALSE(record->deletedAt);
  }

  // Neither side has it: the step is done, nothing is written.
  EXPECT_EQ(step("nowhere"), SyncOutcome::skipped);
  // Skipped counts as done, unlike busy, which a later test checks.
  EXPECT_TRUE(isDone(SyncOutcome::skipped));
  EXPECT_FALSE(syncDoc("nowhere"));
  EXPECT_FALSE(fake_.exists("-drops/nowhere"));
}

TEST_F(SyncEngineTest, ALoggedDeletionWinsOverANewerEditOnBothSides) {
  // The local copy is a day newer than the remote one and would be uploaded if the deletion were
  // not logged.
  putLocal(dropRecord("gone", kLate, "edited after the deletion"));
  putRemote(dropRecord("gone", kEarly, "remote"));
  blockOn(deleted_.put("gone"));

  EXPECT_EQ(step("gone"), SyncOutcome::deleted);
  EXPECT_FALSE(local("gone"));
  EXPECT_FALSE(fake_.exists("-drops/gone"));
  EXPECT_TRUE(fake_.exists("-deleted/gone"));  // other devices learn of it
  const auto record = syncDoc("gone");
  ASSERT_TRUE(record);
  // An empty updatedAt together with a deletedAt is how a settled deletion looks in the sync
  // records.
  EXPECT_EQ(record->updatedAt, "");
  EXPECT_TRUE(record->deletedAt);
}

TEST_F(SyncEngineTest, AccountPassCarriesOutDeletionsTheQueueNeverSaw) {
  putLocal(dropRecord("kept", kEarly, "kept"));
  putLocal(dropRecord("doomed", kEarly, "doomed"));
  // Uploads both drops, so the one deleted next has a remote copy to remove.
  blockOn(engine_.accountPass());
  ASSERT_TRUE(fake_.exists("-drops/doomed"));

  // Another process deletes it for good while this one is not running.
  drops_.database().remove("drops", "doomed");
  // The stack gets no entry from this, so the pass can learn of the deletion only from the log.
  blockOn(deleted_.put("doomed"));
  blockOn(deleted_.put("never-uploaded"));
  const SyncRunCounts counts = blockOn(engine_.accountPass());

  // Two ids are in the log, but only "doomed" had a remote file, so only that one is counted.
  EXPECT_EQ(counts.deleted, 1);
  EXPECT_FALSE(fake_.exists("-drops/doomed"));
  EXPECT_TRUE(fake_.exists("-drops/kept"));
  for (const char* id : {"doomed", "never-uploaded"}) {  // the second had nothing to delete
    const auto record = syncDoc(id);
    ASSERT_TRUE(record) << id;
    EXPECT_TRUE(record->deletedAt) << id;
  }
  EXPECT_EQ(stack_.size(), 0u);
  // Settled once, neither is looked for again.
  fake_.server().clearRequests();
  blockOn(engine_.accountPass());
  // Listings may repeat on each pass; a lookup or delete for an id already settled may not.
  EXPECT_EQ(requestsWhere([](const FakeRequest& r) { return !isListing(r); }), 0);
}

TEST_F(SyncEngineTest, ADownloadIsStoredOnlyAsAValidRecordOfItsTypeAndId) {
  std::vector<std::string> logLines;
  // Collects the log lines, so the end of the test can check that no decrypted text got into them.
  const LogSink previous =
      setLogSink([&logLines](LogLevel, std::string_view line) { logLines.emplace_back(line); });
  Json flow = dropRecord("as-flow", kLate, "Secret words");
  // An object as body in place of the array, while the envelope still says "drop".
  flow["body"] = Json{{"author", "Secret words"}};
  // The remote file is newer in each row, so its time alone would call for a download. The content
  // stops it: another id inside, a missing closing brace, an array at the top, a flow's body, and
  // a good drop in an envelope marked as a flow.
  const struct {
    const char* id;
    std::string plainText;
    const char* envelopeType;
  } cases[] = {
      {"wrong-id", dropRecord("someone-else", kLate, "Secret words").dump(), "drop"},
      {"not-json", "{\"id\": \"not-json\", \"title\": \"Secret words\"", "drop"},
      {"not-object", "[\"Secret words\"]", "drop"},
      {"as-flow", flow.dump(), "drop"},
      {"typed-flow", dropRecord("typed-flow", kLate, "Secret words").dump(), "flow"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const Json before = dropRecord(c.id, kEarly, "local");
    putLocal(before);
    putRemote(c.id, c.plainText, kLate, c.envelopeType);

    EXPECT_EQ(step(c.id), SyncOutcome::failed);
    // A refused download leaves the local record as it was and writes no sync record.
    EXPECT_EQ(local(c.id), before);
    EXPECT_FALSE(syncDoc(c.id));
  }
  // The sink writes into logLines, so the previous one is put back before that vector goes away.
  setLogSink(previous);
  for (const std::string& line : logLines)
    EXPECT_EQ(line.find("Secret words"), std::string::npos) << line;
}

TEST_F(SyncEngineTest, ListingReadsOlderPagesOnlyUntilOneHoldsAnUnchangedFile) {
  for (int i = 0; i < 150; ++i)
    fake_.putFile("-drops/r" + std::to_string(i), "{}");

  // Drops the requests made so far, so the count below covers this listing alone.
  fake_.server().clearRequests();
  blockOn(engine_.syncDocList(ZorvDir::drops));
  EXPECT_EQ(stack_.size(), 150u);
  // With pages of 100, the 150 files take two requests; no file is known yet, so the second page
  // is read as well.
  EXPECT_EQ(requestsWhere(isListing), 2);

  // Empties the stack, so the next count shows only what the second listing adds.
  while (stack_.next()) {
  }
  const auto firstPage = blockOn(auth_->state().disk->list(ZorvDir::drops, 100));
  // Taken from the disk's own first page, so the test does not depend on the order of the listing.
  const ZorvdiskInfoItem& known = firstPage->items.at(50);
  const std::string syncId = SyncDoc::joinId(kAccountId, known.id);
  // A sync record with the same modified time makes this file count as unchanged.
  blockOn(syncs_.put(syncId, SyncDoc::newWith(kAccountId, syncId, known.modified, kEarly)));
  fake_.server().clearRequests();
  blockOn(engine_.syncDocList(ZorvDir::drops));
  // The first page gives 100 files less the unchanged one. That file also stops the reading, so
  // the 50 on the second page are not queued.
  EXPECT_EQ(stack_.size(), 99u);
  EXPECT_FALSE(stack_.has(known.id));
  EXPECT_EQ(requestsWhere(isListing), 1);
}

TEST_F(SyncEngineTest, AListingErrorNeitherStopsThePassNorLeavesItBusy) {
  // Fails listings only; an empty result lets the other requests through to the fake.
  fake_.server().setInterceptor([](const FakeRequest& r) -> std::optional<FakeResponse> {
    if (isListing(r))
      return FakeResponse::json(500, R"({"error":"InternalServerError"})");
    return std::nullopt;
  });
  putLocal(dropRecord("here", kEarly, "local"));
  putRemote(dropRecord("there", kEarly, "remote"));

  const SyncRunCounts first = blockOn(engine_.accountPass());
  // The upload needs no listing, so it goes on. The remote drop stays unseen until the next pass.
  EXPECT_EQ(first.uploaded, 1);
  EXPECT_FALSE(engine_.isSyncing());

  // An empty function takes the interceptor away.
  fake_.server().setInterceptor({});
  const SyncRunCounts second = blockOn(engine_.accountPass());
  EXPECT_EQ(second.downloaded, 1);
  EXPECT_TRUE(local("there"));
}

TEST_F(SyncEngineTest, AReadWithoutAnAnswerNeverUploadsOverTheRemoteCopy) {
  // The local copy is a day older. If a failed read were taken for a missing file, the step would
  // upload it as in "only-here" and overwrite the newer remote text.
  putLocal(dropRecord("d1", kEarly, "older local"));
  putRemote(dropRecord("d1", kLate, "newer remote"));
  const struct {
    const char* name;
    int status;  // of the download-link request
  } cases[] = {{"server error", 503}, {"unauthorized", 401}, {"too many requests", 429}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int status = c.status;
    // The status is captured by value, because the server keeps the function after this round of
    // the loop.
    fake_.server().setInterceptor([status](const FakeRequest& r) -> std::optional<FakeResponse> {
      // Only the request for the download link fails, so an upload would still get through and be
      // noticed.
      if (r.path != "/v1/disk/resources/download")
        return std::nullopt;
      return FakeResponse::json(status, R"({"error":"Failure"})");
    });
    // The request log is not cleared between rows, so the count is compared with its value just
    // before the step.
    const int before = requestsWhere(isUpload);
    EXPECT_EQ(step("d1"), SyncOutcome::failed);
    EXPECT_EQ(requestsWhere(isUpload), before);
    EXPECT_EQ(remote("d1").value()["title"], "newer remote");
  }
  fake_.server().setInterceptor({});
  EXPECT_EQ(step("d1"), SyncOutcome::downloaded);
  EXPECT_EQ(local("d1").value()["title"], "newer remote");
}

TEST_F(SyncEngineTest, TwoStepsNeverRunOnOneDocumentAtOnce) {
  putLocal(dropRecord("d1", kLate, "local"));
  stack_.push("d1", DocType::drop);
  SyncOutcome direct = SyncOutcome::skipped;
  SyncOutcome racing = SyncOutcome::skipped;
  std::vector<Task<int>> steps;
  // The first step takes the id; the second finds it in flight and ends as busy instead of
  // waiting.
  steps.push_back(keep(engine_.syncDocData({"d1"}), &direct));
  steps.push_back(keep(engine_.syncDocData({"d1"}), &racing));
  steps.push_back(tick(engine_));  // the timer's tick meets the busy id
  blockOn(whenAll(std::move(steps)));

  EXPECT_EQ(direct, SyncOutcome::uploaded);
  EXPECT_EQ(racing, SyncOutcome::busy);
  EXPECT_FALSE(isDone(SyncOutcome::busy));
  EXPECT_TRUE(stack_.has("d1"));  // put back for a later tick
  // Three steps wanted the document, but its bytes were sent once.
  EXPECT_EQ(requestsWhere(isUpload), 1);
  // The id must be released at the end, or later steps would find the document busy.
  EXPECT_TRUE(engine_.inFlight().empty());
}

TEST_F(SyncEngineTest, RunOnceGoesToTheEndAndCountsOutcomes) {
  putLocal(dropRecord("a", kEarly, "a"));
  putLocal(dropRecord("b", kEarly, "b"));
  putRemote(dropRecord("c", kEarly, "c"));

  const SyncRunResult first = blockOn(engine_.runOnce());
  EXPECT_TRUE(first.ready);
  // Compared as text, so the names and the order of the keys are fixed as well.
  EXPECT_EQ(first.counts.toJson().dump(),
            R"({"uploaded":2,"downloaded":1,"deleted":0,"equal":0,"failed":0,"remaining":0})");

  const SyncRunResult again = blockOn(engine_.runOnce());
  // Documents settled by the first run are not even counted as equal.
  EXPECT_EQ(again.counts, SyncRunCounts{});

  // A step that keeps failing is tried once per run and left queued.
  fake_.setUploadStatus(507);
  putLocal(dropRecord("d", kLate, "d"));
  const SyncRunResult failing = blockOn(engine_.runOnce());
  // The same document appears in both counts: it failed in this run and is still in the queue.
  EXPECT_EQ(failing.counts.failed, 1);
  EXPECT_EQ(failing.counts.remaining, 1);
  EXPECT_TRUE(stack_.has("d"));
}

TEST_F(SyncEngineTest, RunOnceWithoutAnAccountReportsNotReady) {
  auth_->clear();
  putLocal(dropRecord("a", kEarly, "a"));
  const SyncRunResult result = blockOn(engine_.runOnce());
  EXPECT_FALSE(result.ready);
  EXPECT_EQ(result.counts, SyncRunCounts{});
  // A single step of the queue must also pass quietly without an account.
  blockOn(engine_.queueStep());
  EXPECT_FALSE(fake_.exists("-drops/a"));
}

TEST_F(SyncEngineTest, MassRemoteDeletionIsHeldPersistedAndAllowedOnce) {
  putLocalDrops(20);
  // 15 of 20 is more than ten and more than half, which together make the engine hold the
  // deletions.
  putRemoteDeletions(15);

  blockOn(engine_.syncDeletedList());
  EXPECT_EQ(held_.state().count, 15);
  // Held deletions reach neither the log nor the queue, so no later step can carry them out by
  // accident.
  EXPECT_TRUE(deletionLog().empty());
  EXPECT_EQ(stack_.size(), 0u);
  EXPECT_EQ(HeldDeletions(*box_).entries().size(), 15u);  // survives a restart

  // Later passes and a full run leave them held and the drops in place.
  const SyncRunResult run = blockOn(engine_.runOnce());
  EXPECT_EQ(run.heldDeletions, 15);
  EXPECT_EQ(run.counts.deleted, 0);
  EXPECT_TRUE(deletionLog().empty());
  EXPECT_EQ(blockOn(drops_.allIds()).size(), 20u);

  // The permission is an option of this one run, and it releases the 15 held deletions: 20 drops
  // less 15 leaves the 5 checked below.
  const SyncRunResult allowed = blockOn(engine_.runOnce({.allowMassDelete = true}));
  EXPECT_EQ(allowed.counts.deleted, 15);
  EXPECT_EQ(allowed.heldDeletions, 0);
  EXPECT_EQ(blockOn(drops_.allIds()).size(), 5u);
  EXPECT_EQ(deletionLog().size(), 15u);
  EXPECT_TRUE(HeldDeletions(*box_).entries().empty());
}

TEST_F(SyncEngineTest, OrdinaryRemoteDeletionsPassStraightThrough) {
  const struct {
    int local;
    int deletions;
  } cases[] = {
      {20, 5},   // not more than half
      {12, 10},  // more than half, but not more than ten
  };
  // Counts the deletions of all rows so far. The files of the first row stay on the disk, so the
  // number goes into the next names: d0-0 to d4-0, then d0-5 to d9-5.
  int offset = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.local);
    drops_.database().clear("drops");
    putLocalDrops(c.local);
    for (int i = offset; i < offset + c.deletions; ++i) {
      const std::string id = "d" + std::to_string(i - offset);
      fake_.putFile("-deleted/" + id + "-" + std::to_string(offset),
                    ZorvDiskDoc::deleted(id, "drop").toText());
    }
    offset += c.deletions;
    // Entries queued by the previous row must not carry over.
    while (stack_.next()) {
    }
    blockOn(engine_.syncDeletedList());
    EXPECT_EQ(held_.state().count, 0);
    // The log grows from row to row: 5 entries after the first, 15 after the second.
    EXPECT_EQ(static_cast<int>(deletionLog().size()), offset);
  }
}

TEST_F(SyncEngineTest, ADiskSetUpThatFailedOfflineIsTriedAgain) {
  fake_.server().setInterceptor([](const FakeRequest&) -> std::optional<FakeResponse> {
    return FakeResponse::json(503, R"({"error":"ServiceUnavailable"})");
  });
  // Sets the account up again while each request is refused, which leaves a disk whose folders are
  // not available.
  blockOn(auth_->setAndWait(account()));
  ASSERT_FALSE(auth_->state().disk->isAvailable(ZorvDir::drops));
  putLocal(dropRecord("a", kEarly, "a"));
  // Clears the requests of the failed set-up, so the check below sees only what the step sends.
  fake_.server().clearRequests();
  EXPECT_EQ(step("a"), SyncOutcome::failed);
  EXPECT_TRUE(fake_.server().requests().empty());  // nothing is sent to unusable folders
  EXPECT_FALSE(blockOn(engine_.runOnce()).ready);  // one more set-up, still refused

  // The slow scan of the timer sets the disk up again once the service answers.
  fake_.server().setInterceptor({});
  blockOn(engine_.syncDeletedList());
  // Waits for the set-up to end before the folders are checked.
  blockOn(auth_->ready());
  EXPECT_TRUE(auth_->state().disk->isAvailable(ZorvDir::drops));
  EXPECT_EQ(blockOn(engine_.runOnce()).counts.uploaded, 1);
}

TEST_F(SyncEngineTest, ResetForgetsSyncRecordsAndQueuesEveryDocumentOnce) {
  putLocal(dropRecord("both", kEarly, "both"));
  putLocal(dropRecord("here", kEarly, "here"));
  putRemote(dropRecord("both", kEarly, "both"));
  putRemote(dropRecord("there", kEarly, "there"));
  // Creates the sync records that the reset then has to forget.
  blockOn(engine_.runOnce());
  ASSERT_TRUE(syncDoc("both"));

  blockOn(engine_.syncReset());
  EXPECT_FALSE(syncDoc("both"));
  // "both" lies on both sides but may be queued only once.
  std::vector<SyncQueueEntry> expected{{"both"}, {"here"}, {"there"}};
  EXPECT_EQ(stack_.entries(), expected);
}

TEST_F(SyncEngineTest, GoogleDriveFilesAreCountedAndClearedOnlyOnGoogleDrive) {
  EXPECT_EQ(blockOn(engine_.countGoogleDriveFiles()).total, 0);  // the current disk is Yandex's

  fakes::FakeGoogleDrive drive;
  ServiceAddresses googleAddresses = ServiceAddresses::defaults();
  googleAddresses.googleDriveUrl = drive.driveUrl();
  googleAddresses.googleUploadUrl = drive.uploadUrl();
  // A second account state and, below, a second engine work on the fixture's own stores and stack;
  // only the disk is another.
  AuthCurrentCubit google(*box_, googleAddresses, http_);
  blockOn(google.setAndWait(
      AuthDoc::init(std::nullopt, DiskType::google, "ivan", std::nullopt, drive.accessToken())
          .withKey(kAccountKey)));
  SyncEngine engine({drops_, flows_, syncs_, deleted_, stack_, google, held_});
  putLocal(dropRecord("a", kEarly, "a"));
  putLocal(dropRecord("b", kEarly, "b"));
  blockOn(engine.runOnce());
  // Put there directly, to have a file outside the drops folder in the count.
  drive.putFile("-deleted", "x", "{}");

  const DriveFileCounts counts = blockOn(engine.countGoogleDriveFiles());
  // Folders without files are listed with 0; the total is one deletion and two drops.
  EXPECT_EQ(counts.counts,
            (std::map<std::string, int>{
                {"-apps", 0}, {"-audio", 0}, {"-deleted", 1}, {"-drops", 2}, {"-flows", 0}}));
  EXPECT_EQ(counts.total, 3);

  blockOn(engine.clearGoogleDriveStorage());
  EXPECT_EQ(blockOn(engine.countGoogleDriveFiles()).total, 0);
  // The sync records go with the files, since they describe copies that no longer exist.
  EXPECT_TRUE(blockOn(syncs_.allIds()).empty());
}

TEST_F(SyncEngineTest, ALaterAccountOvertakesAnUnfinishedSetUpAndAKeylessOneClears) {
  AuthDoc other =
      AuthDoc::init(std::nullopt, DiskType::yandex, "olga", std::nullopt, "yandex-token")
          .withKey("another key");
  // Starts a set-up without waiting, so the next account arrives while this one may be unfinished.
  // The later call has to win, whichever ends first.
  auth_->set(account());
  blockOn(auth_->setAndWait(other));
  blockOn(auth_->ready());
  EXPECT_EQ(auth_->state().auth->id, "olga@yandex");
  EXPECT_TRUE(auth_->state().canSync());

  // An account with an empty key cannot stay current: the state falls back to its default, and the
  // box holds the text "null" in place of an account.
  auth_->set(other.withKey(""));
  EXPECT_EQ(auth_->state(), AuthCurrentState{});
  EXPECT_EQ(box_->get(AuthCurrentCubit::kKey), "null");
}

}  // namespace
}  // namespace zorv
