/*
 * Checks the host's own core with a fake clock and a new folder per test: when it counts as ready,
 * when the session id changes, how consent is kept and what lands in the events file. No client
 * maker is passed, so the backend address has to be present but no backend client is made from it.
 * The application, defaults, environment and installed core are shared by the whole process, so
 * they are reset or cleared around the tests.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/sdk_core/local_vorlix_core.hpp"
#include "platform/sdk_core/vorlix_core.hpp"
#include "platform/uikit/standard_defaults.hpp"
#include "platform/uikit/ui_application.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/json.hpp"

namespace vorlix::native {
namespace {

using namespace std::chrono_literals;

class LocalVorlixCoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ios::UIApplication::shared().reset();
    ios::StandardDefaults::standard().reset();
    std::string pattern = (std::filesystem::temp_directory_path() / "vorlix_core_XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
    ::setenv("QUORVEL_VORLIX_BACKEND_URL", "http://127.0.0.1:1", 1);
  }
  void TearDown() override {
    ::unsetenv("QUORVEL_VORLIX_BACKEND_URL");
    // The slot may still own the last core a test installed, so it is emptied before the folder
    // goes.
    VorlixCore::install(nullptr);
    std::filesystem::remove_all(dir);
    ios::UIApplication::shared().reset();
    ios::StandardDefaults::standard().reset();
  }
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  std::filesystem::path dir;
};

TEST_F(LocalVorlixCoreTest, ReadyOnlyWithKeyAndBackend) {
  struct Case {
    std::string key;
    bool backend;
    VorlixInitResult result;
    std::optional<std::string> projectAppId;
  };
  // Key and backend are left out in turn. An empty key counts as no key, and the project id goes
  // with readiness, not with the key alone: the third case has a key but no id.
  const std::vector<Case> cases{
      {"app-key", true, VorlixInitResult::ready(), "app-key"},
      {"", true, VorlixInitResult::notConfigured(), std::nullopt},
      {"app-key", false, VorlixInitResult::notConfigured(), std::nullopt},
  };
  for (const auto& c : cases) {
    if (c.backend) {
      ::setenv("QUORVEL_VORLIX_BACKEND_URL", "http://127.0.0.1:1", 1);
    } else {
      ::unsetenv("QUORVEL_VORLIX_BACKEND_URL");
    }
    // Built anew for each case so that no key carries over; installing it replaces the one before.
    auto core = std::make_shared<LocalVorlixCore>(dir, clock);
    core->configure(c.key);
    VorlixCore::install(core);
    const auto result = VorlixCore::availability(VorlixProduct::analytics);
    loop.runUntilIdle();
    EXPECT_EQ(result.get(), c.result) << c.key << c.backend;
    EXPECT_EQ(VorlixCore::projectAppId(), c.projectAppId);
    const auto replay = VorlixCore::replayAvailability();
    loop.runUntilIdle();
    EXPECT_EQ(replay.get().config.has_value(), c.result.isReady());
  }
}

TEST_F(LocalVorlixCoreTest, SessionRenewsAfterThirtyMinutesInTheBackground) {
  LocalVorlixCore core(dir, clock);
  auto& app = ios::UIApplication::shared();
  const auto first = core.analyticsSessionId();
  app.setApplicationState(ios::UIApplication::State::background);
  // 29 minutes stay under the limit and keep the id, while exactly 30 below already renew it. The
  // fake clock makes the wait instant.
  clock.advance(29min);
  app.setApplicationState(ios::UIApplication::State::active);
  EXPECT_EQ(core.analyticsSessionId(), first);
  app.setApplicationState(ios::UIApplication::State::background);
  clock.advance(30min);
  app.setApplicationState(ios::UIApplication::State::active);
  EXPECT_NE(core.analyticsSessionId(), first);
}

TEST_F(LocalVorlixCoreTest, ConsentIsGrantedUntilSetAndKept) {
  {
    // The first core is destroyed before the second is built, so the denied state must come from
    // what was stored, not from memory.
    LocalVorlixCore core(dir, clock);
    EXPECT_EQ(core.consentState(std::nullopt), ConsentState::granted);
    core.setConsent(ConsentState::denied, std::nullopt);
  }
  LocalVorlixCore again(dir, clock);
  EXPECT_EQ(again.consentState(std::nullopt), ConsentState::denied);
  EXPECT_EQ(again.consentState(ConsentPurpose::replay), ConsentState::denied);
  // Replay followed the general choice until here. Its own choice now overrides that without
  // changing the general one.
  again.setConsent(ConsentState::granted, ConsentPurpose::replay);
  EXPECT_EQ(again.consentState(std::nullopt), ConsentState::denied);
  EXPECT_EQ(again.consentState(ConsentPurpose::replay), ConsentState::granted);
}

TEST_F(LocalVorlixCoreTest, WritesEventsAsJsonLines) {
  LocalVorlixCore core(dir, clock);
  // 0xFF is not valid UTF-8, and the JSON library's default dump throws on it; the event must be
  // written all the same, as a line that parses.
  core.track("opened", AnalyticsProps{{"n", std::int64_t{2}}, {"bad", std::string("\xFF")}});
  core.screen("Home");
  core.recordError(std::make_exception_ptr(std::runtime_error("boom")), {1, 2});
  // Read while the core is still alive, so the three lines must have reached the file by the time
  // the calls return.
  std::ifstream in(dir / LocalVorlixCore::kEventsFile);
  std::vector<nlohmann::json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["name"], "opened");
  EXPECT_EQ(lines[0]["props"]["n"], 2);
  EXPECT_EQ(lines[1]["type"], "screen");
  EXPECT_EQ(lines[2]["message"], "boom");
  EXPECT_EQ(lines[2]["addresses"], nlohmann::json::array({1, 2}));
}

}  // namespace
}  // namespace vorlix::native
