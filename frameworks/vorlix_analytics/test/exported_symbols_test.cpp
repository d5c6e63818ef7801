/*
 * Guards the shared library's exported surface by comparing its dynamic symbols with two fixed
 * lists. Names under VorlixAnalytics are reduced to bare member names, while all others are
 * compared whole, so an additional export fails the test just as a missing one does.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "frameworks/testing/dynamic_symbols.hpp"

namespace {

using vorlix::testing::exportedNames;

TEST(VorlixAnalyticsLibraryTest, ExportsOnlyThePublicApi) {
  // The path comes from the environment, so the test has to be started with it set; the assertion
  // stops before a null pointer reaches exportedNames.
  const char* library = std::getenv("VORLIX_ANALYTICS_LIBRARY");
  ASSERT_NE(library, nullptr) << "VORLIX_ANALYTICS_LIBRARY names the shared library";
  const auto names = exportedNames(library);
  ASSERT_FALSE(names.empty());
  std::set<std::string> members;
  std::set<std::string> functions;
  for (const auto& name : names) {
    const std::string api = "vorlix::native::VorlixAnalytics::";
    if (name.rfind(api, 0) == 0) {
      // Cuts the class prefix and the parameter list, so
      // "vorlix::native::VorlixAnalytics::track(...)" becomes "track". Overloads collapse into one
      // set entry and are not told apart here.
      members.insert(name.substr(api.size(), name.find('(') - api.size()));
    } else {
      // Kept with its parameters, because the mask functions are overloaded and both forms are
      // expected.
      functions.insert(name);
    }
  }
  // The mask functions, for views and for declarative nodes.
  EXPECT_EQ(functions, (std::set<std::string>{"vorlix::native::vorlixMask(ios::UIView&)",
                                               "vorlix::native::vorlixUnmask(ios::UIView&)",
                                               "vorlix::native::vorlixMask(tk::WidgetPtr)",
                                               "vorlix::native::vorlixUnmask(tk::WidgetPtr)"}));
  // A new public member has to be added here as well, or the equality below fails.
  const std::set<std::string> expected{"initialize",
                                       "isReady",
                                       "track",
                                       "screen",
                                       "recordError",
                                       "recordBridgedError",
                                       "flush",
                                       "setConsent",
                                       "setReplayRuntime",
                                       "setReplayBridgedMasks",
                                       "setReplayBridgedFrame",
                                       "replayBridgeConfig"};
  EXPECT_EQ(members, expected);
}

}  // namespace
