/*
 * Checks that storage paths found in markdown are exchanged for signed addresses ahead of display,
 * and that these are served from a cache until their lifetime is over. Each test that signs queues
 * its HTTP answers, awaits a prefetch, then asks the resolver or inspects the recorded requests.
 * Answers are used up in the order they were queued, so the queue has to follow the order of the
 * paths.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_sheet_image_url_resolver.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/test/support/sheets_manager_fixture.hpp"

namespace quorvel {
namespace {

using ::testing::HasSubstr;

struct ImageUrlResolverTest : testing::SignedInSheetsManagerFixture {
  // Must stay above the resolver: members are initialised in declaration order, and the resolver's
  // initialiser reads this one.
  std::shared_ptr<ReviewSheetsManager> manager = makeManager();
  SheetContentSheetImageUrlResolver resolver{manager};

  // A different token per answer lets a test tell from the address which answer is being served.
  static Answer signedAnswer(const std::string& path, const std::string& token) {
    return Answer::json(200, {{"signedURL", "/object/sign/review-sheets/" + path + "?token=" + token}});
  }
};

TEST_F(ImageUrlResolverTest, PrefetchSignsEachPathOnceAndServesItFromTheCache) {
  http->enqueue(signedAnswer("img/a.jpeg", "1"));
  http->enqueue(Answer::json(400, {{"statusCode", "400"}, {"error", "bad"}, {"message", "bad"}}));
  await(resolver.prefetchMarkdown("![a](img/a.jpeg) ![b](review-sheets/img/a.jpeg =2x1) ![c](img/b.jpeg)\n"
                                  "![d](https://x.org/d.png)"));
  // Stops the test on a wrong count, because the next lines index both requests.
  ASSERT_EQ(http->requests().size(), 2u);
  EXPECT_THAT(target(http->requests()[0]), HasSubstr("/object/sign/review-sheets/img/a.jpeg"));
  EXPECT_THAT(target(http->requests()[1]), HasSubstr("/object/sign/review-sheets/img/b.jpeg"));

  EXPECT_THAT(resolver.resolveForDisplay(" review-sheets/img/a.jpeg "), HasSubstr("token=1"));
  EXPECT_TRUE(resolver.isResolvedForDisplay("<img/a.jpeg =10x20>"));
  // Not signed: the path itself, unresolved.
  EXPECT_EQ(resolver.resolveForDisplay("img/b.jpeg"), "img/b.jpeg");
  EXPECT_FALSE(resolver.isResolvedForDisplay("img/b.jpeg"));
  // Full addresses are never signed and always resolved.
  EXPECT_EQ(resolver.resolveForDisplay("https://x.org/d.png"), "https://x.org/d.png");
  EXPECT_TRUE(resolver.isResolvedForDisplay("https://x.org/d.png"));
}

TEST_F(ImageUrlResolverTest, AnAddressNearItsExpiryIsUnresolvedAndSignedAgain) {
  http->enqueue(signedAnswer("img/a.jpeg", "1"));
  await(resolver.prefetchPaths({"img/a.jpeg"}));
  clock.advance(SheetContentSheetImageUrlResolver::kSignedAddressLifetime - std::chrono::seconds(1));
  EXPECT_TRUE(resolver.isResolvedForDisplay("img/a.jpeg"));
  // The limit is exclusive: at exactly the lifetime the address no longer counts.
  clock.advance(std::chrono::seconds(1));
  EXPECT_FALSE(resolver.isResolvedForDisplay("img/a.jpeg"));

  http->enqueue(signedAnswer("img/a.jpeg", "2"));
  await(resolver.prefetchPaths({"img/a.jpeg"}));
  EXPECT_EQ(http->requests().size(), 2u);
  EXPECT_THAT(resolver.resolveForDisplay("img/a.jpeg"), HasSubstr("token=2"));
}

TEST_F(ImageUrlResolverTest, NothingToSignAsksNothing) {
  // The bare prefix leaves an empty path, so it is skipped like the blank ones.
  await(resolver.prefetchPaths({"", "  ", "review-sheets/"}));
  await(resolver.prefetchImageAddresses({"https://x.org/a.png", " "}));
  EXPECT_TRUE(http->requests().empty());
}

}  // namespace
}  // namespace quorvel
