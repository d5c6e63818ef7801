#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"
#include "toolkit/l10n/locale.hpp"

namespace quorvel {

// A feature users can vote for, with its texts in the interface language.
class FeatureVote {
 public:
  static constexpr std::string_view kTypeName = "FeatureVote";

  struct Fields {
    std::optional<std::int64_t> id;
    std::string title;
    std::string description;
    std::int64_t votesCount = 0;
    bool isVoted = false;
    std::optional<std::string> createdAt;
    friend bool operator==(const Fields&, const Fields&) = default;
  };

  struct Changes {
    std::optional<std::int64_t> votesCount;
    std::optional<bool> isVoted;
  };

  explicit FeatureVote(Fields fields) : _fields(std::move(fields)) {}

  // A `features_votes` row: `title` and `description` are five-language
  // values (or one text for all) resolved for `locale`; numbers are truncated
  // to integers; a missing count is 0, a missing flag false. Throws
  // JsonReadError on a value of the wrong kind.
  static FeatureVote fromJson(const Json& row, const tk::Locale& locale);
  // The stored form `toJson` writes, with strict types. Throws JsonReadError.
  static FeatureVote fromJson2(const Json& json);
  // {id, title, description, votes_count, is_voted, created_at}.
  [[nodiscard]] Json toJson() const;

  [[nodiscard]] FeatureVote copyWith(const Changes& changes) const;

  [[nodiscard]] const std::optional<std::int64_t>& id() const { return _fields.id; }
  [[nodiscard]] const std::string& title() const { return _fields.title; }
  [[nodiscard]] const std::string& description() const { return _fields.description; }
  [[nodiscard]] std::int64_t votesCount() const { return _fields.votesCount; }
  [[nodiscard]] bool isVoted() const { return _fields.isVoted; }
  [[nodiscard]] const std::optional<std::string>& createdAt() const { return _fields.createdAt; }

  friend bool operator==(const FeatureVote&, const FeatureVote&) = default;

 private:
  Fields _fields;
};

}  // namespace quorvel
