/*
 * Reads the votable features and changes their vote counts. The public methods are plain functions
 * that gather their arguments and hand them to the two coroutines at the top. Those coroutines own
 * the client pointer and locale by value and do not use the repository, so it may be destroyed
 * while a request is pending.
 */
#include "app/lib/domains/shared/network/repositories/features_votes_repository.hpp"

#include <cmath>
#include <exception>
#include <stdexcept>

#include "app/lib/domains/shared/network/wire_json.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/ui/widgets/locale_scope.hpp"

namespace quorvel {

namespace {

tk::Future<std::vector<FeatureVote>> readFeaturesVotes(std::shared_ptr<platform::supabase::SupabaseClient> client,
                                                       tk::Locale locale) {
  try {
    auto response = co_await client->from("features_votes").select().execute();
    tk::Log::console("(([SUCCESS] FeaturesVotesRepository->getFeaturesVotes : {}", response.data.dump());
    // Iterating a JSON object would walk its values as if they were rows, so any other shape is
    // sent to the error path first.
    if (!response.data.is_array()) throw std::runtime_error("the answer is not a list of rows");
    std::vector<FeatureVote> votes;
    votes.reserve(response.data.size());
    for (const auto& row : response.data) votes.push_back(FeatureVote::fromJson(fromWire(row), locale));
    co_return votes;
  } catch (const std::exception& error) {
    tk::Log::console("(([ERROR] FeaturesVotesRepository->getFeaturesVotes : {}", error.what());
    co_return std::vector<FeatureVote>{};
  }
}

tk::Future<std::optional<std::int64_t>> adjustFeatureVotes(std::shared_ptr<platform::supabase::SupabaseClient> client,
                                                           std::int64_t delta, std::int64_t featureId) {
  try {
    auto response =
        co_await client
            ->rpc(FeaturesVotesRepository::kAdjustProcedure, {{"p_feature_id", featureId}, {"p_delta", delta}})
            .execute();
    const auto& answer = response.data;
    if (answer.is_null()) co_return std::nullopt;
    // Integers are taken first because a detour through double would lose precision above 2^53.
    if (answer.is_number_integer()) co_return answer.get<std::int64_t>();
    // The bound lies just under 2^63 (about 9.22e18), beyond which the cast to int64 is undefined.
    // Truncation goes toward zero: 12.9 gives 12 and -3.7 gives -3. NaN fails the comparison and
    // reaches the throw below.
    if (answer.is_number_float() && std::fabs(answer.get<double>()) < 9.2e18) {
      co_return static_cast<std::int64_t>(std::trunc(answer.get<double>()));
    }
    throw std::runtime_error("the answer is not a number: " + answer.dump());
  } catch (const std::exception& error) {
    tk::Log::console("(([ERROR] FeaturesVotesRepository->adjustFeatureVoteCount : {}", error.what());
    co_return std::nullopt;
  }
}

}  // namespace

tk::Future<std::vector<FeatureVote>> FeaturesVotesRepository::getFeaturesVotes(tk::Locale locale) const {
  return readFeaturesVotes(_client, std::move(locale));
}

tk::Future<std::vector<FeatureVote>> FeaturesVotesRepository::getFeaturesVotes(tk::BuildContext& context) const {
  // The locale is looked up during the call itself, so the context is not used once the request is
  // under way.
  return readFeaturesVotes(_client, tk::LocaleScope::of(context));
}

tk::Future<std::optional<std::int64_t>> FeaturesVotesRepository::adjustFeatureVoteCount(std::int64_t delta,
                                                                                        std::int64_t featureId) const {
  // Returns an already completed future, so a zero delta costs no request.
  if (delta == 0) return tk::Future<std::optional<std::int64_t>>::value(std::nullopt);
  return adjustFeatureVotes(_client, delta, featureId);
}

}  // namespace quorvel
