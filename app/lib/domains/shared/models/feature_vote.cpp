/*
 * Builds votable features from two JSON shapes and writes one of them back. A backend row goes
 * through the lenient `fromJson`, which picks the texts for a locale; `toJson` and `fromJson2`
 * then form the storage pair, in which the texts are already plain strings. Stored texts therefore
 * stay in the language they were resolved for.
 */
#include "app/lib/domains/shared/models/feature_vote.hpp"

#include <cmath>

#include "app/lib/domains/shared/models/translated_text.hpp"
#include "app/lib/domains/shared/utils/plain_json.hpp"
#include "app/lib/domains/shared/utils/translate_util.hpp"

namespace quorvel {

namespace {

// A row's number as an integer (a real is truncated); nothing when absent or
// null.
std::optional<std::int64_t> featureVoteRowNumber(const Json& row, std::string_view key) {
  // Whole numbers are taken directly, without a detour through double, which can't hold every
  // integer above 2^53.
  const Json& value = PlainJson::field(row, key);
  if (value.is_null()) return std::nullopt;
  if (PlainJson::isWholeNumber(value)) return PlainJson::asWholeNumber(value);
  if (value.is_number_float()) {
    // Drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2. The bounds lie just inside
    // the 64-bit range, which keeps the cast defined; NaN fails both comparisons.
    const double real = std::trunc(value.get<double>());
    // Out of range (or not finite) has no integer form.
    if (real >= -9.2e18 && real <= 9.2e18) return static_cast<std::int64_t>(real);
  }
  // Reached by values that aren't numbers and by reals outside the bounds.
  PlainJson::fail(key, "num?", value);
}

}  // namespace

FeatureVote FeatureVote::fromJson(const Json& row, const tk::Locale& locale) {
  Fields fields;
  fields.id = featureVoteRowNumber(row, "id");
  fields.title = TranslateUtil::translateText(TranslatedText::fromDynamic(PlainJson::field(row, "title")), locale);
  fields.description =
      TranslateUtil::translateText(TranslatedText::fromDynamic(PlainJson::field(row, "description")), locale);
  fields.votesCount = featureVoteRowNumber(row, "votes_count").value_or(0);
  fields.isVoted = PlainJson::optionalBoolean(row, "is_voted").value_or(false);
  fields.createdAt = PlainJson::optionalString(row, "created_at");
  return FeatureVote(std::move(fields));
}

// Needs no locale, since `title` and `description` are read as single texts.
FeatureVote FeatureVote::fromJson2(const Json& json) {
  Fields fields;
  fields.id = PlainJson::optionalInteger(json, "id");
  fields.title = PlainJson::string(json, "title");
  fields.description = PlainJson::string(json, "description");
  fields.votesCount = PlainJson::integer(json, "votes_count");
  fields.isVoted = PlainJson::boolean(json, "is_voted");
  fields.createdAt = PlainJson::optionalString(json, "created_at");
  return FeatureVote(std::move(fields));
}

Json FeatureVote::toJson() const {
  Json json = Json::object();
  // An absent id or date is written as null, so the object has the same six keys each time.
  json["id"] = orNull(_fields.id);
  json["title"] = _fields.title;
  json["description"] = _fields.description;
  json["votes_count"] = _fields.votesCount;
  json["is_voted"] = _fields.isVoted;
  json["created_at"] = orNull(_fields.createdAt);
  return json;
}

FeatureVote FeatureVote::copyWith(const Changes& changes) const {
  Fields fields = _fields;
  // Tests whether a change is present, not its value, so a count of 0 or a flag of false is
  // applied too.
  if (changes.votesCount) fields.votesCount = *changes.votesCount;
  if (changes.isVoted) fields.isVoted = *changes.isVoted;
  return FeatureVote(std::move(fields));
}

}  // namespace quorvel
