#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/lib/domains/shared/models/feature_vote.hpp"
#include "platform/supabase/supabase_client.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/l10n/locale.hpp"

namespace tk {
class BuildContext;
}

namespace quorvel {

// The features users vote for (`features_votes`) and their vote counts.
// Never throws: failures are a console line and an empty or absent result.
class FeaturesVotesRepository {
 public:
  static constexpr const char* kAdjustProcedure = "adjust_feature_votes_count";

  explicit FeaturesVotesRepository(std::shared_ptr<platform::supabase::SupabaseClient> client)
      : _client(std::move(client)) {}

  // Every row in the backend's order, texts in the locale's language; empty
  // when the read or the decoding of a row fails.
  tk::Future<std::vector<FeatureVote>> getFeaturesVotes(tk::Locale locale) const;
  // For the locale in force at `context` (read before anything is awaited).
  tk::Future<std::vector<FeatureVote>> getFeaturesVotes(tk::BuildContext& context) const;

  // +1 votes, -1 withdraws; the feature's new count. A delta of 0 asks
  // nothing; a null answer or a failure gives nothing.
  tk::Future<std::optional<std::int64_t>> adjustFeatureVoteCount(std::int64_t delta, std::int64_t featureId) const;

 private:
  std::shared_ptr<platform::supabase::SupabaseClient> _client;
};

}  // namespace quorvel
