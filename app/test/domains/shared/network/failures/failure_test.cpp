/*
 * Pins down how failures compare, hash and travel: kind and message decide identity, while the
 * code is only carried along. The second test returns an AuthFailure from a lambda as the error
 * side of FailureOr and checks that storing it as a plain Failure keeps its kind, code and printed
 * name.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "app/lib/domains/shared/network/failures/auth_failure.hpp"
#include "app/lib/domains/shared/network/failures/server_failure.hpp"

namespace quorvel {
namespace {

TEST(Failure, EqualByKindAndMessageWhateverTheCode) {
  EXPECT_EQ(ServerFailure("timeout"), ServerFailure("timeout"));
  EXPECT_NE(ServerFailure("timeout"), AuthFailure("timeout"));
  EXPECT_NE(ServerFailure("timeout"), Failure("timeout"));
  EXPECT_EQ(AuthFailure("bad", "invalid_credentials"), AuthFailure("bad", "weak_password"));
  EXPECT_NE(ServerFailure("a"), ServerFailure("b"));

  // Hashing has to agree with equality: the two equal ServerFailures collapse into one entry and
  // the AuthFailure with the same text stays apart, which gives 2.
  std::unordered_set<Failure> set{ServerFailure("x"), ServerFailure("x"), AuthFailure("x", "c")};
  EXPECT_EQ(set.size(), 2u);
}

TEST(Failure, KeepsItsKindThroughAnEitherResult) {
  auto fetch = [](bool ok) -> FailureOr<int> {
    if (ok) return 3;
    return tl::unexpected<Failure>(AuthFailure("expired", "session_expired"));
  };
  auto failed = fetch(false);
  ASSERT_FALSE(failed.has_value());
  EXPECT_TRUE(failed.error().is<AuthFailure>());
  EXPECT_TRUE(failed.error().is<Failure>());
  EXPECT_FALSE(failed.error().is<ServerFailure>());
  EXPECT_EQ(failed.error().code(), "session_expired");
  EXPECT_EQ(failed.error().toString(), "AuthFailure(expired)");
  // A failure passes through a map of the value side unchanged.
  auto doubled = failed.map([](int v) { return v * 2; });
  // The expected failure has no code, so this match covers kind and message alone.
  EXPECT_EQ(doubled.error(), AuthFailure("expired"));
  EXPECT_EQ(fetch(true).map([](int v) { return v * 2; }).value(), 6);

  FailureOr<void> nothing{};
  EXPECT_TRUE(nothing.has_value());
  EXPECT_FALSE(ServerFailure("m").code().has_value());
}

}  // namespace
}  // namespace quorvel
