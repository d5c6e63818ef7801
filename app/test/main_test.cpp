// The program entry on the harness's binding and loop, against the local
// backend and the real host ends: the order of the start as the host sees it,
// the orientations, the starting language, the error routing, and a shutdown
// in the middle of the start.
#include "app/lib/main.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/lib/domains/shared/managers/analytics_manager.hpp"
#include "app/test/support/app_entry_fixture.hpp"
#include "platform/crash/local_crash_reporter.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"

namespace quorvel::main_test {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The index of the first call starting with `prefix` at or after `from`, or
// the end.
std::size_t findCall(const std::vector<std::string>& calls, const std::string& prefix, std::size_t from = 0) {
  for (std::size_t i = from; i < calls.size(); ++i) {
    // Searching backwards from position 0 can only match at position 0, so this is a starts-with
    // test: "vorlix_core configure" matches a call with arguments after it, but not one that
    // merely contains the words.
    if (calls[i].rfind(prefix, 0) == 0) return i;
  }
  // A missing call yields an index past every real one, so callers can compare results directly:
  // "not found" sorts after anything found and fails an EXPECT_LT on its left side.
  return calls.size();
}

std::string joined(const std::vector<std::string>& calls) {
  std::string text;
  for (const auto& call : calls) text += call + "\n";
  return text;
}

class EntryTest : public testing::AppEntryFixture {
 protected:
  explicit EntryTest(Device device = {}) : AppEntryFixture(false, std::move(device)) {}

  // The cast gives null when the analytics services hold no reporter or one of another type, so
  // both helpers below test the pointer before using it.
  std::shared_ptr<platform::LocalCrashReporter> crashReporter() {
    return std::dynamic_pointer_cast<platform::LocalCrashReporter>(
        AnalyticsManager::instance().services().crashReporter);
  }
  // Without a local reporter the list is empty, so tests assert the size before they index into
  // it.
  std::vector<platform::CrashReport> crashReports() {
    auto reporter = crashReporter();
    return reporter ? reporter->reports() : std::vector<platform::CrashReport>{};
  }
  // What the start itself reported (the local backend has no remote configuration).
  void clearCrashReports() {
    if (auto reporter = crashReporter()) reporter->clear();
  }
};

TEST_F(EntryTest, TheStartRunsInTheOrderOfItsStepsAsTheHostSeesIt) {
  auto started = start();
  // Completion is asserted before get(), which also rethrows whatever error ended the start and so
  // fails the test on it.
  ASSERT_TRUE(started.isDone());
  started.get();
  const auto& calls = host->calls();
  SCOPED_TRACE(joined(calls));

  // Entry: orientations, SDK core then analytics, the launch link, the root
  // view; then, after its first frame, the app state (version), the local
  // notifications and the pushes.
  const std::vector<std::string> order{
      "tk/platform SystemChrome.setPreferredOrientations",
      "vorlix_core configure",
      "vorlix_analytics initialize",
      "quorvel/app_links getInitialLink",
      "quorvel/package_info",
      "quorvel/local_notifications",
  };
  // The search resumes just after the last match, so the steps must appear in this order while
  // other calls may lie between them. A step found at index 4 makes the next search begin at 5; a
  // missing step leaves the position alone, so the later steps are still checked.
  std::size_t at = 0;
  for (const auto& step : order) {
    const auto found = findCall(calls, step, at);
    EXPECT_LT(found, calls.size()) << "missing or out of order: " << step;
    if (found < calls.size()) at = found + 1;
  }
  // The ads networks start before the root view asks for the launch link.
  EXPECT_LT(findCall(calls, "quorvel/tracking"), findCall(calls, "quorvel/app_links getInitialLink"));
  EXPECT_TRUE(tester.any(tk::find::byType<tk::App>()));
}

struct OrientationCase {
  const char* name;
  tk::Size surface;
  std::vector<std::string> orientations;
  // False only for a device without a view, where the host must not receive the orientation call
  // at all.
  bool asked = true;
};

class OrientationTest : public EntryTest, public ::testing::WithParamInterface<OrientationCase> {
 protected:
  // The surface has to be known when the fixture is built, which is why the parameter is read here
  // and not in the test body.
  OrientationTest() : EntryTest({.surface = GetParam().surface}) {}
};

TEST_P(OrientationTest, ATabletTurnsAndAPhoneStaysUpright) {
  const auto& c = GetParam();
  // The orientations are the first step: the start can end right after.
  auto started = quorvel::main(environment());
  // The loop stops as soon as the latest host call belongs to the SDK core, the step after the
  // orientations. The emptiness check must come first because back() on an empty vector is
  // undefined; isDone() covers a start that finished before the predicate was seen to hold.
  ASSERT_TRUE(tester.loop().runUntil([&] {
    return !host->calls().empty() && host->calls().back().rfind("vorlix_core", 0) == 0;
  }) || started.isDone());
  // The two checks tell apart a request with an empty list and no request: the "noView" row
  // expects both an empty list and no call.
  EXPECT_EQ(system.preferredOrientations(), c.orientations);
  EXPECT_EQ(findCall(host->calls(), "tk/platform SystemChrome.setPreferredOrientations") < host->calls().size(),
            c.asked);
  // Shutdown arrives while the start may still be under way. The loop is then drained and the
  // future must be done, but get() is not called, so either outcome of the interrupted start is
  // accepted.
  quorvel::shutdown();
  tester.loop().runUntil([] { return false; });
  ASSERT_TRUE(started.isDone());
  if (!c.asked) return;
}

// The first two rows sit on both sides of the limit: a shortest side of 600 gets all four
// orientations, 599 only the two upright ones. The row names become test names, so they must stay
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Devices, OrientationTest,
    ::testing::Values(
        OrientationCase{"shortestSide600", {600, 960},
                        {"DeviceOrientation.portraitUp", "DeviceOrientation.landscapeLeft",
                         "DeviceOrientation.portraitDown", "DeviceOrientation.landscapeRight"}},
        OrientationCase{"shortestSide599", {599, 960},
                        {"DeviceOrientation.portraitUp", "DeviceOrientation.portraitDown"}},
        OrientationCase{"noView", {0, 0}, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct LocaleCase {
  const char* name;
  tk::Locale device;
  std::string expected;
};

class StartingLocaleTest : public EntryTest, public ::testing::WithParamInterface<LocaleCase> {
 protected:
  StartingLocaleTest() : EntryTest({.locales = {GetParam().device}}) {}
};

TEST_P(StartingLocaleTest, TheDeviceLanguageOrEnglish) {
  start().get();
  // Casting to a reference throws if the widget has another type, so a mismatch fails the test
  // here instead of giving a null to dereference.
  const auto& scope = dynamic_cast<const tk::LocalizationsScope&>(
      tester.element(tk::find::byType<tk::LocalizationsScope>()).widget());
  EXPECT_EQ(scope.localizations()->locale().toLanguageTag(), GetParam().expected);
}

// An unsupported device language (pt-BR) falls back to English, while a supported regional one
// keeps its region: fr-CH must not be reduced to plain French.
INSTANTIATE_TEST_SUITE_P(Devices, StartingLocaleTest,
                         ::testing::Values(LocaleCase{"portuguese", tk::Locale("pt", "BR"), "en"},
                                           LocaleCase{"swissFrench", tk::Locale("fr", "CH"), "fr-CH"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntryTest, ErrorsNobodyCaughtGoToCrashReportingOnlyWhileTheSdkIsNotReady) {
  start().get();
  // Reports made by the start itself would otherwise add to the exact count checked below.
  clearCrashReports();
  // The two entry points differ in severity: an error reported through the binding is recorded as
  // fatal, one left uncaught on the loop is not. The reports are read back in the order they were
  // made.
  tester.binding().reportError(std::make_exception_ptr(std::runtime_error("a build failed")));
  tester.loop().reportUncaught(std::make_exception_ptr(std::runtime_error("a task failed")));

  const auto reports = crashReports();
  ASSERT_EQ(reports.size(), 2U);
  EXPECT_THAT(reports[0].error, HasSubstr("a build failed"));
  EXPECT_TRUE(reports[0].fatal);
  EXPECT_THAT(reports[1].error, HasSubstr("a task failed"));
  EXPECT_FALSE(reports[1].fatal);
  // No host call may mention an error, which shows that the SDK was not told while it was not
  // ready.
  for (const auto& call : host->calls()) EXPECT_THAT(call, Not(HasSubstr("Error")));
}

class ReadySdkEntryTest : public EntryTest {
 protected:
  ReadySdkEntryTest() : EntryTest({.sdkAnalytics = "ready"}) {}
};

TEST_F(ReadySdkEntryTest, OnceTheSdkIsReadyItHearsOfEachErrorAndCrashReportingStillDoes) {
  start().get();
  clearCrashReports();
  // Only the next call of this method fails, so the first error below meets the refusal and the
  // second goes through.
  vorlix->failNext(platform::host::VorlixRecordingHost::kAnalyticsChannel, "recordBridgedError");
  tester.loop().reportUncaught(std::make_exception_ptr(std::runtime_error("the SDK refuses this one")));
  tester.loop().reportUncaught(std::make_exception_ptr(std::runtime_error("the SDK takes this one")));
  settle();

  const auto& calls = host->calls();
  // The refused call is counted too, hence 2. This compares whole strings, unlike the prefix
  // search of findCall. Exactly two crash reports also show that the refusal does not come back as
  // a third error.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "vorlix_analytics recordBridgedError"), 2) << joined(calls);
  const auto reports = crashReports();
  ASSERT_EQ(reports.size(), 2U);
  EXPECT_THAT(reports[0].error, HasSubstr("the SDK refuses this one"));
  EXPECT_THAT(reports[1].error, HasSubstr("the SDK takes this one"));
  EXPECT_FALSE(reports[0].fatal);
}

TEST_F(EntryTest, AMissingBackendAddressEndsTheStartWithAClearLine) {
  auto env = environment();
  // Only this local copy of the environment loses the setting, so the second start further down
  // has the address again.
  env.settings.erase("QUORVEL_BACKEND_URL");
  // The capture must exist before the start, since the line it looks for is logged while the start
  // fails.
  tk::Log::ScopedCapture console;
  auto started = start(std::move(env));
  ASSERT_TRUE(started.isDone());
  EXPECT_ANY_THROW(started.get());
  EXPECT_THAT(console.lines(), Contains(HasSubstr("the app cannot start: the backend client")));
  EXPECT_FALSE(tester.any(tk::find::byType<tk::App>()));
  // Safe after a failed start, and the next start runs.
  quorvel::shutdown();
  auto again = start();
  ASSERT_TRUE(again.isDone());
  again.get();
  EXPECT_TRUE(tester.any(tk::find::byType<tk::App>()));
}

}  // namespace quorvel::main_test
