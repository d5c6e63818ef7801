/*
 * Checks the image cache from outside, through its public calls and the requests that reach its
 * loader. The loaders answer only when a test tells them to, so a test can evict, clear or destroy
 * the cache while a load is under way. The usual path is a get, an answer from the loader, then
 * settle, which runs the event loop until the futures are done. Pointer equality shows that an
 * image was shared, and the loader's request count shows when a new load began.
 */
#include "toolkit/image/image_cache.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/async/completer.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/image/image_loader.hpp"
#include "toolkit/image/manual_image_loader.hpp"
#include "toolkit/image/test/image_fixtures.hpp"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

using ImageFuture = tk::Future<std::shared_ptr<const tk::ImageData>>;

// 4x4 pixels: 64 bytes once decoded.
std::vector<std::uint8_t> squarePng(std::uint8_t shade) {
  // Opaque, so premultiplying leaves the shade alone: shade 9 decodes to 0xFF090909.
  return tk::test::fixtureFile(tk::test::fixtureFill(4, 4, {shade, shade, shade, 255}), ".png");
}

// Answers each request on its own, or refuses at once while `refuseAtOnce` is set.
struct ScriptedLoader final : tk::ImageLoader {
  std::vector<tk::Completer<std::vector<std::uint8_t>>> answers;
  bool refuseAtOnce = false;

  tk::Future<std::vector<std::uint8_t>> load(const std::string&) override {
    // Returns before a completer is added, so `answers` counts only the requests that were left
    // open.
    if (refuseAtOnce) return tk::Future<std::vector<std::uint8_t>>::error(std::runtime_error("refused"));
    // Completers stand in request order: answers[0] belongs to the first request.
    return answers.emplace_back().future();
  }
};

struct ImageCacheTest : ::testing::Test {
  tk::FakeClock clock;
  // Built from `clock`, so it must be declared after it.
  tk::EventLoop loop{clock};
  tk::ManualImageLoader loader;
  std::vector<std::string> uncaught;

  ImageCacheTest() {
    loop.setUncaughtErrorHandler([this](std::exception_ptr e) {
      try {
        std::rethrow_exception(e);
      } catch (const std::exception& ex) {
        uncaught.emplace_back(ex.what());
      }
    });
  }
  // Every failure reaches someone who looks at it; none leaks to the loop.
  void TearDown() override { EXPECT_THAT(uncaught, ::testing::IsEmpty()); }

  // Waits for success or failure alike and does not look at the result. A failed ASSERT here ends
  // only this helper; the calling test goes on.
  void settle(const std::vector<ImageFuture>& futures) {
    ASSERT_TRUE(loop.runUntil([&] {
      for (const auto& f : futures) {
        if (!f.isDone()) return false;
      }
      return true;
    }));
  }

  // Loads `source` through the cache, answering the loader with `bytes`.
  std::shared_ptr<const tk::ImageData> load(tk::ImageCache& cache, const std::string& source,
                                            std::vector<std::uint8_t> bytes, double ratio = 1) {
    // The request must come first: the loader can answer only what is already pending.
    auto future = cache.get(source, ratio);
    loader.complete(source, std::move(bytes));
    settle({future});
    return future.get();
  }

  // Relies on get() rethrowing the stored failure, so settle the future first unless it is known
  // to be done.
  static std::string errorOf(const ImageFuture& future) {
    try {
      future.get();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "no error";
  }
};

TEST_F(ImageCacheTest, ConcurrentRequestsShareOneLoadAndLaterOnesHitMemory) {
  tk::ImageCache cache(loader);
  auto first = cache.get("a.png", 1);
  auto second = cache.get("a.png", 1);
  // While the load is under way there is nothing to peek at, and the second request has joined the
  // first instead of reaching the loader.
  EXPECT_EQ(cache.peek("a.png"), nullptr);
  EXPECT_THAT(loader.requests(), ElementsAre("a.png"));

  loader.complete("a.png", squarePng(9));
  settle({first, second});
  ASSERT_NE(first.get(), nullptr);
  // Compares pointers: both waiters hold the same image, not two equal ones.
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(first.get()->argb.front(), 0xFF090909u);

  auto third = cache.get("a.png", 1);
  ASSERT_TRUE(third.isDone());  // no turn of the loop needed
  EXPECT_EQ(third.get(), first.get());
  EXPECT_EQ(cache.peek("a.png"), first.get());
  EXPECT_EQ(cache.currentBytes(), 64u);
  EXPECT_THAT(loader.requests(), ElementsAre("a.png"));
}

TEST_F(ImageCacheTest, FailuresReachEveryWaiterAndAreNotKept) {
  tk::ImageCache cache(loader);
  auto first = cache.get("a.png");
  auto second = cache.get("a.png");
  loader.fail("a.png", "connection reset");
  settle({first, second});
  EXPECT_EQ(errorOf(first), "connection reset");
  EXPECT_EQ(errorOf(second), "connection reset");
  EXPECT_EQ(cache.peek("a.png"), nullptr);

  // Bytes that do not decode fail the same way.
  auto garbage = cache.get("a.png");
  // The load itself succeeds here and the decoding fails, so the error comes from the decoder,
  // which names the source.
  loader.complete("a.png", tk::test::fixtureBytes("not an image"));
  settle({garbage});
  EXPECT_THAT(errorOf(garbage), HasSubstr("a.png"));
  EXPECT_EQ(cache.currentBytes(), 0u);

  EXPECT_NE(load(cache, "a.png", squarePng(1)), nullptr);
  // Two failures and one success make three requests; had a failure been kept, there would be
  // fewer.
  EXPECT_THAT(loader.requests(), ElementsAre("a.png", "a.png", "a.png"));
}

TEST_F(ImageCacheTest, EvictsTheLeastRecentlyUsedOverTheBound) {
  // Room for exactly two of the 64-byte squares.
  tk::ImageCache cache(loader, 128);
  load(cache, "a.png", squarePng(1));
  auto b = load(cache, "b.png", squarePng(2));
  EXPECT_TRUE(cache.get("a.png").isDone());  // a is now more recent than b
  // Brings the total to 192 bytes, so one image must go. The hit on a just above leaves b as the
  // oldest.
  load(cache, "c.png", squarePng(3));

  EXPECT_EQ(cache.peek("b.png"), nullptr);
  EXPECT_EQ(cache.currentBytes(), 128u);
  // Whoever still shows b keeps it whole.
  EXPECT_EQ(b->argb, std::vector<std::uint32_t>(16, 0xFF020202));

  // The order of these two peeks matters: each counts as a use, so a ends up older than c and is
  // the one to go when the bound drops to 64.
  ASSERT_NE(cache.peek("a.png"), nullptr);
  ASSERT_NE(cache.peek("c.png"), nullptr);  // c is now the most recent
  cache.setMaximumBytes(64);
  EXPECT_EQ(cache.peek("a.png"), nullptr);
  EXPECT_NE(cache.peek("c.png"), nullptr);
  EXPECT_EQ(cache.currentBytes(), 64u);

  // An image over the whole bound is delivered but not kept.
  auto big = cache.get("big.png");
  // 8x8 pixels take 256 bytes, four times the bound. Keeping it would also have pushed out c,
  // which must survive.
  loader.complete("big.png", tk::test::fixtureFile(tk::test::fixtureFill(8, 8, {5, 5, 5, 255}), ".png"));
  settle({big});
  EXPECT_EQ(big.get()->pixelWidth, 8);
  EXPECT_EQ(cache.peek("big.png"), nullptr);
  EXPECT_NE(cache.peek("c.png"), nullptr);
}

TEST_F(ImageCacheTest, ImagesAreKeptPerAssetRatio) {
  tk::ImageCache cache(loader);
  const auto png = tk::test::fixtureFile(tk::test::fixtureFill(8, 4, {0, 0, 0, 255}), ".png");
  EXPECT_EQ(load(cache, "logo.png", png, 1)->naturalSize, (tk::Size{8, 4}));
  EXPECT_EQ(load(cache, "logo.png", png, 2)->naturalSize, (tk::Size{4, 2}));
  // A source of its own, although its natural size equals that of logo.png at ratio 2.
  EXPECT_EQ(load(cache, "logo@2x.png", png, 1)->naturalSize, (tk::Size{4, 2}));
  EXPECT_EQ(cache.peek("logo.png", 2)->naturalSize, (tk::Size{4, 2}));
  EXPECT_NE(cache.peek("logo@2x.png", 3), nullptr);  // the name's ratio is the one kept
  EXPECT_EQ(cache.currentBytes(), 3u * 32 * 4);

  cache.evict("logo.png");
  EXPECT_EQ(cache.peek("logo.png", 1), nullptr);
  EXPECT_EQ(cache.peek("logo.png", 2), nullptr);
  // Eviction goes by the exact source string, so the similar name is untouched.
  EXPECT_NE(cache.peek("logo@2x.png"), nullptr);
  cache.clear();
  EXPECT_EQ(cache.peek("logo@2x.png"), nullptr);
  EXPECT_EQ(cache.currentBytes(), 0u);

  // Nothing answers the loader and the loop does not run, so the refusal has to be in the future
  // as soon as get returns.
  EXPECT_THAT(errorOf(cache.get("logo.png", 0)), HasSubstr("invalid device pixel ratio"));
}

TEST_F(ImageCacheTest, ALoadEvictedWhileUnderWayAnswersButIsNotKept) {
  tk::ImageCache cache(loader);
  auto early = cache.get("a.png");
  cache.evict("a.png");
  auto late = cache.get("a.png");  // a fresh load, not the forgotten one
  EXPECT_THAT(loader.requests(), ElementsAre("a.png", "a.png"));
  // Answers both pending requests at once, the forgotten one and the fresh one.
  loader.complete("a.png", squarePng(4));
  settle({early, late});
  EXPECT_NE(early.get(), nullptr);
  // The kept image is the one from the second load; the early waiter has an image of its own.
  EXPECT_EQ(cache.peek("a.png"), late.get());

  auto cleared = cache.get("b.png");
  cache.clear();
  loader.complete("b.png", squarePng(5));
  settle({cleared});
  EXPECT_NE(cleared.get(), nullptr);
  EXPECT_EQ(cache.peek("b.png"), nullptr);
}

// Needs the scripted loader: the manual one answers all requests for a source together, so it
// could not finish the forgotten load alone.
TEST_F(ImageCacheTest, AForgottenLoadEndingFirstLeavesTheNewOneInCharge) {
  ScriptedLoader scripted;
  tk::ImageCache cache(scripted);
  auto early = cache.get("a.png");
  cache.evict("a.png");
  auto late = cache.get("a.png");
  scripted.answers[0].complete(squarePng(1));
  settle({early});
  // The forgotten result is not stored, and its ending must not remove the record of the newer
  // load, or the next get would start a third one.
  EXPECT_EQ(cache.peek("a.png"), nullptr);
  auto joining = cache.get("a.png");  // joins the load still under way
  EXPECT_EQ(scripted.answers.size(), 2u);
  scripted.answers[1].complete(squarePng(2));
  settle({late, joining});
  EXPECT_EQ(joining.get(), late.get());
  EXPECT_EQ(cache.peek("a.png"), late.get());
}

TEST_F(ImageCacheTest, ALoaderRefusingAtOnceIsAskedAgainNextTime) {
  ScriptedLoader scripted;
  tk::ImageCache cache(scripted);
  scripted.refuseAtOnce = true;
  auto refused = cache.get("a.png");
  // Done without a turn of the loop: this covers a loader whose future has already failed when it
  // is returned.
  ASSERT_TRUE(refused.isDone());
  EXPECT_EQ(errorOf(refused), "refused");
  scripted.refuseAtOnce = false;
  auto retried = cache.get("a.png");
  ASSERT_EQ(scripted.answers.size(), 1u);
  scripted.answers[0].complete(squarePng(3));
  settle({retried});
  EXPECT_EQ(retried.get()->argb.front(), 0xFF030303u);
}

TEST_F(ImageCacheTest, WaitersGetTheirImageAfterTheCacheIsGone) {
  auto cache = std::make_unique<tk::ImageCache>(loader);
  auto waiting = cache->get("a.png");
  // The request stays in the loader, which belongs to the fixture and outlives the cache, so it
  // can still be answered.
  cache.reset();
  loader.complete("a.png", squarePng(6));
  settle({waiting});
  EXPECT_EQ(waiting.get()->argb.front(), 0xFF060606u);
}

}  // namespace
