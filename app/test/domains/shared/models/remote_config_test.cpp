/*
 * Checks how the remote configuration is built from a JSON row for one interface language, and
 * what the built-in configuration holds. One complete row serves as the base: the first test reads
 * it as it is, and the table of cases edits one spot at a time and expects either a value or a
 * JsonReadError. Localized texts are resolved while reading, so the language passed to fromJson
 * decides which texts exist afterwards. In the reading tests the analytics scope must stay empty,
 * which shows that a failed read is thrown to the caller and not also reported.
 */
#include "app/lib/domains/shared/models/remote_config.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "app/lib/domains/shared/contracts/json_read_error.hpp"
#include "app/test/support/analytics_test_scope.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The base row is valid for "fr" but deliberately uneven: some texts exist only in English, some
// are null, and the limits for scans, documents and images all differ, so a mix-up between two
// fields shows up. It is parsed again on each call, so a test may edit its copy freely.
Json configRow() {
  return Json::parse(R"({
    "id": 4,
    "os": "ios",
    "forced_version": "2.3.0",
    "flash_quiz_items_number": 10,
    "maintenance_config": {
      "home_alert": {"is_enabled": true, "title": {"fr": "Attention"}, "desc": {"fr": "Lenteurs", "en": "Slow"}},
      "sheet_creation_alert": {"is_enabled": true, "title": null, "desc": {"en": "Only english"}},
      "full_maintenance": {"is_enabled": false, "title": null, "desc": null}
    },
    "ab_tests": ["paywall_b", "onboarding_short"],
    "app_news_v2": {
      "show_big_news": true, "app_version": "2.3.0",
      "title": {"fr": "Nouveautés"}, "subtitle": {"fr": "Quoi de neuf"}, "desc": {"fr": "Détails"},
      "big_news": [{"title": {"fr": "Coach"}, "desc": {"fr": "Plus malin"}, "video": "coach.mp4"}],
      "news": [{"fr": "Export PDF"}, {"fr": "Mode focus"}],
      "btn_text": {"en": "Got it"}
    },
    "file_import_limits": {
      "from_scan": {"max_count": 15, "max_size": 999},
      "from_doc": {"max_count": 3, "max_size": 50},
      "from_img": {"max_count": 10, "max_size": 20}
    },
    "is_pop_up_att_enabled": false,
    "feature_flipping": {
      "is_auth_enabled": true, "is_apple_auth_enabled": true, "is_google_auth_enabled": false,
      "is_sheet_title_edit_enabled": true, "is_sheet_content_edit_enabled": true,
      "create_sheet_from_scratch": true, "create_sheet_by_scan": false, "create_sheet_by_ia": true,
      "create_sheet_by_doc": true, "is_profile_improve_app_sheet_enabled": false,
      "community_disabled_countries": ["us", "gb"]
    }
  })");
}

TEST(RemoteConfig, ReadsEveryPartForTheInterfaceLanguage) {
  testing::AnalyticsTestScope analytics;
  // Must be alive before fromJson runs, because the debug lines compared at the end of the test
  // are written during the read.
  tk::Log::ScopedCapture console;
  auto config = RemoteConfig::fromJson(configRow(), "fr");
  EXPECT_EQ(config.id(), 4);
  EXPECT_EQ(config.forcedVersion(), "2.3.0");
  EXPECT_EQ(config.flashQuizItemsNumber(), 10);
  EXPECT_THAT(config.abTests(), ElementsAre("paywall_b", "onboarding_short"));
  EXPECT_EQ(config.maintenanceConfig().homeAlert().desc(), "Lenteurs");
  // Only an English text: enabled as stored, no text in French.
  EXPECT_TRUE(config.maintenanceConfig().sheetCreationAlert().isEnabled());
  // An alert can thus be enabled and still have no text to show, so a caller has to test desc()
  // before using it.
  EXPECT_FALSE(config.maintenanceConfig().sheetCreationAlert().desc().has_value());
  EXPECT_FALSE(config.maintenanceConfig().fullMaintenance().isEnabled());
  ASSERT_TRUE(config.appNewsV2().has_value());
  EXPECT_EQ(config.appNewsV2()->title(), "Nouveautés");
  EXPECT_EQ(config.appNewsV2()->bigNews().at(0).video(), "coach.mp4");
  ASSERT_EQ(config.appNewsV2()->news().size(), 2u);
  EXPECT_EQ(config.appNewsV2()->news()[1].text(), "Mode focus");
  // The button text exists only in English. That leaves it empty for "fr" without an error, unlike
  // the news title, where a missing language fails the read.
  EXPECT_FALSE(config.appNewsV2()->btnText().has_value());
  EXPECT_EQ(config.fileImportLimits().fromImg().maxCount(), 10);
  EXPECT_FALSE(config.featureFlipping().createSheetByScan());
  EXPECT_FALSE(config.featureFlipping().isProfileImproveAppSheetEnabled());
  EXPECT_TRUE(config.featureFlipping().isAppleAuthEnabled());
  EXPECT_THAT(analytics.errors(), IsEmpty());
#ifndef NDEBUG
  // Two debug lines per news line: the element and its text.
  EXPECT_THAT(console.lines(), ElementsAre(R"(((json {"fr":"Export PDF"})", "((json Export PDF",
                                           R"(((json {"fr":"Mode focus"})", "((json Mode focus"));
#endif
}

// One edit of the base row and the outcome it must lead to.
struct ConfigCase {
  // Becomes the suffix of the generated test name, so GoogleTest needs it to be unique and made of
  // letters, digits and underscores.
  const char* name;
  std::function<void(Json&)> change;
  std::function<void(const RemoteConfig&)> check;  // empty: the read fails
};

class RemoteConfigCases : public ::testing::TestWithParam<ConfigCase> {};

// Runs the edit on a fresh row and then takes one of two paths, depending on whether the case
// brings a check. In both paths nothing may reach analytics, so a case that throws also proves
// that the error is not reported on the way.
TEST_P(RemoteConfigCases, ReadOrFailWithoutReporting) {
  testing::AnalyticsTestScope analytics;
  tk::Log::ScopedCapture console;
  Json row = configRow();
  GetParam().change(row);
  // A std::function built from nullptr converts to false, which is how a case asks for the throw.
  // A case that only needs the read to succeed must therefore pass an empty lambda, as
  // disabled_countries_null does; nullptr there would turn the expectation round.
  if (GetParam().check) {
    GetParam().check(RemoteConfig::fromJson(row, "fr"));
  } else {
    EXPECT_THROW(RemoteConfig::fromJson(row, "fr"), JsonReadError);
  }
  EXPECT_THAT(analytics.errors(), IsEmpty());
}

// The cases mark which parts may be missing. News may be absent or null, but once present it must
// be an object with complete content. The improve-app switch defaults to true when absent, while
// the title edit switch, the tracking flag, the A/B test list and the forced version are required.
// The disabled countries may be null but not text. A size given as "50" is refused, so numbers in
// text form are not converted here as they are for a podcast id.
INSTANTIATE_TEST_SUITE_P(
    RemoteConfig, RemoteConfigCases,
    ::testing::Values(
        ConfigCase{"no_news", [](Json& r) { r.erase("app_news_v2"); },
                   [](const RemoteConfig& c) { EXPECT_FALSE(c.appNewsV2().has_value()); }},
        ConfigCase{"null_news", [](Json& r) { r["app_news_v2"] = nullptr; },
                   [](const RemoteConfig& c) { EXPECT_FALSE(c.appNewsV2().has_value()); }},
        ConfigCase{"news_title_without_language",
                   [](Json& r) {
                     // Leaves a title with only an English text, so a read for "fr" finds nothing.
                     // For the title this is an error, not an empty value.
                     r["app_news_v2"]["title"] = {{"en", "News"}};
                   },
                   nullptr},
        ConfigCase{"news_line_without_language",
                   [](Json& r) {
                     // Two good lines precede this one, yet a single line without French text
                     // fails the whole read instead of being skipped.
                     r["app_news_v2"]["news"].push_back({{"en", "x"}});
                   },
                   nullptr},
        ConfigCase{"news_line_not_object", [](Json& r) { r["app_news_v2"]["news"].push_back("x"); }, nullptr},
        ConfigCase{"big_news_without_video", [](Json& r) { r["app_news_v2"]["big_news"][0].erase("video"); }, nullptr},
        ConfigCase{"btn_text_absent", [](Json& r) { r["app_news_v2"].erase("btn_text"); }, nullptr},
        ConfigCase{"btn_text_in_language", [](Json& r) { r["app_news_v2"]["btn_text"]["fr"] = "OK"; },
                   [](const RemoteConfig& c) { EXPECT_EQ(c.appNewsV2()->btnText(), "OK"); }},
        ConfigCase{"news_not_object", [](Json& r) { r["app_news_v2"] = "soon"; }, nullptr},
        ConfigCase{"improve_switch_absent",
                   [](Json& r) { r["feature_flipping"].erase("is_profile_improve_app_sheet_enabled"); },
                   [](const RemoteConfig& c) { EXPECT_TRUE(c.featureFlipping().isProfileImproveAppSheetEnabled()); }},
        ConfigCase{"title_edit_switch_absent",
                   [](Json& r) { r["feature_flipping"].erase("is_sheet_title_edit_enabled"); }, nullptr},
        ConfigCase{"disabled_countries_text",
                   [](Json& r) { r["feature_flipping"]["community_disabled_countries"] = "FR"; }, nullptr},
        ConfigCase{"disabled_countries_null",
                   [](Json& r) { r["feature_flipping"]["community_disabled_countries"] = nullptr; },
                   [](const RemoteConfig&) {}},
        ConfigCase{"ab_test_number", [](Json& r) { r["ab_tests"].push_back(3); }, nullptr},
        ConfigCase{"ab_tests_absent", [](Json& r) { r.erase("ab_tests"); }, nullptr},
        ConfigCase{"att_flag_absent", [](Json& r) { r.erase("is_pop_up_att_enabled"); }, nullptr},
        ConfigCase{"maintenance_item_absent", [](Json& r) { r["maintenance_config"].erase("full_maintenance"); },
                   nullptr},
        ConfigCase{"maintenance_desc_text", [](Json& r) { r["maintenance_config"]["home_alert"]["desc"] = "x"; },
                   nullptr},
        ConfigCase{"limit_size_text", [](Json& r) { r["file_import_limits"]["from_doc"]["max_size"] = "50"; }, nullptr},
        ConfigCase{"version_absent", [](Json& r) { r.erase("forced_version"); }, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RemoteConfig, TheDocumentLimitRefusesAFourthDocumentAndAnythingOver50MiB) {
  tk::Log::ScopedCapture console;
  // The row allows 3 documents of at most 50 MiB each.
  auto limit = RemoteConfig::fromJson(configRow(), "fr").fileImportLimits().fromDoc();
  // The argument is the total number of documents and the limit is inclusive: 3 passes, 4 does
  // not.
  EXPECT_TRUE(limit.allowsCount(3));
  EXPECT_FALSE(limit.allowsCount(4));
  EXPECT_TRUE(limit.allowsFileSize(0));
  // The stored size counts MiB while the argument counts bytes: 50 * 1024 * 1024 = 52'428'800,
  // which still passes, and one byte more is refused.
  EXPECT_TRUE(limit.allowsFileSize(52'428'800));
  EXPECT_FALSE(limit.allowsFileSize(52'428'801));
  // Turning this limit into bytes by a plain multiplication would overflow 64 bits. The comparison
  // has to hold anyway, so 2^62 bytes must be accepted.
  EXPECT_TRUE(FileImportLimit(1, std::numeric_limits<std::int64_t>::max()).allowsFileSize(1LL << 62));
}

// Pins the values obtained without any JSON row. A change to a default in builtIn() has to be
// repeated here.
TEST(RemoteConfig, BuiltInConfiguration) {
  auto config = RemoteConfig::builtIn();
  EXPECT_EQ(config.id(), 1);
  EXPECT_EQ(config.forcedVersion(), "1.0.0");
  EXPECT_EQ(config.flashQuizItemsNumber(), 8);
  EXPECT_THAT(config.abTests(), IsEmpty());
  EXPECT_FALSE(config.appNewsV2().has_value());
  EXPECT_FALSE(config.maintenanceConfig().fullMaintenance().isEnabled());
  EXPECT_FALSE(config.maintenanceConfig().homeAlert().desc().has_value());
  EXPECT_EQ(config.fileImportLimits().fromScan().maxCount(), 15);
  EXPECT_EQ(config.fileImportLimits().fromScan().maxSize(), 999);
  EXPECT_EQ(config.fileImportLimits().fromDoc().maxCount(), 3);
  EXPECT_EQ(config.fileImportLimits().fromDoc().maxSize(), 50);
  // The built-in image count is 15, while the base row above says 10, so the two must not be taken
  // for one another.
  EXPECT_EQ(config.fileImportLimits().fromImg().maxCount(), 15);
  const auto& features = config.featureFlipping();
  EXPECT_TRUE(features.isAuthEnabled());
  // Sign-in as a whole is on, but the Apple and Google variants stay off until a configuration
  // enables them.
  EXPECT_FALSE(features.isAppleAuthEnabled());
  EXPECT_FALSE(features.isGoogleAuthEnabled());
  EXPECT_TRUE(features.createSheetFromScratch() && features.createSheetByScan() && features.createSheetByIa() &&
              features.createSheetByDoc() && features.isProfileImproveAppSheetEnabled());
}

}  // namespace
}  // namespace quorvel
