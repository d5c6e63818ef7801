/*
 * Stores bug reports and free-text feedback through one shared insert coroutine. The public
 * methods build a JSON row, name its table and return the coroutine's future; the coroutine awaits
 * the insert and turns an exception into false.
 */
#include "app/lib/domains/shared/network/repositories/feedback_repository.hpp"

#include <exception>

#include "toolkit/base/logger.hpp"

namespace quorvel {

namespace {

// Takes its arguments by value because a coroutine can outlive the caller's temporaries. Its frame
// holds its own client pointer, table name and row, so the insert doesn't depend on the repository
// still existing.
tk::Future<bool> insertFeedbackRow(std::shared_ptr<platform::supabase::SupabaseClient> client, std::string table,
                                   nlohmann::json row) {
  try {
    co_await client->from(std::move(table)).insert(row).execute();
    co_return true;
  } catch (const std::exception& error) {
    tk::Log::console("((exception: {}", error.what());
    co_return false;
  }
}

// Keeps the key in the row with JSON null for an absent value. An empty string is a present value
// and stays "".
nlohmann::json feedbackTextOrNull(const std::optional<std::string>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

}  // namespace

tk::Future<bool> FeedbackRepository::createBugReport(std::string appVersion, std::string content, std::string email,
                                                     std::string createdBy) const {
  return insertFeedbackRow(_client, "bug_reports",
                           {{"content", std::move(content)},
                            {"email", std::move(email)},
                            {"created_by", std::move(createdBy)},
                            {"app_version", std::move(appVersion)}});
}

tk::Future<bool> FeedbackRepository::createFeedback(std::string content, std::string createdBy,
                                                    std::optional<std::string> email,
                                                    std::optional<std::string> firstname) const {
  return insertFeedbackRow(_client, "feedbacks",
                           {{"content", std::move(content)},
                            {"created_by", std::move(createdBy)},
                            {"email", feedbackTextOrNull(email)},
                            {"firstname", feedbackTextOrNull(firstname)}});
}

}  // namespace quorvel
