// Feature votes as rows (texts resolved for the interface language) and in
// their stored form (strict types).
#include "app/lib/domains/shared/models/feature_vote.hpp"

#include <gtest/gtest.h>

#include <string>

#include "app/lib/domains/shared/contracts/json_read_error.hpp"

namespace quorvel {
namespace {

// A title stored as a string instead of a map of languages is used as it is, whatever the locale.
TEST(FeatureVote, APlainTitleShowsInEveryLanguage) {
  const Json row = {{"id", 4}, {"title", "Dark mode"}, {"description", "At night"}};
  for (const char* language : {"fr", "en", "es", "de", "nl", "it"}) {
    const auto vote = FeatureVote::fromJson(row, tk::Locale(language));
    EXPECT_EQ(vote.title(), "Dark mode") << language;
    EXPECT_EQ(vote.description(), "At night") << language;
  }
}

TEST(FeatureVote, TranslatedTextsFollowTheLocaleWithTheirFallbacks) {
  const Json row = {{"title", {{"fr", "Minuteur"}, {"en", "Timer"}, {"es", ""}, {"nl", "Timer NL"}}},
                    {"description", {{"de", "Nur Deutsch"}}}};
  struct Case {
    tk::Locale locale;
    std::string title;
    std::string description;
  };
  // An empty text counts as missing, so "es" falls back like "it", which has no entry. French is
  // preferred to English: "de" gives "Minuteur", not "Timer". With neither of them present, the
  // description takes the German text that is there.
  for (const auto& c :
       {Case{tk::Locale("en"), "Timer", "Nur Deutsch"}, Case{tk::Locale("es"), "Minuteur", "Nur Deutsch"},
        Case{tk::Locale("nl"), "Timer NL", "Nur Deutsch"}, Case{tk::Locale("it"), "Minuteur", "Nur Deutsch"},
        Case{tk::Locale("de"), "Minuteur", "Nur Deutsch"}}) {
    const auto vote = FeatureVote::fromJson(row, c.locale);
    EXPECT_EQ(vote.title(), c.title) << c.locale.toString();
    EXPECT_EQ(vote.description(), c.description) << c.locale.toString();
  }
  // Neither a text nor a map: empty, not a failure.
  EXPECT_EQ(FeatureVote::fromJson({{"title", 12}}, tk::Locale("fr")).title(), "");
}

TEST(FeatureVote, ARowWithoutCountsIsNotVotedAndNumbersAreTruncated) {
  // Missing keys are no error here: the counts fall back to 0 and false, the id and date to
  // nothing.
  const auto bare = FeatureVote::fromJson({{"title", "x"}}, tk::Locale("fr"));
  EXPECT_EQ(bare.id(), std::nullopt);
  EXPECT_EQ(bare.votesCount(), 0);
  EXPECT_FALSE(bare.isVoted());
  EXPECT_EQ(bare.createdAt(), std::nullopt);

  // A whole number written as 7.0 is accepted as an id, and 12.9 votes become 12.
  const auto full = FeatureVote::fromJson(
      {{"id", 7.0}, {"title", "x"}, {"votes_count", 12.9}, {"is_voted", true}, {"created_at", "2025-01-06"}},
      tk::Locale("fr"));
  EXPECT_EQ(full.id(), 7);
  EXPECT_EQ(full.votesCount(), 12);
  EXPECT_TRUE(full.isVoted());
  EXPECT_EQ(full.createdAt(), "2025-01-06");

  // Being lenient about missing keys does not extend to types: digits in a string are not parsed,
  // 1 is not taken for true, and 1e300 is refused because it fits no integer.
  for (const Json& bad : {Json{{"votes_count", "12"}}, Json{{"id", "7"}}, Json{{"is_voted", 1}},
                          Json{{"created_at", 5}}, Json{{"votes_count", 1e300}}}) {
    EXPECT_THROW(FeatureVote::fromJson(bad, tk::Locale("fr")), JsonReadError) << bad.dump();
  }
}

TEST(FeatureVote, TheStoredFormRoundTripsAndRefusesWrongTypes) {
  const FeatureVote vote({.id = 3, .title = "Timer", .description = "d", .votesCount = 5, .isVoted = true});
  const Json stored = vote.toJson();
  // Compares the text, so the key order counts too. The unset date is written as null and not left
  // out.
  EXPECT_EQ(stored.dump(),
            R"({"id":3,"title":"Timer","description":"d","votes_count":5,"is_voted":true,"created_at":null})");
  EXPECT_EQ(FeatureVote::fromJson2(stored), vote);
  // copyWith replaces the fields it is given, so the copy still has the other fields the strict
  // reader needs.
  EXPECT_EQ(FeatureVote::fromJson2(vote.copyWith({.votesCount = 6, .isVoted = false}).toJson()).votesCount(), 6);

  // Stricter than the row reader: 5.5 votes are refused instead of truncated, and a title must
  // already be resolved text, not a map of languages. Null is refused for the title and the count,
  // although the stored date may be null.
  for (const auto& [key, value] : {std::pair<const char*, Json>{"id", "3"},
                                   {"title", Json{{"fr", "Minuteur"}}},
                                   {"title", nullptr},
                                   {"description", 1},
                                   {"votes_count", 5.5},
                                   {"votes_count", "5"},
                                   {"votes_count", nullptr},
                                   {"is_voted", "true"},
                                   {"is_voted", 1},
                                   {"created_at", 20250106}}) {
    // Starts from the valid form each time, so a failure comes from the one replaced key.
    Json wrong = stored;
    wrong[key] = value;
    EXPECT_THROW(FeatureVote::fromJson2(wrong), JsonReadError) << key << " = " << value.dump();
  }
}

}  // namespace
}  // namespace quorvel
