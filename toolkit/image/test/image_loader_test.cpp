/*
 * Tests the two image loaders: one that reads files under a root folder or hands web addresses to
 * a fetch function, and one that the test answers by hand. Asset reads finish on a worker, so
 * those tests pass the future through settle, which runs the fixture's event loop until the result
 * is there. Refusals are checked without running the loop, because they must be ready when load
 * returns. Failures are compared by message through errorOf.
 */
#include "toolkit/image/asset_image_loader.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "toolkit/async/completer.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/image/manual_image_loader.hpp"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Turns a failed future into its message, so a test can match on text. A future that succeeded
// gives "no error", which matches none of the expected messages.
std::string errorOf(const tk::Future<Bytes>& future) {
  try {
    future.get();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no error";
}

// Gives each test a small asset tree on disk and an event loop driven by a fake clock. The process
// id in the folder name keeps test processes running at the same time out of each other's tree.
struct AssetImageLoaderTest : ::testing::Test {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  std::filesystem::path root = std::filesystem::path(::testing::TempDir()) /
                               ("tk_image_assets_" + std::to_string(::getpid()));

  AssetImageLoaderTest() {
    std::filesystem::create_directories(root / "icons");
    std::ofstream(root / "icons" / "dot.png", std::ios::binary) << "PNG!";
    // A file beside the root that an escaping path would reach.
    std::ofstream(root.parent_path() / "tk_image_secret.txt") << "secret";
  }
  ~AssetImageLoaderTest() override {
    std::filesystem::remove_all(root);
    std::filesystem::remove(root.parent_path() / "tk_image_secret.txt");
  }

  // Runs the loop until the future is done, then hands the same future back so the call can be
  // nested inside an expectation. A loop that stops early is recorded as a failure, but the test
  // goes on.
  tk::Future<Bytes> settle(tk::Future<Bytes> future) {
    EXPECT_TRUE(loop.runUntil([&] { return future.isDone(); }));
    return future;
  }
};

TEST_F(AssetImageLoaderTest, ReadsAssetsUnderTheRootOnAWorker) {
  tk::AssetImageLoader loader(root);
  auto bytes = settle(loader.load("icons/dot.png"));
  EXPECT_EQ(bytes.get(), (Bytes{'P', 'N', 'G', '!'}));
  EXPECT_THAT(errorOf(settle(loader.load("icons/missing.png"))), HasSubstr("image asset not found: icons/missing.png"));
  // A folder is reported like a missing file, though its path exists.
  EXPECT_THAT(errorOf(settle(loader.load("icons"))), HasSubstr("not found"));
}

TEST_F(AssetImageLoaderTest, RefusesPathsLeavingTheRoot) {
  // The root is one level deeper here, so "../dot.png" stays within the fixture's own tree and
  // "../../tk_image_secret.txt" names the file that really exists beside it.
  tk::AssetImageLoader loader(root / "icons");
  const std::string secret = (root.parent_path() / "tk_image_secret.txt").string();
  // "a/../../dot.png" goes down one level and up two, so a check of the first step alone would
  // miss it. The backslash form asks for the same with the other separator.
  for (const std::string& source : std::vector<std::string>{"../dot.png", "../../tk_image_secret.txt", "a/../../dot.png", "..",
                                   "a\\..\\..\\dot.png", "", secret, "C:/Windows/x.png", "file:///etc/hosts"}) {
    auto future = loader.load(source);
    ASSERT_TRUE(future.isDone()) << source;  // refused before any file is touched
    EXPECT_THAT(errorOf(future), ::testing::AnyOf(HasSubstr("leaves the asset folder"), HasSubstr("unsupported")))
        << source;
  }
  // Dots that are not a step up are fine.
  EXPECT_EQ(settle(loader.load("./dot.png")).get().size(), 4u);
  // The name merely begins with two dots. It passes the path check and fails only because there is
  // no such file.
  EXPECT_THAT(errorOf(settle(loader.load("..dot.png"))), HasSubstr("not found"));
}

TEST_F(AssetImageLoaderTest, AddressesGoToTheInstalledFetch) {
  tk::AssetImageLoader bare(root);
  auto refused = bare.load("https://cdn.test/a.png");
  ASSERT_TRUE(refused.isDone());
  EXPECT_EQ(errorOf(refused), "no image fetcher for https://cdn.test/a.png");

  // The lambda below holds both by reference, so they are declared before the loader and outlive
  // it.
  std::vector<std::string> fetched;
  tk::Completer<Bytes> answer;
  tk::AssetImageLoader loader(root, [&](std::string url) {
    fetched.push_back(url);
    return answer.future();
  });
  // The upper case scheme must still count as an address, and the fetch must get the text
  // unchanged.
  auto bytes = loader.load("HTTP://cdn.test/b.png");
  EXPECT_THAT(fetched, ElementsAre("HTTP://cdn.test/b.png"));
  answer.complete(Bytes{1, 2, 3});
  EXPECT_EQ(settle(bytes).get(), (Bytes{1, 2, 3}));

  // A fetch that throws at once has to come back as a failed future. load runs before errorOf
  // enters its try block, so an exception leaving load would end the test.
  tk::AssetImageLoader throwing(root, [](std::string) -> tk::Future<Bytes> { throw std::runtime_error("offline"); });
  EXPECT_EQ(errorOf(throwing.load("https://cdn.test/c.png")), "offline");
}

// Pending requests keep their order and their repeats. One answer settles both waiting requests
// for "a", while requests() still lists all three afterwards.
TEST(ManualImageLoader, AnswersEveryWaitingRequestOfASource) {
  tk::FakeClock clock;
  tk::EventLoop loop(clock);
  tk::ManualImageLoader loader;
  auto a1 = loader.load("a");
  auto b = loader.load("b");
  auto a2 = loader.load("a");
  EXPECT_THAT(loader.pending(), ElementsAre("a", "b", "a"));
  EXPECT_TRUE(loader.complete("a", Bytes{7}));
  EXPECT_TRUE(loader.fail("b", "gone"));
  // Nothing waits for "a" any more, so a second answer reports false and a1 and a2 keep the first
  // bytes.
  EXPECT_FALSE(loader.complete("a", Bytes{8}));
  EXPECT_THAT(loader.pending(), IsEmpty());
  EXPECT_THAT(loader.requests(), ElementsAre("a", "b", "a"));
  EXPECT_EQ(a1.get(), Bytes{7});
  EXPECT_EQ(a2.get(), Bytes{7});
  EXPECT_EQ(errorOf(b), "gone");
}

}  // namespace
