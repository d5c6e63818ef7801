#pragma once

#include <memory>
#include <vector>

#include "app/lib/domains/shared/models/feature_vote.hpp"
#include "app/lib/domains/shared/network/repositories/features_votes_repository.hpp"
#include "toolkit/async/change_notifier.hpp"
#include "toolkit/async/future.hpp"

namespace tk {
class BuildContext;
}

namespace quorvel {

// The features users can vote for, as the vote screen reads them. It keeps no
// list: each read asks the backend.
class FeaturesVotesManager final : public tk::ChangeNotifier {
 public:
  explicit FeaturesVotesManager(std::shared_ptr<platform::supabase::SupabaseClient> client)
      : _repository(std::move(client)) {}

  // The repository's list, texts in the language in force at `context`.
  tk::Future<std::vector<FeatureVote>> getFeaturesVotes(tk::BuildContext& context) const {
    return _repository.getFeaturesVotes(context);
  }
  [[nodiscard]] const FeaturesVotesRepository& repository() const noexcept { return _repository; }

 private:
  FeaturesVotesRepository _repository;
};

}  // namespace quorvel
