/*
 * Checks that UUID text is parsed strictly, in either case, and written back in upper case, and
 * that random values are distinct version 4 ones.
 */
#include "platform/ios/uuid.hpp"

#include <gtest/gtest.h>

namespace ios {
namespace {

TEST(Uuid, ParsesEitherCaseAndWritesUpperCase) {
  const auto lower = Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
  ASSERT_TRUE(lower);
  EXPECT_EQ(lower->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), lower);
}

// The last three have the right length of 36, so they must fail on a single wrong character rather
// than on the count.
TEST(Uuid, RefusesOtherForms) {
  for (const auto* text : {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
                           "E621E1F8-C36C-495A-93FC-0C247A3E6E5FF", "G621E1F8-C36C-495A-93FC-0C247A3E6E5F",
                           "E621E1F8_C36C-495A-93FC-0C247A3E6E5F", " E621E1F8-C36C-495A-93FC-0C247A3E6E5"}) {
    EXPECT_EQ(Uuid::parse(text), std::nullopt) << text;
  }
}

TEST(Uuid, RandomOnesDifferAndRoundTrip) {
  const auto a = Uuid::random();
  EXPECT_NE(a, Uuid::random());
  EXPECT_EQ(Uuid::parse(a.uuidString()), a);
  // The upper four bits of byte 6 hold the version.
  EXPECT_EQ(a.bytes()[6] >> 4, 4) << "version 4";
}

}  // namespace
}  // namespace ios
