#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/network/api_proxy_client.hpp"
#include "app/lib/domains/shared/network/repositories/feedback/sheet_feedback.hpp"
#include "platform/supabase/supabase_client.hpp"

namespace quorvel {

// One row of `sheets_feedbacks`. Never throws.
class SheetFeedbackRepository {
 public:
  explicit SheetFeedbackRepository(std::shared_ptr<platform::supabase::SupabaseClient> client)
      : _client(std::move(client)) {}
  tk::Future<bool> createFeedback(FeedbackInput input) const;
  static Json row(const FeedbackInput& input);

 private:
  std::shared_ptr<platform::supabase::SupabaseClient> _client;
};

// One row of `quiz_feedbacks`. Never throws.
class QuizFeedbackRepository {
 public:
  explicit QuizFeedbackRepository(std::shared_ptr<platform::supabase::SupabaseClient> client)
      : _client(std::move(client)) {}
  // `quizType`: the quiz type's stored code (1 qcm, 2 open).
  tk::Future<bool> createFeedback(FeedbackInput input, std::string quizId, std::int64_t quizType) const;
  static Json row(const FeedbackInput& input, const std::string& quizId, std::int64_t quizType);

 private:
  std::shared_ptr<platform::supabase::SupabaseClient> _client;
};

// Regeneration requests after a thumbs down, through the app API.
class SheetRegenerationRepository {
 public:
  explicit SheetRegenerationRepository(std::shared_ptr<platform::supabase::SupabaseClient> client)
      : _api(std::move(client), "SheetRegenerationRepository") {}

  tk::Future<ApiProxyResult> regenerateSheetContent(std::vector<std::string> tags, std::string text,
                                                    std::int64_t sheetId) const;
  tk::Future<ApiProxyResult> regenerateQuiz(std::vector<std::string> tags, std::string text, std::string quizId,
                                            std::int64_t sheetId) const;

  // {text?, tags?}: the trimmed text when not blank, the tags when any; nothing when neither.
  static std::optional<nlohmann::json> feedbackPayload(const std::string& text, const std::vector<std::string>& tags);

 private:
  ApiProxyClient _api;
};

}  // namespace quorvel
