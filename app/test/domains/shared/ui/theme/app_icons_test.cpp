// The design system's icon set: each name drawn by the tabler outline it
// stands for, staged in the bundle, and painted where components show it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/lib/domains/shared/ui/components/containers/offline_mode_banner.hpp"
#include "app/lib/domains/shared/ui/theme/app_icons.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/image/asset_image_loader.hpp"
#include "toolkit/image/image_cache.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/rendering/render_pipeline.hpp"
#include "toolkit/ui/widgets/image.hpp"

namespace quorvel {
namespace {

using tk::testing::WidgetTester;

// Throws when the variable is unset, because building a std::string from a null pointer is
// undefined. The exception fails the test and names the variable. A variable that is set but empty
// passes through as an empty string.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) throw std::runtime_error(std::string(name) + " is set by CTest");
  return value;
}

// The open is not checked here. If the file can't be read the text stays empty, and parse throws
// on empty input, so the test still fails instead of running on no entries.
nlohmann::json assetSources() {
  std::ifstream input(environment("QUORVEL_ASSET_SOURCES"));
  std::stringstream text;
  text << input.rdbuf();
  return nlohmann::json::parse(text.str());
}

TEST(AppIcons, EachNameIsItsTablerOutlineStagedInTheBundle) {
  // Staged path -> tabler source, over every list the stager reads.
  std::map<std::string, std::string> staged;
  const nlohmann::json sources = assetSources();
  // All three lists have to exist, since at() throws on a missing key, but a list may be empty.
  for (const char* list : {"entries", "dataIcons", "toolkitIcons"}) {
    for (const nlohmann::json& entry : sources.at(list)) {
      // Entries without a tabler source are left out of the map, so an icon pointing at one of
      // them counts as not staged below. If a path occurs twice, the later entry wins.
      if (entry.contains("tabler")) staged[entry.at("path").get<std::string>()] = entry.at("tabler").get<std::string>();
    }
  }
  const std::map<std::string, std::string> tabler{{"wifi_off", "outline/wifi-off"},
                                                 {"sync", "outline/refresh"},
                                                 {"xmark", "outline/x"},
                                                 {"xmark.circle.fill", "outline/circle-x"},
                                                 {"undo", "outline/arrow-back-up"},
                                                 {"redo", "outline/arrow-forward-up"},
                                                 {"crop", "outline/crop"},
                                                 {"aspect_ratio", "outline/aspect-ratio"},
                                                 {"broken_image", "outline/photo-off"}};
  const tk::IconSet set = AppIcons::set();
  std::map<std::string, std::string> drawnBy;
  for (const auto& [name, asset] : set.entries()) {
    // Has to come before the at() below, which would throw without saying which icon name is at
    // fault.
    ASSERT_TRUE(staged.contains(asset)) << name << " -> " << asset << " is not staged";
    drawnBy[name] = staged.at(asset);
  }
  // Comparing whole maps fails on a missing name, an extra name and a wrong outline alike. A new
  // icon in the set therefore needs a row in the table above.
  EXPECT_EQ(drawnBy, tabler);
}

struct DrawnImage {
  std::string source;
  tk::Size size;
  std::optional<tk::Color> tint;
};

// Walks the items in list order and descends into nested pictures where they occur, so out keeps
// the drawing order. It appends and does not clear out first.
void collectImages(const std::vector<tk::DisplayItem>& items, std::vector<DrawnImage>& out) {
  for (const auto& item : items) {
    // The size comes from the destination rectangle, so it is the size on screen and not that of
    // the decoded image.
    if (const auto* i = std::get_if<tk::DrawImage>(&item)) out.push_back({i->image->source, {i->dst.width, i->dst.height}, i->tint});
    if (const auto* p = std::get_if<tk::DrawPicture>(&item)) collectImages(p->picture->items, out);
  }
}

class AppIconsInBanner : public ::testing::TestWithParam<tk::ThemeMode> {};

TEST_P(AppIconsInBanner, TheOfflineBannersIconIsDrawnFromTheStagedBundle) {
  const std::map<OfflineBannerMode, std::string> shown{{OfflineBannerMode::radioOffline, "wifi_off"},
                                                       {OfflineBannerMode::pendingResync, "sync"}};
  const tk::IconSet set = AppIcons::set();
  for (const auto& [mode, name] : shown) {
    SCOPED_TRACE(name);
    // The cache outlives the tree that reads it.
    tk::AssetImageLoader loader(environment("QUORVEL_ASSET_ROOT"));
    tk::ImageCache cache(loader);
    WidgetTester tester;
    // Cache and icon set go in before the first pump, so the first frame can already resolve the
    // icon and ask for its image.
    tester.binding().pipeline().setImageCache(&cache);
    tester.binding().pipeline().setIcons(set);
    tester.pumpWidget(testing::themedTestApp(GetParam(), OfflineModeBanner(mode)));
    const std::string& asset = *set.asset(name);
    // The image arrives through the event loop, so the loop runs until the cache holds it. Only
    // the pump after that gives a display list painted with the image present.
    ASSERT_TRUE(tester.loop().runUntil([&] { return cache.peek(asset) != nullptr; })) << asset;
    tester.pump();

    std::vector<DrawnImage> images;
    collectImages(tester.displayList().items, images);
    // Exactly one image also guards the images[0] reads below.
    ASSERT_EQ(images.size(), 1u);
    const auto& icon = tester.widget<tk::Icon>(tk::find::byIcon(name));
    EXPECT_EQ(images[0].source, asset);
    EXPECT_EQ(images[0].size, (tk::Size{OfflineModeBanner::kIconSize, OfflineModeBanner::kIconSize}));
    // Two empty optionals compare equal, so without this check an untinted icon would pass the
    // tint comparison below.
    ASSERT_TRUE(icon.options().options.color.has_value());
    EXPECT_EQ(images[0].tint, icon.options().options.color);
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, AppIconsInBanner, testing::kLightAndDark, testing::themeModeName);

}  // namespace
}  // namespace quorvel
