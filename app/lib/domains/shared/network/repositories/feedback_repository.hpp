#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/supabase/supabase_client.hpp"
#include "toolkit/async/future.hpp"

namespace quorvel {

// Free-text feedback and bug reports, one backend row each. Never throws:
// a failure is a console line and false.
class FeedbackRepository {
 public:
  explicit FeedbackRepository(std::shared_ptr<platform::supabase::SupabaseClient> client)
      : _client(std::move(client)) {}

  // A `bug_reports` row; `createdBy` is the signed-in user's id.
  tk::Future<bool> createBugReport(std::string appVersion, std::string content, std::string email,
                                   std::string createdBy) const;
  // A `feedbacks` row; an absent e-mail or first name is written as null.
  tk::Future<bool> createFeedback(std::string content, std::string createdBy,
                                  std::optional<std::string> email = std::nullopt,
                                  std::optional<std::string> firstname = std::nullopt) const;

 private:
  std::shared_ptr<platform::supabase::SupabaseClient> _client;
};

}  // namespace quorvel
