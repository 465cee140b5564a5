/*
 * Checks the order of the sync queue and what it publishes through the cubit. Each test changes
 * the queue, then compares the ids from front to back with the states a listener has collected.
 * Calls that change nothing must publish nothing, so the number of collected states matters as
 * much as the order.
 */
#include "sync/sync_stack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sync/sync_cubit.h"

namespace zorv {
namespace {

class SyncStackTest : public ::testing::Test {
 protected:
  std::vector<std::string> ids() const {
    std::vector<std::string> result;
    for (const auto& entry : stack_.entries())
      result.push_back(entry.id);
    return result;
  }

  SyncCubit cubit_;
  SyncStack stack_{cubit_};
  std::vector<SyncState> published_;
  // Listening does not deliver the current state at once: the tests count only later changes.
  // Being declared last, the subscription is destroyed before the vector its callback writes to.
  Subscription subscription_ =
      cubit_.listen([this](const SyncState& state) { published_.push_back(state); });
};

TEST_F(SyncStackTest, TopGoesToTheFrontPushToTheBack) {
  stack_.top("a", DocType::drop);
  stack_.push("b", DocType::flow);
  stack_.top("c", DocType::drop);
  EXPECT_EQ(ids(), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(stack_.get("b"), (SyncQueueEntry{"b", DocType::flow}));
  EXPECT_FALSE(stack_.has("d"));
  EXPECT_EQ(stack_.get("d"), std::nullopt);
  EXPECT_EQ(cubit_.state().count, 3);
}

TEST_F(SyncStackTest, PushOfAQueuedIdChangesNothing) {
  stack_.push("a", DocType::drop);
  stack_.push("b", DocType::drop);
  const auto before = published_.size();
  // The queued entry wins: "a" keeps both its place and its type drop, although flow is passed
  // here.
  stack_.push("a", DocType::flow);
  EXPECT_EQ(ids(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(stack_.get("a")->type, DocType::drop);
  EXPECT_EQ(published_.size(), before);
}

TEST_F(SyncStackTest, TopOfAQueuedIdMovesItAndStillPublishes) {
  stack_.push("a", DocType::drop);
  stack_.push("b", DocType::drop);
  const SyncState before = cubit_.state();
  // Unlike push, top replaces the queued type as well as moving the entry. The count stays 2, so
  // only the toggle makes the new state differ from the old one.
  stack_.top("b", DocType::flow);
  EXPECT_EQ(ids(), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(stack_.get("b")->type, DocType::flow);
  EXPECT_EQ(cubit_.state().count, 2);
  EXPECT_NE(cubit_.state().toggle, before.toggle);
  EXPECT_EQ(published_.size(), 3u);
}

TEST_F(SyncStackTest, NextTakesEntriesInOrderAndAnEmptyQueuePublishesNothing) {
  stack_.push("a", DocType::drop);
  stack_.push("b", DocType::flow);
  EXPECT_EQ(stack_.next(), (SyncQueueEntry{"a", DocType::drop}));
  EXPECT_EQ(stack_.next(), (SyncQueueEntry{"b", DocType::flow}));
  EXPECT_EQ(cubit_.state().count, 0);
  const auto before = published_.size();
  EXPECT_EQ(stack_.next(), std::nullopt);
  EXPECT_EQ(published_.size(), before);
  // Two pushes and two successful takes make four states; the take from the empty queue adds none.
  EXPECT_EQ(published_.size(), 4u);
}

}  // namespace
}  // namespace zorv
