/*
 * Checks that the plug-in's shared library exports a single name, its registration function, with
 * the library's path taken from an environment variable that must be set.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "frameworks/testing/dynamic_symbols.hpp"

namespace {

TEST(VorlixNotificationsPluginLibraryTest, ExportsOnlyItsRegistration) {
  const char* library = std::getenv("VORLIX_NOTIFICATIONS_PLUGIN_LIBRARY");
  ASSERT_NE(library, nullptr) << "VORLIX_NOTIFICATIONS_PLUGIN_LIBRARY names the shared library";
  EXPECT_EQ(vorlix::testing::exportedNames(library),
            std::vector<std::string>{"vorlix::native::VorlixNotificationsPlugin::registerWith(tk::PluginRegistrar&)"});
}

}  // namespace
