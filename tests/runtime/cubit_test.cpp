/*
 * Checks how a state holder tells its listeners about new states: who hears an emit, how a
 * subscription ends and what closing changes. A small subclass makes emit callable from the tests,
 * and the listeners write what they hear into local variables captured by reference.
 */
#include "runtime/cubit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorv {
namespace {

class CounterCubit : public Cubit<int> {
 public:
  CounterCubit() : Cubit(0) {}
  void set(int value) { emit(value); }
};

TEST(CubitTest, ListenersHearEveryNewStateUntilTheirSubscriptionEnds) {
  CounterCubit cubit;
  std::vector<int> first;
  std::vector<int> second;
  auto a = cubit.listen([&](const int& s) { first.push_back(s); });
  {
    auto b = cubit.listen([&](const int& s) { second.push_back(s); });
    cubit.set(1);
  }
  cubit.set(2);
  cubit.set(2);  // equal state: not emitted again
  a.cancel();
  cubit.set(3);
  EXPECT_EQ(first, (std::vector<int>{1, 2}));
  // b ended with its block, so second has 1 but not 2.
  EXPECT_EQ(second, (std::vector<int>{1}));
  EXPECT_EQ(cubit.state(), 3);
}

TEST(CubitTest, ListenerMayUnsubscribeOthersWhileBeingTold) {
  CounterCubit cubit;
  std::vector<std::string> heard;
  // Declared before the first listener, whose lambda captures it by reference, and given its real
  // subscription only afterwards.
  Subscription later;
  auto first = cubit.listen([&](const int&) {
    heard.push_back("first");
    later.cancel();
  });
  later = cubit.listen([&](const int&) { heard.push_back("later"); });
  cubit.set(1);
  // The first listener cancels the second in the middle of an emit, so that same emit must already
  // skip it.
  EXPECT_EQ(heard, std::vector<std::string>{"first"});
}

TEST(CubitTest, SubscriptionOutlivingTheCubitIsHarmless) {
  Subscription subscription;
  {
    CounterCubit cubit;
    subscription = cubit.listen([](const int&) {});
  }
  subscription.cancel();
  EXPECT_FALSE(subscription.active());
}

TEST(CubitTest, EmitAfterCloseIsAProgrammingError) {
  CounterCubit cubit;
  int heard = 0;
  auto subscription = cubit.listen([&](const int&) { ++heard; });
  cubit.close();
  EXPECT_TRUE(cubit.isClosed());
  EXPECT_THROW(cubit.set(5), std::logic_error);
  EXPECT_EQ(heard, 0);
}

}  // namespace
}  // namespace zorv
