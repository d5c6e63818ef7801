/*
 * Stores sheet and quiz feedback and asks the app API to regenerate content. Both feedback classes
 * build their row through feedbackRow, convert it with toWire, insert it and reduce the outcome to
 * true or false. The regeneration class instead returns the ApiProxyResult untouched, so judging
 * and logging a failed request is left to the caller.
 */
#include "app/lib/domains/shared/network/repositories/feedback/feedback_repositories.hpp"
#include "app/lib/domains/shared/utils/plain_json.hpp"

#include <exception>

#include "app/lib/domains/shared/network/wire_json.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

namespace {


// Shared row for both feedback tables. The two quiz keys appear only when a quiz is given, so a
// sheet row does not mention them, whereas the keys filled through orNull are set on every row.
Json feedbackRow(const FeedbackInput& in, const std::optional<std::pair<std::string, std::int64_t>>& quiz) {
  Json row = Json::object();
  row["satisfaction"] = storedValue(in.satisfaction);
  row["review_sheet_id"] = in.reviewSheetId;
  if (quiz) {
    row["review_sheet_quiz_id"] = quiz->first;
    row["quiz_type"] = quiz->second;
  }
  // The author comes from the input, not from the session, so the caller must supply the right
  // user id.
  row["created_by"] = in.userId;
  Json tags = Json::array();
  for (auto reason : in.selectedTags) tags.push_back(storedValue(reason));
  row["selected_tags"] = tags;
  row["free_text"] = orNull(in.freeText);
  row["email"] = orNull(in.email);
  row["school_study_level"] = orNull(in.schoolStudyLevel);
  row["school_cursus"] = orNull(in.schoolCursus);
  row["school_class"] = orNull(in.schoolClass);
  row["lang"] = orNull(in.lang);
  row["sheet_source"] = in.sheetSource;
  row["sheet_name"] = in.sheetName;
  return row;
}

std::string trimmed(const std::string& text) {
  constexpr const char* kSpace = " \t\n\r\f\v";
  auto first = text.find_first_not_of(kSpace);
  // Blank text must leave here, because substr with npos as its start would throw.
  if (first == std::string::npos) return {};
  // For "  ok \n" the first kept index is 2 and the last is 3, so the length is 3 - 2 + 1 = 2,
  // giving "ok".
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

Json SheetFeedbackRepository::row(const FeedbackInput& input) { return feedbackRow(input, std::nullopt); }

tk::Future<bool> SheetFeedbackRepository::createFeedback(FeedbackInput input) const {
  auto client = _client;
  try {
    // The row is built inside the try, so an exception while converting the input also ends as
    // false.
    co_await client->from("sheets_feedbacks").insert(toWire(row(input))).execute();
    co_return true;
  } catch (const std::exception& e) {
    tk::Log::debug("[SheetFeedbackRepository][createFeedback] error: {}", e.what());
    co_return false;
  }
}

Json QuizFeedbackRepository::row(const FeedbackInput& input, const std::string& quizId, std::int64_t quizType) {
  return feedbackRow(input, std::make_pair(quizId, quizType));
}

tk::Future<bool> QuizFeedbackRepository::createFeedback(FeedbackInput input, std::string quizId,
                                                        std::int64_t quizType) const {
  auto client = _client;
  try {
    co_await client->from("quiz_feedbacks").insert(toWire(row(input, quizId, quizType))).execute();
    co_return true;
  } catch (const std::exception& e) {
    tk::Log::debug("[QuizFeedbackRepository][createFeedback] error: {}", e.what());
    co_return false;
  }
}

// Blank text counts as absent: "  " without tags gives nothing, and "  " with the tag "a" gives
// only the tags key. Spaces inside the text are kept.
std::optional<nlohmann::json> SheetRegenerationRepository::feedbackPayload(const std::string& text,
                                                                          const std::vector<std::string>& tags) {
  auto clean = trimmed(text);
  if (clean.empty() && tags.empty()) return std::nullopt;
  nlohmann::json payload = nlohmann::json::object();
  if (!clean.empty()) payload["text"] = clean;
  if (!tags.empty()) payload["tags"] = tags;
  return payload;
}

tk::Future<ApiProxyResult> SheetRegenerationRepository::regenerateSheetContent(std::vector<std::string> tags,
                                                                               std::string text,
                                                                               std::int64_t sheetId) const {
  nlohmann::json body{{"sheet_id", sheetId}};
  // With nothing to say, the feedback key is left out entirely instead of being sent as null or as
  // an empty object.
  if (auto payload = feedbackPayload(text, tags)) body["feedback"] = *payload;
  return _api.post("/v2/events/regenerate-content", std::move(body));
}

tk::Future<ApiProxyResult> SheetRegenerationRepository::regenerateQuiz(std::vector<std::string> tags,
                                                                       std::string text, std::string quizId,
                                                                       std::int64_t sheetId) const {
  // Same request shape as regenerateSheetContent, with the quiz id added so that one quiz of the
  // sheet is named.
  nlohmann::json body{{"sheet_id", sheetId}, {"quiz_id", quizId}};
  if (auto payload = feedbackPayload(text, tags)) body["feedback"] = *payload;
  return _api.post("/v2/events/regenerate-quiz", std::move(body));
}

}  // namespace quorvel
