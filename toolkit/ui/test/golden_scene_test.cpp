/*
 * Draws one card scene in a light and a dark palette, rasterizes the display list with real fonts
 * and compares the image with a stored PNG. The font manifest and the golden directory come from
 * environment variables, so a run without them stops with an exception instead of a pixel
 * difference. Within a test one font collection serves both the measurer that lays text out and
 * the painter that draws it, so line breaks and glyphs agree.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "toolkit/paint/cairo_rasterizer.hpp"
#include "toolkit/paint/font_text_painter.hpp"
#include "toolkit/paint/testing/golden.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/text/font_collection.hpp"
#include "toolkit/text/pango_text_measurer.hpp"
#include "toolkit/text/testing/fontconfig_release.hpp"
#include "toolkit/ui/widgets.hpp"

namespace {

using tk::testing::WidgetTester;

// Fontconfig's own start-up memory goes back once every font collection is gone.
[[maybe_unused]] const bool fontconfigReleased = tk::testing::releaseFontconfigAfterTests();

// Set by CTest; a run by hand needs them in the environment.
std::string setting(const char* name) {
  // The null check has to come before the conversion on return, because building a std::string
  // from a null pointer is undefined behaviour.
  const char* value = std::getenv(name);
  if (value == nullptr) throw std::runtime_error(std::string(name) + " is not set (run through ctest)");
  return value;
}
std::filesystem::path goldens() { return setting("QUORVEL_UI_GOLDENS_DIR"); }
std::shared_ptr<tk::FontCollection> appFonts() { return tk::FontCollection::fromManifest(setting("QUORVEL_FONT_MANIFEST")); }

// Filled by position in the suite below, so reordering these fields silently swaps colours in both
// themes.
struct Palette {
  tk::Color background, card, text, muted, accent;
};

// A card as screens draw them: shadow, radius, a gradient band, an avatar,
// wrapped Manrope text, a progress bar, a switch and a dashed outline.
tk::WidgetPtr scene(const Palette& p) {
  // In the 220 wide surface the two paddings of 12 leave 220 - 48 = 172 for the column. The avatar
  // and the row spacing take 42 of that, so the title has 130 to wrap in.
  return tk::Box(
      {.padding = tk::EdgeInsets::all(12), .color = p.background},
      tk::Box({.padding = tk::EdgeInsets::all(12),
               .color = p.card,
               .borderRadius = tk::BorderRadius::circular(14),
               .shadows = {tk::BoxShadow{tk::Color(0x33000000), {0, 3}, 10, 0}}},
              tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .spacing = 8}, {
                  tk::Box({.height = 10,
                           .gradient = tk::LinearGradient{.colors = {p.accent, tk::Color(0xFFFFB74D)}},
                           .borderRadius = tk::BorderRadius::circular(5)}),
                  tk::Row({.spacing = 10}, {
                      tk::Box({.width = 32, .height = 32, .color = p.accent, .shape = tk::BoxShape::circle}),
                      tk::Expanded(tk::Text("Photosynthesis: light and dark reactions 🌱",
                                            tk::TextStyle{.fontSize = 13, .fontWeight = tk::FontWeight::w700, .color = p.text})),
                  }),
                  tk::LinearProgressIndicator({.value = 0.6, .minHeight = 6, .color = p.accent, .backgroundColor = p.muted,
                                               .borderRadius = tk::BorderRadius::circular(3)}),
                  tk::Row({.mainAxisAlignment = tk::MainAxisAlignment::spaceBetween}, {
                      tk::Box({.padding = tk::EdgeInsets::symmetric(8, 4),
                               .dashedOutline = tk::DashedOutline{.color = p.muted, .strokeWidth = 1.5},
                               .borderRadius = tk::BorderRadius::circular(6)},
                              tk::Text("12 cards", tk::TextStyle{.fontSize = 11, .color = p.text})),
                      tk::Switch({.value = true, .onChanged = [](bool) {}, .activeColor = p.accent}),
                  }),
              })));
}

// The string names both the test case and its golden file; "dark" is compared with card_dark.png.
class GoldenScenes : public ::testing::TestWithParam<std::pair<std::string, Palette>> {};

TEST_P(GoldenScenes, DrawLikeTheirGolden) {
  auto fonts = appFonts();
  WidgetTester tester;
  // Pumping the widget lays out its text, so the measurer must be installed first.
  tester.binding().pipeline().setTextMeasurer(std::make_shared<tk::PangoTextMeasurer>(fonts));
  tester.setSurfaceSize({220, 190});
  tester.pumpWidget(scene(GetParam().second));
  const auto image = tk::rasterize(tester.displayList(), 2.0, tk::fontTextPainter(fonts));
  // Small drawing differences pass: channels have a tolerance of 12, and up to half a percent of
  // the pixels may differ.
  tk::testing::expectMatchesGolden(image, goldens() / ("card_" + GetParam().first + ".png"),
                                   {.channelTolerance = 12, .maxDifferentFraction = 0.005});
}

// The last argument turns the theme name into the test name, so a new theme needs a name of
// letters, digits or underscores and a golden of its own.
INSTANTIATE_TEST_SUITE_P(
    Themes, GoldenScenes,
    ::testing::Values(std::pair{std::string("light"), Palette{tk::Color(0xFFF4F4F8), tk::Color(0xFFFFFFFF), tk::Color(0xFF1B1B1F),
                                                              tk::Color(0xFFD0D0D8), tk::Color(0xFF5B5FEF)}},
                      std::pair{std::string("dark"), Palette{tk::Color(0xFF111114), tk::Color(0xFF1F1F25), tk::Color(0xFFF2F2F5),
                                                             tk::Color(0xFF44444C), tk::Color(0xFF8C8FFF)}}),
    [](const auto& info) { return info.param.first; });

}  // namespace
