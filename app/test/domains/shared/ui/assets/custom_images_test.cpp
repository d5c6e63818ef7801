/*
 * Checks the tables of image and video assets against everything that has to agree with them. The
 * expected path of an image entry is rebuilt from its name by the naming rules, or taken from a
 * list of exceptions, and compared with what the entry returns. Further tests compare the tables
 * with the paths the coach, folder and review sheet enums hand out, and with a JSON list of asset
 * sources. That list and the demo data are found through environment variables, so the tests that
 * read them fail when run without these.
 */
#include "app/lib/domains/shared/constants/custom_images.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/lib/domains/shared/constants/custom_videos.hpp"
#include "app/lib/domains/shared/enums/coach.hpp"
#include "app/lib/domains/shared/enums/creation_status.hpp"
#include "app/lib/domains/shared/enums/folder_color.hpp"
#include "app/lib/domains/shared/enums/review_sheet_global_status.hpp"
#include "app/lib/domains/shared/enums/review_sheet_quiz_type.hpp"
#include "app/lib/domains/shared/enums/review_sheet_source.hpp"
#include "app/lib/domains/shared/utils/icon_path_util.hpp"
#include "toolkit/base/json.hpp"

namespace quorvel {
namespace {

// The root of both tables, videos included; the first-read test holds every path to it.
constexpr std::string_view kAssets = "lib/domains/shared/assets/";

// Every entry of both tables by name.
std::map<std::string, std::string> tablePaths() {
  std::map<std::string, std::string> paths;
  // Both calls must return the same type, or the element type of the braced list cannot be
  // deduced.
  for (const auto& entries : {CustomImages::entries(), CustomVideos::entries()}) {
    for (const AssetEntry& entry : entries) paths.emplace(entry.name, entry.path());
  }
  return paths;
}

nlohmann::json readJson(const char* variable) {
  const char* path = std::getenv(variable);
  // Throwing fails the test that asked, where a null path could not be opened. A file that cannot
  // be opened leaves the text empty, and the parser throws on that too.
  if (path == nullptr) throw std::runtime_error(std::string(variable) + " is set by CTest");
  std::ifstream input(path);
  std::stringstream text;
  text << input.rdbuf();
  return nlohmann::json::parse(text.str());
}

// The words of a name in lower case joined by underscores.
std::string snake(std::string_view name) {
  // Only capitals start a new word: ArrowBack gives arrow_back, with no leading underscore because
  // the output is still empty at the A. A digit does not split, so Calendar07 gives calendar07,
  // and each capital of a run does, so notifPopupEN gives notif_popup_e_n. Names like these need a
  // row in ownPaths.
  std::string out;
  for (char c : name) {
    if (std::isupper(static_cast<unsigned char>(c)) != 0) {
      if (!out.empty()) out += '_';
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
      out += c;
    }
  }
  return out;
}

std::string_view withoutPrefix(std::string_view name, std::string_view prefix) {
  // The prefix counts only as a whole word, that is, when a capital follows it. iconInfo gives
  // Info, while a name that is just the prefix, or goes on in lower case, is returned unchanged.
  // The result is a view into the given name and must not outlive it.
  const bool prefixed = name.starts_with(prefix) && name.size() > prefix.size() &&
                        std::isupper(static_cast<unsigned char>(name[prefix.size()])) != 0;
  return prefixed ? name.substr(prefix.size()) : name;
}

// The folder-relative path the naming rules give, without the extension.
std::string ruleStem(const AssetEntry& entry) {
  // The stem carries no extension, because the folder alone does not settle it; the caller adds
  // one.
  switch (entry.folder) {
    case AssetFolder::images:
      // An image has a directory of its own with the same name: sheetCreationPdf gives
      // sheet_creation_pdf/sheet_creation_pdf.
      return snake(entry.name) + "/" + snake(entry.name);
    case AssetFolder::icons:
      return snake(withoutPrefix(entry.name, "icon"));
    case AssetFolder::animations:
      // The prefix is optional here: animationConfettis gives confettis, and
      // backhandIndexUpMediumLight keeps its whole name.
      return snake(withoutPrefix(entry.name, "animation"));
    case AssetFolder::gifs:
      // Expects the name to end in Gif and cuts three characters without checking: flashGif gives
      // flash.
      return snake(entry.name.substr(0, entry.name.size() - std::string_view("Gif").size()));
    case AssetFolder::videos:
      // No rule for videos. The one caller walks the image table only, and the count per folder
      // shows that it holds no video.
      break;
  }
  return {};
}

std::string capitalized(std::string_view name) {
  std::string out(name);
  out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  return out;
}

// The entries whose path the rules do not give, relative to their folder.
std::map<std::string, std::string> ownPaths() {
  // Each row gives the whole relative path with its extension, since a listed entry skips both the
  // stem rule and the extension choice. A row is needed as soon as any part differs:
  // iconFolderFilled would give folder_filled.svg by rule, but its file is folder_fill.svg.
  std::map<std::string, std::string> paths{
      {"coachDaskoSad", "coaches/sad/dasko/dasko.webp"},
      {"coachFeatureImprove", "coach_features/improve/improve.webp"},
      {"coachFeatureMaths", "coach_features/maths/maths.webp"},
      {"coachFeatureTranslate", "coach_features/translate/translate.webp"},
      {"sheetContentInsertBlockquoteDark", "sheet_content_insert_blockquote/sheet_content_insert_blockquote_dark.webp"},
      {"sheetContentInsertQuoteDark", "sheet_content_insert_quote/sheet_content_insert_quote_dark.webp"},
      {"sheetContentInsertSeparatorDashDark",
       "sheet_content_insert_separator_dash/sheet_content_insert_separator_dash_dark.png"},
      {"sheetContentInsertSeparatorGhostTextDark",
       "sheet_content_insert_separator_ghost_text/sheet_content_insert_separator_ghost_text_dark.png"},
      {"sheetContentInsertTableDark", "sheet_content_insert_table/sheet_content_insert_table_dark.png"},
      {"focusScreenTimeAuthBlock", "focus_screen_time_auth/icon_block.webp"},
      {"focusScreenTimeAuthDialog", "focus_screen_time_auth/screen_time_dialog_card.webp"},
      {"focusScreenTimeAuthInstagram", "focus_screen_time_auth/app_instagram.webp"},
      {"focusScreenTimeAuthSnapchat", "focus_screen_time_auth/app_snapchat.png"},
      {"focusScreenTimeAuthTiktok", "focus_screen_time_auth/app_tiktok.webp"},
      {"focusScreenTimeAuthPointingUp", "focus_screen_time_auth/pointing_up.webp"},
      {"homePcBannerQuorvelPc", "home_pc_banner/home_pc_banner_quorvel_pc.webp"},
      {"homeStudyPlanClipboardIllu", "home_study_plan_clipboard/home_study_plan_clipboard.webp"},
      {"notifPopupEN", "notif_popup/en/notif_popup.png"},
      {"notifPopupFR", "notif_popup/fr/notif_popup.png"},
      {"onboardingWelcomeOkHand", "onboarding/welcome_ok_hand.webp"},
      {"socialProofAvatarJorvan", "social_proof/avatars/jorvan.webp"},
      {"socialProofAvatarWelo", "social_proof/avatars/welo.webp"},
      {"socialProofAvatarMirel", "social_proof/avatars/mirel.webp"},
      {"socialProofStar3", "social_proof/star_3.png"},
      {"socialProofStores", "social_proof/stores.png"},
      {"splashScreenBrandingLogo", "splash_screen/branding_logo.png"},
      {"studyPlanNotificationPreviewAppIcon",
       "study_plan_notification_preview/study_plan_notification_preview_app_icon.webp"},
      {"studyPlanNotificationPreviewBell", "study_plan_notification_preview/study_plan_notification_preview_bell.webp"},
      {"iconCalendar07", "calendar_07.svg"},
      {"iconClockPng", "clock.webp"},
      {"iconDoodleTopLeft", "doodle_topleft.svg"},
      {"iconFolderFilled", "folder_fill.svg"},
      {"iconTabLeftCorner", "left-corner.svg"},
      {"iconTabRightCorner", "right-corner.svg"},
      {"animationQrCode", "qrcode.json"},
      {"animationTrainingOnboarding1", "training-onboarding-1.json"},
      {"animationTrainingOnboarding2", "training-onboarding-2.json"},
      {"animationTrainingOnboarding3", "training-onboarding-3.json"},
  };
  // Five pictures per persona, sorted by kind first and persona second: coachOrvoBadge is
  // coaches/badges/orvo/orvo.webp, where the rule would give coach_orvo_badge/coach_orvo_badge.
  for (std::string_view persona : {"orvo", "ilke", "dasko", "velina"}) {
    const std::string name = "coach" + capitalized(persona);
    const std::string file = std::string(persona) + "/" + std::string(persona) + ".webp";
    paths[name] = "coaches/normal/" + file;
    paths[name + "Badge"] = "coaches/badges/" + file;
    paths[name + "CircleGradient"] = "coaches/circle_gradient/" + file;
    paths[name + "CircleMulticolor"] = "coaches/circle_multicolor/" + file;
    paths[name + "Thinking"] = "coaches/thinking/" + file;
  }
  // Built from the enum, so a new folder colour adds two rows here, and the rule test then fails
  // until the image table has both entries.
  for (FolderColor color : enumValues<FolderColor>()) {
    const std::string name(enumName(color));
    paths["folderBkg" + capitalized(name)] = "folder_bkg/" + name + "/" + name + ".webp";
    paths["folderBkg" + capitalized(name) + "Dark"] = "folder_bkg/" + name + "/" + name + "_dark.webp";
  }
  return paths;
}

// The paths are spelled out in full on purpose: the rule test takes the folder part from
// assetFolderPath, so it would not notice a wrong folder there.
TEST(CustomImages, NamedPaths) {
  struct Case {
    // A reference, so the accessors must return strings that outlive the loop.
    const std::string& path;
    std::string_view expected;
  };
  for (const Case& c : {
           Case{CustomImages::iconInfo(), "lib/domains/shared/assets/images/icons/info.svg"},
           Case{CustomImages::iconArrowBack(), "lib/domains/shared/assets/images/icons/arrow_back.svg"},
           Case{CustomImages::coachDaskoSad(), "lib/domains/shared/assets/images/coaches/sad/dasko/dasko.webp"},
           // WebP despite their names and folder; crossGif is a GIF.
           Case{CustomImages::iconClockPng(), "lib/domains/shared/assets/images/icons/clock.webp"},
           Case{CustomImages::flashGif(), "lib/domains/shared/assets/images/gifs/flash.webp"},
           Case{CustomImages::microGif(), "lib/domains/shared/assets/images/gifs/micro.webp"},
           Case{CustomImages::crossGif(), "lib/domains/shared/assets/images/gifs/cross.gif"},
           Case{CustomImages::sheetCreationPdf(),
                "lib/domains/shared/assets/images/sheet_creation_pdf/sheet_creation_pdf.webp"},
           Case{CustomImages::iconHandDrawnBullet(), "lib/domains/shared/assets/images/icons/hand_drawn_bullet.png"},
           Case{CustomImages::animationConfettis(), "lib/domains/shared/assets/animations/confettis.json"},
           Case{CustomImages::backhandIndexUpMediumLight(),
                "lib/domains/shared/assets/animations/backhand_index_up_medium_light.webp"},
           Case{CustomVideos::logoAnimated(), "lib/domains/shared/assets/videos/logo_animated.mp4"},
       }) {
    EXPECT_EQ(c.path, c.expected);
  }
}

TEST(CustomImages, CountsPerFolder) {
  std::map<AssetFolder, int> counts;
  for (const AssetEntry& entry : CustomImages::entries()) ++counts[entry.folder];
  // Compares whole maps, so an entry in an unexpected folder fails as an extra key. Adding or
  // removing an image asset means changing the number of its folder here.
  EXPECT_EQ(counts, (std::map<AssetFolder, int>{{AssetFolder::images, 97},
                                                {AssetFolder::icons, 117},
                                                {AssetFolder::animations, 20},
                                                {AssetFolder::gifs, 3}}));
  // Asserted rather than expected, because the next line reads element 0.
  ASSERT_EQ(CustomVideos::entries().size(), 1U);
  EXPECT_EQ(CustomVideos::entries()[0].folder, AssetFolder::videos);
}

TEST(CustomImages, EveryPathIsItsFolderAndTheRulesOrItsOwnPath) {
  // Extensions the rules leave open, as listed per entry; the rest of each
  // folder has its usual one.
  const std::set<std::string_view> pngImages{"badgeMaintenance",
                                             "badgeNew",
                                             "folders",
                                             "illuPomodoro",
                                             "patternGradientFade",
                                             "patternGrid",
                                             "patternGridRadial",
                                             "quizSheetCta",
                                             "ratingPopUpStar",
                                             "sheetContentInsertSeparatorDash",
                                             "sheetContentInsertSeparatorGhostText",
                                             "sheetContentInsertTable",
                                             "whatsapp"};
  const std::set<std::string_view> jsonAnimations{"animationConfettis", "animationScroll"};
  const std::map<std::string, std::string> own = ownPaths();
  std::set<std::string> names;
  std::set<std::string> paths;
  for (const AssetEntry& entry : CustomImages::entries()) {
    // Adds the entry's name to each failure below, as most of the messages do not carry it.
    SCOPED_TRACE(entry.name);
    EXPECT_TRUE(names.emplace(entry.name).second) << "twice";
    // Two names for one file fail here, even if each path is right by itself.
    EXPECT_TRUE(paths.emplace(entry.path()).second) << "path shared";
    const std::string folder = std::string(assetFolderPath(entry.folder)) + "/";
    // Stops the test on a mismatch, since the cut below assumes this prefix.
    ASSERT_TRUE(entry.path().starts_with(folder)) << entry.path();
    const std::string relative = entry.path().substr(folder.size());
    // The exceptions come first: the rules would give a wrong path for these names.
    if (const auto found = own.find(std::string(entry.name)); found != own.end()) {
      EXPECT_EQ(relative, found->second);
      continue;
    }
    // The default for images, animations and gifs. The lines below go from the folder to single
    // names and the last match wins: animationConfettis starts as .webp and ends as .json,
    // crossGif ends as .gif, and flashGif stays .webp.
    std::string extension = ".webp";
    if (entry.folder == AssetFolder::icons) extension = entry.name == "iconHandDrawnBullet" ? ".png" : ".svg";
    if (pngImages.contains(entry.name)) extension = ".png";
    if (jsonAnimations.contains(entry.name)) extension = ".json";
    if (entry.name == "crossGif") extension = ".gif";
    EXPECT_EQ(relative, ruleStem(entry) + extension);
  }
  // Every row of the own-path table is an entry.
  for (const auto& [name, relative] : own) EXPECT_TRUE(names.contains(name)) << name;
  // No other persona has a sad picture.
  EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.ends_with("Sad"); }), 1);
}

TEST(CustomImages, AReadGivesTheTextTheFirstReadBuilt) {
  for (const auto& entries : {CustomImages::entries(), CustomVideos::entries()}) {
    for (const AssetEntry& entry : entries) {
      const std::string& first = entry.path();
      // Compares addresses, not text: both calls must return the same string object. A path
      // rebuilt on each read would have equal text and still fail.
      EXPECT_EQ(&first, &entry.path()) << entry.name;
      EXPECT_TRUE(first.starts_with(kAssets)) << entry.name;
    }
  }
}

TEST(CustomImages, TheDataLayersPathsAreEntries) {
  const std::map<std::string, std::string> table = tablePaths();
  // Paths without their names, for the values below that no naming pattern ties to an entry.
  std::set<std::string> paths;
  for (const auto& [name, path] : table) paths.insert(path);
  for (Coach coach : enumValues<Coach>()) {
    const std::string name = "coach" + capitalized(enumName(coach));
    // The entry name is composed from the enum name, so a picture of the wrong coach fails even
    // though its path exists. A missing entry makes at throw, which fails the test as well.
    EXPECT_EQ(picture(coach), table.at(name));
    EXPECT_EQ(thinkingPicture(coach), table.at(name + "Thinking"));
    EXPECT_EQ(badge(coach), table.at(name + "Badge"));
    EXPECT_EQ(circleGradient(coach), table.at(name + "CircleGradient"));
    EXPECT_EQ(circleMulticolor(coach), table.at(name + "CircleMulticolor"));
  }
  for (FolderColor color : enumValues<FolderColor>()) {
    const std::string name = "folderBkg" + capitalized(enumName(color));
    EXPECT_EQ(bkgImg(color), table.at(name));
    EXPECT_EQ(bkgImgDark(color), table.at(name + "Dark"));
  }
  // For these enums it is only checked that the path exists in a table, not that it is the fitting
  // one.
  std::vector<std::string> named;
  for (ReviewSheetSource source : enumValues<ReviewSheetSource>()) named.emplace_back(icon(source));
  for (ReviewSheetQuizType type : enumValues<ReviewSheetQuizType>()) named.emplace_back(visual(type));
  for (ReviewSheetGlobalStatus status : enumValues<ReviewSheetGlobalStatus>()) named.emplace_back(animation(status));
  for (CreationStatus status : enumValues<CreationStatus>()) {
    // A status shown as a spinner has no asset to look up.
    if (!icon(status).isSpinner) named.emplace_back(icon(status).glyphAsset);
  }
  for (const std::string& path : named) EXPECT_TRUE(paths.contains(path)) << path;
}

TEST(AssetSources, NameEveryTableEntryAndOnlyThem) {
  const nlohmann::json sources = readJson("QUORVEL_ASSET_SOURCES");
  std::map<std::string, std::string> listed;
  for (const nlohmann::json& entry : sources.at("entries")) {
    // The map keeps the first of two equal names, so without this check a repeated entry would go
    // unseen in the comparison below.
    EXPECT_TRUE(listed.emplace(entry.at("name"), entry.at("path")).second) << entry.at("name");
  }
  // Equality works both ways: a missing entry, a surplus one and a differing path all fail.
  EXPECT_EQ(listed, tablePaths());
  // A set, so the order of the fonts in the list does not matter.
  std::set<std::string> fonts;
  for (const nlohmann::json& font : sources.at("fonts")) fonts.insert(font.at("path").get<std::string>());
  EXPECT_EQ(fonts, (std::set<std::string>{"lib/domains/shared/assets/fonts/Manrope-Regular.ttf",
                                          "lib/domains/shared/assets/fonts/Manrope-Bold.ttf",
                                          "lib/domains/shared/assets/fonts/Manrope-ExtraBold.ttf",
                                          "lib/domains/shared/assets/fonts/FuzzyBubbles-Bold.ttf"}));
}

TEST(AssetSources, FolderBackgroundsAreDrawnInTheFolderColours) {
  const auto hex = [](std::uint32_t argb) {
    // Exactly the number sign, six digits and the terminating zero.
    char text[8];
    // The mask drops the alpha byte: 0xFF0A1B2C gives #0A1B2C. With alpha left in there would be
    // eight digits, and the buffer would cut them to #FF0A1B.
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(argb & 0xFFFFFFU));
    return std::string(text);
  };
  const nlohmann::json sources = readJson("QUORVEL_ASSET_SOURCES");
  std::map<std::string, nlohmann::json> colours;
  for (const nlohmann::json& entry : sources.at("entries")) {
    // Entries without make are left out; one whose make has no colors is stored as null, which
    // cannot equal a pair of colours.
    if (entry.contains("make"))
      colours[entry.at("name").get<std::string>()] = entry.at("make").value("colors", nlohmann::json());
  }
  for (FolderColor color : enumValues<FolderColor>()) {
    const FolderGradient gradient = largeGradient(color);
    // Two strings in braces become a JSON array, so the order counts: top colour first, then
    // bottom.
    const nlohmann::json expected = {hex(gradient.top), hex(gradient.bottom)};
    const std::string name = "folderBkg" + capitalized(enumName(color));
    // For a name not collected above, the index operator adds a null, so the comparison fails with
    // the name instead of throwing.
    EXPECT_EQ(colours[name], expected) << name;
    // The dark picture is drawn in the same two colours as the light one.
    EXPECT_EQ(colours[name + "Dark"], expected) << name;
  }
}

TEST(AssetSources, IconsNamedByDataAreStaged) {
  const nlohmann::json sources = readJson("QUORVEL_ASSET_SOURCES");
  // Icons that data refers to by name may be staged in either list, as a table entry or under
  // dataIcons.
  std::set<std::string> staged;
  for (const char* list : {"entries", "dataIcons"}) {
    for (const nlohmann::json& entry : sources.at(list)) staged.insert(entry.at("path").get<std::string>());
  }
  // The folder editor's icons, and every icon name of the demo data.
  std::set<std::string> names{"folder",  "history",     "geography",   "world",      "book",
                              "economy", "mathematics", "engineering", "biology",    "physics",
                              "ecology", "art",         "hourglass",   "historical", "calculator"};
  // A named std::function because the lambda calls itself. It visits objects and arrays at any
  // depth, and other values end the descent.
  const std::function<void(const nlohmann::json&)> collect = [&](const nlohmann::json& value) {
    if (value.is_object()) {
      for (const auto& [key, item] : value.items()) {
        // An icon_name that is null or otherwise not a string names no icon and is passed over.
        if (key == "icon_name" && item.is_string()) names.insert(item.get<std::string>());
        collect(item);
      }
    } else if (value.is_array()) {
      for (const nlohmann::json& item : value) collect(item);
    }
  };
  collect(readJson("QUORVEL_DEMO_SEED"));
  // Each name is checked once, however often the demo data uses it, through the same path function
  // the app's code offers.
  for (const std::string& name : names) {
    EXPECT_TRUE(staged.contains(IconPathUtil::iconPath(name))) << name << " -> " << IconPathUtil::iconPath(name);
  }
}

}  // namespace
}  // namespace quorvel
