#include "toolkit/async/unique_function.hpp"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>

namespace {

// Counts live copies, so that a target destroyed twice or never shows.
struct Tracked {
  explicit Tracked(int* live) : live(live) { ++*live; }
  Tracked(Tracked&& other) noexcept : live(other.live) { ++*live; }
  Tracked(const Tracked&) = delete;
  ~Tracked() { --*live; }
  int* live;
};

TEST(UniqueFunction, SmallAndLargeTargetsLiveExactlyAsLongAsTheirFunction) {
  int live = 0;
  {
    tk::UniqueFunction<int(int)> small = [t = Tracked(&live)](int x) { return x + 1; };
    std::array<char, 200> padding{};
    tk::UniqueFunction<int(int)> large = [t = Tracked(&live), padding](int x) { return x + padding.size(); };
    EXPECT_EQ(live, 2);
    EXPECT_EQ(small(1), 2);
    EXPECT_EQ(large(1), 201);

    // Moves carry the target along, including into a function that held one.
    tk::UniqueFunction<int(int)> moved = std::move(small);
    EXPECT_FALSE(small);  // NOLINT(bugprone-use-after-move)
    moved = std::move(large);
    EXPECT_EQ(live, 1);
    EXPECT_EQ(moved(1), 201);
    moved = nullptr;
    EXPECT_EQ(live, 0);
    EXPECT_FALSE(moved);
  }
  EXPECT_EQ(live, 0);
}

TEST(UniqueFunction, CallingAnEmptyFunctionThrows) {
  tk::UniqueFunction<void()> empty;
  EXPECT_THROW(empty(), std::bad_function_call);
}

// A target that holds the last reference to the object owning the function:
// destroying the function destroys its owner mid-way, which must stay safe.
TEST(UniqueFunction, TargetMayOwnTheObjectHoldingIt) {
  struct Holder {
    explicit Holder(bool* destroyed) : destroyed(destroyed) {}
    ~Holder() { *destroyed = true; }
    bool* destroyed;
    tk::UniqueFunction<void()> fn;
  };
  bool destroyed = false;
  int live = 0;
  auto holder = std::make_shared<Holder>(&destroyed);
  Holder* raw = holder.get();
  // Captures are destroyed last to first: `self` goes first, the others after.
  raw->fn = [t = Tracked(&live), u = Tracked(&live), self = std::move(holder)] {};
  raw->fn = nullptr;
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(live, 0);
}

TEST(UniqueFunction, ReturnsValuesAndDiscardsThemForVoid) {
  int calls = 0;
  tk::UniqueFunction<void()> discard = [&calls] { return ++calls; };
  discard();
  tk::UniqueFunction<std::unique_ptr<int>(std::unique_ptr<int>)> pass = [](std::unique_ptr<int> p) { return p; };
  auto out = pass(std::make_unique<int>(7));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(*out, 7);
}

}  // namespace
