/*
 * Reads the names the built notifications library exports and compares them with the intended
 * interface. Names under VorlixNotifications are cut down to the bare member and must match the
 * expected set exactly, so both a lost and an added member fail. A name outside that class must be
 * on the list of permitted ones, or it is reported as exported by mistake.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "frameworks/testing/dynamic_symbols.hpp"

namespace {

using vorlix::testing::exportedNames;

TEST(VorlixNotificationsLibraryTest, ExportsOnlyThePublicApi) {
  // The path comes from the environment, so whatever runs the test has to set it; without it the
  // test fails here instead of being skipped.
  const char* library = std::getenv("VORLIX_NOTIFICATIONS_LIBRARY");
  ASSERT_NE(library, nullptr) << "VORLIX_NOTIFICATIONS_LIBRARY names the shared library";
  const auto names = exportedNames(library);
  ASSERT_FALSE(names.empty());
  const std::string api = "vorlix::native::VorlixNotifications::";
  // Spelled as the demangled names spell it, with the traits argument and the space in "> >". The
  // lookup compares whole strings, so a different spelling would not match.
  const std::string sv = "std::basic_string_view<char, std::char_traits<char> >";
  const std::set<std::string> others{
      "vorlix::native::InAppButton::decode(" + sv + ")",
      "vorlix::native::InAppContent::decode(" + sv + ")",
      "vorlix::native::InAppMessage::decode(" + sv + ")",
      "vorlix::native::inAppChannelFrom(" + sv + ")",
      "vorlix::native::inAppFormatFrom(" + sv + ")",
      "vorlix::native::inAppButtonActionFrom(" + sv + ")",
      "vorlix::native::trackEventFrom(" + sv + ")",
      "vorlix::native::automationEventFrom(" + sv + ")",
      "vorlix::native::toString(vorlix::native::InAppChannel)",
      "vorlix::native::toString(vorlix::native::InAppFormat)",
      "vorlix::native::toString(vorlix::native::InAppButtonAction)",
      "vorlix::native::toString(vorlix::native::TrackEvent)",
      "vorlix::native::toString(vorlix::native::AutomationEvent)",
      "vorlix::native::VorlixNotificationsError::what() const",
      "vorlix::native::VorlixNotificationsError::~VorlixNotificationsError()",
      "typeinfo for vorlix::native::VorlixNotificationsError",
      "typeinfo name for vorlix::native::VorlixNotificationsError",
      "vtable for vorlix::native::VorlixNotificationsError",
  };
  std::set<std::string> members;
  std::set<std::string> seenOthers;
  for (const auto& name : names) {
    if (name.rfind(api, 0) == 0) {
      // Keeps what lies between the prefix and the first parenthesis, so a name ending in
      // "start(bool, bool)" gives "start". Overloads fall together into one entry.
      members.insert(name.substr(api.size(), name.find('(') - api.size()));
    } else if (others.contains(name)) {
      // Being listed only permits a name. Its absence goes unnoticed, except for the two asked for
      // at the end.
      seenOthers.insert(name);
    } else {
      ADD_FAILURE() << "exported by mistake: " << name;
    }
  }
  EXPECT_EQ(members, (std::set<std::string>{"didFailToRegisterForRemoteNotifications",
                                            "didRegisterForRemoteNotifications", "ensurePushNotificationDelegate",
                                            "fetchPendingMessages", "initialize", "isReady", "presentPendingMessages",
                                            "requestPushAuthorization", "start", "stop", "syncOnAppOpen", "track",
                                            "trackEvent"}));
  // The error must be catchable by type across the library's boundary.
  EXPECT_TRUE(seenOthers.contains("typeinfo for vorlix::native::VorlixNotificationsError"));
  EXPECT_TRUE(seenOthers.contains("vorlix::native::InAppMessage::decode(" + sv + ")"));
}

}  // namespace
