// The page itself (host/web) in headless Chromium: what its canvas shows after
// a series of changed frames is what the toolkit's raster of the whole frame shows.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/browser_page.hpp"
#include "host/test/frame_scene.hpp"
#include "host/test/page_client.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/paint/cairo_rasterizer.hpp"
#include "toolkit/paint/image_compare.hpp"
#include "toolkit/paint/raster_image.hpp"
#include "toolkit/testing/widget_tester.hpp"

// Starts a page server on a widget tester's binding, opens its address in a headless Chromium
// process and compares pictures after a chain of scene changes. For each step the tester pumps a
// frame, the page is asked for a PNG of its canvas, and that is held against a fresh raster of the
// tester's display list. The steps build on each other, so a mistake the page makes in one frame
// can still show in later ones. The browser inherits this process's variables through environ.
extern char** environ;

namespace host {
namespace {

using nlohmann::json;
using testing::waitFor;

// A variable that is set but empty counts as missing, so callers handle one case. The value is
// copied out of the environment's own storage.
std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// Headless Chromium on one address, ended with the test.
class Browser {
 public:
  explicit Browser(const std::string& url) {
    // A profile of its own keeps this browser apart from one already running, which could
    // otherwise take over the address and let the new process exit. The process id keeps test
    // processes apart.
    _profile = std::filesystem::temp_directory_path() / ("quorvel_canvas_" + std::to_string(::getpid()));
    std::filesystem::create_directories(_profile);
    // A name without a slash is looked up in PATH by posix_spawnp; QUORVEL_CHROMIUM may also give
    // a full path.
    const std::string program = environment("QUORVEL_CHROMIUM").value_or("chromium");
    std::vector<std::string> args = {program,
                                     "--headless=new",
                                     "--no-sandbox",
                                     "--disable-gpu",
                                     "--no-first-run",
                                     "--hide-scrollbars",
                                     "--mute-audio",
                                     "--window-size=1400,1000",
                                     "--force-device-scale-factor=1",
                                     "--user-data-dir=" + _profile.string(),
                                     url};
    std::vector<char*> argv;
    // The pointers lead into the strings in args, which must stay alive and unchanged until the
    // spawn. The list has to end with a null pointer.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Chromium talks a lot on stderr; the test's output stays readable.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The function returns an error number instead of setting errno. On failure the id is put back
    // to -1, which started() and the destructor both check.
    if (posix_spawnp(&_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Browser() {
    // The check matters because kill() with -1 would signal every process the user may reach.
    if (_pid > 0) {
      ::kill(_pid, SIGTERM);
      int status = 0;
      ::waitpid(_pid, &status, 0);
    }
    // The process has been waited for, so it no longer writes to its profile. With an error code
    // the removal does not throw out of a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(_profile, ignored);
  }
  // Tells that a process was created, not that the page has loaded; the test waits for the
  // connection separately.
  [[nodiscard]] bool started() const { return _pid > 0; }

 private:
  pid_t _pid = -1;
  std::filesystem::path _profile;
};

// One step of the chain. It changes the scene it is given, the scroll position, or both; the name
// marks failures and the image files written for them.
struct Edit {
  std::string name;
  std::function<void(testing::Scene&, tk::ScrollController&)> apply;
};

TEST(PageCanvas, AfterChangedFramesThePageShowsWhatAWholeFrameRasterShows) {
  const auto webRoot = environment("QUORVEL_WEB_ROOT");
  ASSERT_TRUE(webRoot) << "QUORVEL_WEB_ROOT names host/web";
  tk::ValueNotifier<testing::Scene> scene{testing::firstScene()};
  tk::ScrollController controller;
  tk::testing::WidgetTester tester;
  tester.pumpWidget(testing::sceneWidget(scene, controller, testing::checkerImage()));
  PageServerOptions options;
  options.webRoot = *webRoot;
  auto started = BrowserPage::start(tester.binding(), options);
  ASSERT_TRUE(started.has_value()) << started.error();
  auto page = std::move(*started);
  std::optional<std::string> snapshot;
  int snapshotFrames = 0;
  // Set before the browser starts. A message without a frame count leaves 0, which the check after
  // each edit rejects.
  page->setHandler("snapshot", [&](const json& m) {
    snapshot = m.at("png").get<std::string>();
    snapshotFrames = m.value("frames", 0);
  });

  Browser browser(page->server().pageUrl() + "&device=phone&theme=light&lang=en");
  ASSERT_TRUE(browser.started());
  // Thirty seconds, because this wait includes the browser's whole start.
  ASSERT_TRUE(waitFor(tester.loop(), [&] { return page->connectedPages() == 1; }, std::chrono::seconds(30)));
  // The page reports its device: a phone at three device pixels per point.
  ASSERT_TRUE(waitFor(tester.loop(), [&] { return tester.binding().metrics().viewPadding.top == 47; }));
  EXPECT_EQ(tester.binding().metrics().size, (tk::Size{390, 844}));

  // Asks the page for its picture and runs the loop until the answer arrives. The text after the
  // 22 characters of the prefix is decoded from base64 and then as a PNG. A timeout or a bad
  // decode gives an empty image, so the step goes on to the comparison instead of hanging.
  auto pageShows = [&]() -> tk::RasterImage {
    // Without this the picture of the step before would satisfy the wait at once.
    snapshot.reset();
    page->send({{"type", "snapshot"}});
    if (!waitFor(tester.loop(), [&] { return snapshot.has_value(); })) return {};
    const std::string prefix = "data:image/png;base64,";
    auto bytes = tk::base64Decode(snapshot->substr(prefix.size()));
    if (!bytes) return {};
    auto image = tk::decodePng(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
    return image ? *image : tk::RasterImage{};
  };
  // A channel may differ by up to 40, and beyond that 0.4 percent of the pixels may differ, or 4
  // in 1,000. A mismatch is reported without ending the test, and the two pictures and their
  // difference go to the temporary directory.
  auto expectSamePicture = [&](const std::string& step) {
    const tk::RasterImage shown = pageShows();
    const tk::RasterImage expected = tk::rasterize(tester.displayList());
    // Anti-aliasing differs a little between the browser's canvas and cairo.
    const auto result = tk::compareImages(shown, expected, {.channelTolerance = 40, .maxDifferentFraction = 0.004});
    EXPECT_TRUE(result.matches) << step << ": " << result.describe();
    if (!result.matches && !result.diff.empty()) {
      const auto dir = std::filesystem::temp_directory_path();
      (void)tk::writePng(shown, dir / ("page_canvas_" + step + ".actual.png"));
      (void)tk::writePng(expected, dir / ("page_canvas_" + step + ".expected.png"));
      (void)tk::writePng(result.diff, dir / ("page_canvas_" + step + ".diff.png"));
    }
  };
  tester.pump();
  expectSamePicture("first");

  // The order counts, as positions refer to the rows left by the steps before. With rows 0 to 5,
  // "insert" gives 0 1 N 2 3 4 5, "remove" takes out 3, and "reorder" leaves 2 1 N 0 4 5. One row
  // in and one out keep the count, so "restyle" needs a first scene of at least six rows.
  const std::vector<Edit> edits = {
      {"insert", [](testing::Scene& s, tk::ScrollController&) { s.rows.insert(s.rows.begin() + 2, {100, 0xFF33AA55}); }},
      {"remove", [](testing::Scene& s, tk::ScrollController&) { s.rows.erase(s.rows.begin() + 4); }},
      {"reorder", [](testing::Scene& s, tk::ScrollController&) { std::swap(s.rows[0], s.rows[3]); }},
      {"style", [](testing::Scene& s, tk::ScrollController&) { s.rows[1].second = 0xFFFFAA00; }},
      {"scroll", [](testing::Scene&, tk::ScrollController& c) { c.jumpTo(150); }},
      {"image", [](testing::Scene& s, tk::ScrollController&) { s.image = true; }},
      {"restyle", [](testing::Scene& s, tk::ScrollController&) { s.rows[5].second = 0xFF101010; }},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.name);
    // Edits a copy and sets it as a whole. For "scroll" the copy stays the same and the change
    // comes from the controller.
    auto next = scene.value();
    edit.apply(next, controller);
    scene.setValue(next);
    // The frame has to be built before the comparison, which reads the tester's display list.
    tester.pump();
    expectSamePicture(edit.name);
    // The first picture and this edit make at least two frames, so a lower count means the page
    // did not follow the changes.
    EXPECT_GE(snapshotFrames, 2);
  }
}

}  // namespace
}  // namespace host
