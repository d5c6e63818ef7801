/*
 * Checks the colour tokens, the two app themes and the manager that chooses between them. A token
 * is read through a build context, so the token tests pump a small app and record what a builder
 * sees. The mode reaches that app either from a ThemeManager through a listening frame or as a
 * fixed argument, and in the first case a change shows only after another pump. The manager's own
 * tests need no widgets: they hand it an in-memory store and compare the JSON left behind.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/managers/theme_manager.hpp"
#include "app/lib/domains/shared/ui/theme/app_theme.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets/app.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/builders.hpp"
#include "toolkit/ui/widgets/flex.hpp"

namespace quorvel {
namespace {

using tk::testing::WidgetTester;
using Token = tk::Color (*)(tk::BuildContext&);

// The app frame as the root view builds it: the manager's mode, both themes.
tk::WidgetPtr appFrame(ThemeManager& themes, tk::WidgetPtr home) {
  // The builder keeps a reference to the manager, which must therefore outlive the tree. It holds
  // home by value, so each rebuild passes on the same widget object, and a probe inside it is not
  // rebuilt merely because the frame was.
  return tk::ListenableBuilder(themes, [&themes, home](tk::BuildContext&) -> tk::WidgetPtr {
    return tk::App({.theme = AppTheme::light(),
                    .darkTheme = AppTheme::dark(),
                    .themeMode = themes.themeMode(),
                    .home = home});
  });
}

// Reads `token` at each build, counting the builds.
struct TokenProbe {
  explicit TokenProbe(Token read) : token(read) {}

  Token token;
  std::optional<tk::Color> seen;
  int builds = 0;

  tk::WidgetPtr widget() {
    // The builder captures this, so a probe must stay in place for as long as the tree can build.
    // The tests declare it before the tester, which is then destroyed first.
    return tk::Builder([this](tk::BuildContext& context) -> tk::WidgetPtr {
      ++builds;
      // With a null token the build is still counted but the theme is never read, which makes such
      // a probe the control case.
      if (token != nullptr) seen = token(context);
      return tk::Box({});
    });
  }
};

TEST(CustomTokens, FollowTheModeTheManagerGivesTheApp) {
  struct Case {
    const char* name;
    tk::ThemeMode mode;
    tk::Brightness device;
    tk::Color layoutNormal;
  };
  // The system rows follow the device, while the forced rows pair a mode with the opposite device
  // brightness. Forced light on a dark device must give 0xFFFBFAF8; if the device won, it would
  // give 0xFF21201F.
  const Case cases[] = {
      {"system on a dark device", tk::ThemeMode::system, tk::Brightness::dark, 0xFF21201F},
      {"system on a light device", tk::ThemeMode::system, tk::Brightness::light, 0xFFFBFAF8},
      {"forced light on a dark device", tk::ThemeMode::light, tk::Brightness::dark, 0xFFFBFAF8},
      {"forced dark on a light device", tk::ThemeMode::dark, tk::Brightness::light, 0xFF21201F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ThemeManager themes(std::make_shared<tk::InMemoryPreferencesStore>());
    TokenProbe probe(&CustomTokens::layoutNormal);
    WidgetTester tester;
    // Set before the first pump so that system mode resolves against the intended device from the
    // start.
    tester.setPlatformBrightness(c.device);
    tester.pumpWidget(appFrame(themes, probe.widget()));
    // The mode changes after the tree is up, so the forced rows also test the path from manager
    // through listener to rebuild. An empty store starts in system mode, so the system rows keep
    // the mode they had.
    themes.setThemeMode(c.mode);
    tester.pump();
    EXPECT_EQ(probe.seen, c.layoutNormal);
  }
}

// The token has the same value in both modes, so only the build count can show the rebuild.
// Reading it must tie the widget to the theme: the reading probe goes from 1 build to 2, while the
// one that reads nothing stays at 1.
TEST(CustomTokens, AWidgetReadingOnlyAFixedTokenIsRebuiltOnAModeChange) {
  ThemeManager themes(std::make_shared<tk::InMemoryPreferencesStore>());
  TokenProbe fixed(&CustomTokens::layoutSurfaceWhiteUnaffected);
  TokenProbe none(nullptr);  // reads nothing: shows the frame alone rebuilds no one
  // Made once and reused by the frame on each rebuild. New child widgets at each frame build could
  // rebuild both probes and hide the difference.
  const tk::WidgetPtr home = tk::Column({fixed.widget(), none.widget()});
  WidgetTester tester;
  tester.pumpWidget(appFrame(themes, home));
  // Fixes the starting count, so that the 2 below means exactly one rebuild.
  ASSERT_EQ(fixed.builds, 1);
  themes.setThemeMode(tk::ThemeMode::dark);
  tester.pump();
  EXPECT_EQ(fixed.builds, 2);
  EXPECT_EQ(fixed.seen, tk::Color(0xFFFFFFFF));
  EXPECT_EQ(none.builds, 1);
}

// Runs `read` in a build under the app's theme of `mode`.
void readIn(tk::ThemeMode mode, const std::function<void(tk::BuildContext&)>& read) {
  // The tester is local, so the tree is gone when this returns. That is why the builder may hold
  // read by reference, and why a context must not be kept after the callback.
  WidgetTester tester;
  tester.pumpWidget(tk::App({.theme = AppTheme::light(),
                             .darkTheme = AppTheme::dark(),
                             .themeMode = mode,
                             .home = tk::Builder([&read](tk::BuildContext& context) -> tk::WidgetPtr {
                               read(context);
                               return tk::Box({});
                             })}));
}

TEST(CustomTokens, AliasesFixedTokensAndTheOddOnes) {
  struct Pair {
    const char* name;
    Token a, b;
  };
  // Aliases are compared by the colours they return in each mode, not by function address, so an
  // alias may be a function of its own.
  const Pair aliases[] = {
      {"textNormal = layoutSurfaceInvert", &CustomTokens::textNormal, &CustomTokens::layoutSurfaceInvert},
      {"textNormalInvert = layoutOverlay", &CustomTokens::textNormalInvert, &CustomTokens::layoutOverlay},
      {"textNormalUnaffected = mainUnaffectedButton", &CustomTokens::textNormalUnaffected,
       &CustomTokens::mainUnaffectedButton},
      {"borderNormal = borderMedium", &CustomTokens::borderNormal, &CustomTokens::borderMedium},
  };
  struct Expected {
    const char* name;
    Token token;
    tk::Color light, dark;
  };
  // Each row gives both modes, even where the two colours are equal. A fixed token that starts to
  // follow the theme then fails in one of the two passes.
  const Expected expected[] = {
      // Follows the mode although its name says otherwise.
      {"layoutSurfaceInvertUnaffected", &CustomTokens::layoutSurfaceInvertUnaffected, 0xFF161614, 0xFF2C2B29},
      {"layoutSurfaceLowUnaffected", &CustomTokens::layoutSurfaceLowUnaffected, 0xFFFBFAF8, 0xFFFBFAF8},
      {"layoutSurfaceWhiteUnaffected", &CustomTokens::layoutSurfaceWhiteUnaffected, 0xFFFFFFFF, 0xFFFFFFFF},
      {"textModerateUnaffected", &CustomTokens::textModerateUnaffected, 0xFF373633, 0xFF373633},
      {"textLowUnaffected", &CustomTokens::textLowUnaffected, 0xFF737068, 0xFF737068},
      {"mainUnaffectedButton", &CustomTokens::mainUnaffectedButton, 0xFF161614, 0xFF161614},
      // Translucent white in light mode, translucent black in dark mode.
      {"layoutOpacityMedium", &CustomTokens::layoutOpacityMedium, 0x8CFFFFFF, 0x29000000},
      {"shadowSmooth", &CustomTokens::shadowSmooth, 0x14000000, 0x14000000},
      {"shadowIntense", &CustomTokens::shadowIntense, 0x1F000000, 0x1F000000},
      {"shadowVeryIntense", &CustomTokens::shadowVeryIntense, 0x52000000, 0x52000000},
      {"textNormal", &CustomTokens::textNormal, 0xFF161614, 0xFFFBFAF8},
      {"textNormalInvert", &CustomTokens::textNormalInvert, 0xFFFBFAF8, 0xFF161614},
      {"borderNormal", &CustomTokens::borderNormal, 0xFFC9C5B6, 0xFF555451},
      {"packLevelTagBackground", &CustomTokens::packLevelTagBackground, 0xFFFFF2C5, 0xFFF8D255},
  };
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    // The expectations run inside the build, as the tokens need a live context. The trace above
    // adds the mode to each failure message.
    readIn(dark ? tk::ThemeMode::dark : tk::ThemeMode::light, [&](tk::BuildContext& context) {
      for (const Pair& p : aliases) EXPECT_EQ(p.a(context), p.b(context)) << p.name;
      for (const Expected& e : expected) EXPECT_EQ(e.token(context), dark ? e.dark : e.light) << e.name;
      // The two colours differ only in their last digits and are no theme colours, so a swapped
      // pair of arguments or a value taken from the theme would show.
      EXPECT_EQ(CustomTokens::getColorFromThemeMode(0xFF000001, 0xFF000002, context),
                tk::Color(dark ? 0xFF000002 : 0xFF000001));
    });
  }
  // The one token without a theme: the yellow at alpha 0.24.
  static_assert(CustomTokens::revisionStrongHighlightBackground() == tk::Color(0x3DF8D255));
}

TEST(AppTheme, CarriesBrightnessPageColourTextAndTheSheetBound) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    const tk::ThemeData theme = dark ? AppTheme::dark() : AppTheme::light();
    EXPECT_EQ(theme.brightness, dark ? tk::Brightness::dark : tk::Brightness::light);
    EXPECT_EQ(theme.scaffoldBackgroundColor, tk::Color(dark ? 0xFF21201F : 0xFFFBFAF8));
    // The text colours are the two values textNormal has in the token table above: 0xFFFBFAF8 in
    // dark mode and 0xFF161614 in light mode.
    EXPECT_EQ(theme.textStyle, CustomTextStyles::body({.color = dark ? 0xFFFBFAF8 : 0xFF161614}));
    EXPECT_EQ(theme.bottomSheetMaxWidth, 674);
  }
  // Made again, a theme is the same theme: its readers are not rebuilt.
  EXPECT_EQ(AppTheme::dark(), AppTheme::dark());
  // Guards the equality above: a comparison that called any two themes equal would pass there and
  // fail here.
  EXPECT_FALSE(AppTheme::dark() == AppTheme::light());
}

TEST(ThemeManager, LoadsTheStoredModeAndCarriesTheOldFlagOver) {
  struct Case {
    const char* name;
    nlohmann::json stored;
    tk::ThemeMode mode;
    nlohmann::json after;
  };
  // A lone old flag is replaced by a mode name: isDarkMode false becomes themeMode light, not
  // system. When a name is present the store is left as it was, even if the name is unknown or a
  // flag sits beside it.
  const Case cases[] = {
      {"nothing stored", nlohmann::json::object(), tk::ThemeMode::system, nlohmann::json::object()},
      {"dark by name", {{"themeMode", "dark"}}, tk::ThemeMode::dark, {{"themeMode", "dark"}}},
      {"light by name", {{"themeMode", "light"}}, tk::ThemeMode::light, {{"themeMode", "light"}}},
      {"an unknown name", {{"themeMode", "sepia"}}, tk::ThemeMode::system, {{"themeMode", "sepia"}}},
      {"the old flag set", {{"isDarkMode", true}}, tk::ThemeMode::dark, {{"themeMode", "dark"}}},
      {"the old flag cleared", {{"isDarkMode", false}}, tk::ThemeMode::light, {{"themeMode", "light"}}},
      {"the name wins over the flag",
       {{"themeMode", "light"}, {"isDarkMode", true}},
       tk::ThemeMode::light,
       {{"themeMode", "light"}, {"isDarkMode", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The test and the manager share one store, so the test can read back what the manager wrote.
    auto preferences = std::make_shared<tk::InMemoryPreferencesStore>(c.stored);
    ThemeManager themes(preferences);
    // Nothing is called between construction and this check, so loading and carrying over must
    // both be finished when the constructor returns.
    EXPECT_EQ(themes.themeMode(), c.mode);
    EXPECT_EQ(preferences->toJson(), c.after);
  }
}

TEST(ThemeManager, AChoiceIsToldAtOnceThenStoredByNameWithoutTheOldFlag) {
  // The unknown name makes the manager start in system mode, so the first choice, light, is a real
  // change.
  auto preferences = std::make_shared<tk::InMemoryPreferencesStore>(nlohmann::json{{"themeMode", "sepia"}});
  ThemeManager themes(preferences);
  std::vector<tk::ThemeMode> told;
  // The listener asks the manager for the mode instead of being handed it, so the new mode has to
  // be in place before listeners are called.
  themes.addListener([&] { told.push_back(themes.themeMode()); });
  // Written after the manager has loaded, so the carrying over at construction can't remove it.
  // Only setThemeMode is left to clear the flag.
  preferences->setBool("isDarkMode", true);  // as an old version left it
  themes.setThemeMode(tk::ThemeMode::light);
  themes.setThemeMode(tk::ThemeMode::system);
  // One call per choice, in order, with no pump or wait between the choice and the check.
  EXPECT_EQ(told, (std::vector{tk::ThemeMode::light, tk::ThemeMode::system}));
  // System is stored by name like the other modes rather than by removing the key, and the flag
  // written above is gone.
  EXPECT_EQ(preferences->toJson(), (nlohmann::json{{"themeMode", "system"}}));
}

}  // namespace
}  // namespace quorvel
