/*
 * Checks the reading of importable sheet packs and of two small values used with sheets, the
 * creation config and the share infos. The main point is how far a fault spreads: a broken subject
 * costs only that subject, a broken section or pack field costs the whole pack, and a missing
 * share text becomes an empty string with a report. Tests start from the rows built by subject()
 * and pack() and damage one spot, so each failure has a single cause.
 */
#include "app/lib/domains/shared/models/review_sheet_pack.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/lib/domains/shared/contracts/json_read_error.hpp"
#include "app/lib/domains/shared/models/review_sheet_creation_config.hpp"
#include "app/lib/domains/shared/models/review_sheet_share_infos.hpp"
#include "app/test/support/analytics_test_scope.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// A valid subject without "is_soon_active", which makes the row also cover the default of that
// optional flag.
Json subject(int id) {
  return {{"id", id},        {"is_active", true},  {"is_auto_selected", false}, {"type", 1},
          {"name", "Maths"}, {"color", "#FFAA00"}, {"icon_name", "calculator"}, {"sheet_count", 12}};
}

// A valid pack with two subjects, so that one can be broken while the other shows that reading
// went on. The class is null, which the read accepts.
Json pack() {
  return {{"btn_text", "Importer"},
          {"id", 1},
          {"created_at", "2025-01-01T00:00:00+00:00"},
          {"description", "Tout le programme"},
          {"is_active", true},
          {"name", "pack-1"},
          {"school_study_level", "secondary2"},
          {"school_class", nullptr},
          {"title", "Seconde"},
          {"subjects", {subject(1), subject(2)}},
          {"import_sections", {{{"title", "Tronc commun"}, {"type", "general"}}}}};
}

TEST(ReviewSheetPack, ReadsSubjectsAndSections) {
  testing::AnalyticsTestScope analytics;
  auto read = ReviewSheetPack::fromJson(pack());
  EXPECT_EQ(read.title(), "Seconde");
  ASSERT_EQ(read.subjects().size(), 2u);
  EXPECT_EQ(read.subjects()[0].subjectType(), SubjectType::general);
  // The key is absent from the row and reads as false.
  EXPECT_FALSE(read.subjects()[0].isSoonActive());
  // The stored name is "calculator"; subjects go through the same kind of alias as folders and get
  // the mathematics icon.
  EXPECT_EQ(read.subjects()[0].icon(), "lib/domains/shared/assets/images/icons/mathematics.svg");
  EXPECT_EQ(read.importSections().at(0).title(), "Tronc commun");
  EXPECT_THAT(analytics.errors(), IsEmpty());
}

TEST(ReviewSheetPack, ABadSubjectIsSkippedAndABadSectionFailsThePack) {
  testing::AnalyticsTestScope analytics;
  tk::Log::ScopedCapture console;
  Json row = pack();
  row["subjects"][1].erase("sheet_count");
  EXPECT_EQ(ReviewSheetPack::fromJson(row).subjects().size(), 1u);
  // The skipped subject leaves a trace on the console but none in analytics.
  EXPECT_THAT(console.lines(), ElementsAre(StartsWith("Error casting element: ")));
  EXPECT_THAT(analytics.errors(), IsEmpty());

  // Three faults in turn: no list at all, an entry that is not an object, and a section without
  // its type. Unlike subjects, none of them is skipped.
  for (const Json& sections : {Json(nullptr), Json::array({"x"}), Json::array({{{"title", "t"}}})}) {
    row = pack();
    row["import_sections"] = sections;
    EXPECT_THROW(ReviewSheetPack::fromJson(row), JsonReadError) << sections;
  }
  row = pack();
  // The row is rebuilt before each fault, otherwise the previous one could cause the throw.
  row["created_at"] = "hier";
  EXPECT_THROW(ReviewSheetPack::fromJson(row), JsonReadError);
  row = pack();
  row.erase("id");
  EXPECT_THROW(ReviewSheetPack::fromJson(row), JsonReadError);
}

TEST(Subject, TypeCodesAndUnknowns) {
  Json row = subject(1);
  row["type"] = 2;
  row["is_soon_active"] = true;
  auto speciality = Subject::fromJson(row);
  EXPECT_EQ(speciality.subjectType(), SubjectType::speciality);
  EXPECT_TRUE(speciality.isSoonActive());
  row["type"] = 3;
  // Code 3 has no subject type, so the type is empty while the subject itself is still read.
  EXPECT_FALSE(Subject::fromJson(row).subjectType().has_value());
  // An absent "is_active" throws here. Inside a pack, the same kind of error is caught and drops
  // the subject.
  row.erase("is_active");
  EXPECT_THROW(Subject::fromJson(row), JsonReadError);
}

TEST(SmallSheetValues, CreationConfigAndShareInfos) {
  // Compared as text, so the order of the keys is pinned as well.
  EXPECT_EQ(ReviewSheetCreationConfig("fr", SheetSize::medium).toJson().dump(),
            R"({"target_lang":"fr","size":"medium"})");
  EXPECT_EQ(sheetSizeFromName("large"), SheetSize::large);
  EXPECT_EQ(sheetSizeFromName(std::nullopt), std::nullopt);
  // Names match by exact case: "Large" is not "large".
  EXPECT_EQ(sheetSizeFromName("Large"), std::nullopt);

  testing::AnalyticsTestScope analytics;
  tk::Log::ScopedCapture console;
  auto infos = ReviewSheetShareInfos::fromJson(Json{{"sheet_name", "Fiche"}});
  EXPECT_EQ(infos.sheetName(), "Fiche");
  EXPECT_EQ(infos.authorName(), "");
  // Exactly one report: the author's name is missing, while the sheet name was found.
  EXPECT_THAT(analytics.errors(), ElementsAre("json_parsing_error"));
}

}  // namespace
}  // namespace quorvel
