/*
 * Maps a generation type to the strings, status parts and JSON body its relaunch needs, and builds
 * the key that tells one generation from another. The route and body make up the request, the
 * parts say what to follow once it is accepted, and the relaunch key indexes the relauncher's
 * state.
 */
#include "app/lib/domains/shared/managers/relaunch/generation_type.hpp"

namespace quorvel {

std::string_view key(GenerationType type) {
  switch (type) {
    case GenerationType::metadata:
      return "metadata";
    case GenerationType::content:
      return "content";
    case GenerationType::memoCards:
      return "memo_cards";
    case GenerationType::quiz:
      return "quiz";
    case GenerationType::podcast:
      return "podcast";
  }
  // Reached only by a value outside the enumerators. A new type needs its own case in these
  // switches, or it would get an empty key.
  return {};
}

std::string_view route(GenerationType type) {
  switch (type) {
    case GenerationType::metadata:
      return "/v2/events/sheet-created";
    case GenerationType::content:
      return "/v2/events/regenerate-content";
    case GenerationType::memoCards:
      return "/v2/events/memo-cards-enquired";
    case GenerationType::quiz:
      return "/v2/events/regenerate-quiz";
    case GenerationType::podcast:
      return "/v2/events/generate-podcast";
  }
  return {};
}

std::vector<ReviewSheetStatusPart> parts(GenerationType type) {
  switch (type) {
    case GenerationType::metadata:
    case GenerationType::content:
      // Both types follow both parts, so relaunching either one also tracks the other.
      return {ReviewSheetStatusPart::metadata, ReviewSheetStatusPart::content};
    case GenerationType::memoCards:
      return {ReviewSheetStatusPart::memoCards};
    case GenerationType::quiz:
      return {ReviewSheetStatusPart::training};
    case GenerationType::podcast:
      return {};
  }
  return {};
}

nlohmann::json relaunchRequestBody(GenerationType type, std::int64_t sheetId,
                                   const std::optional<std::string>& quizId) {
  switch (type) {
    case GenerationType::metadata:
      // The creation event replays the row insert the backend reacts to.
      return {{"record", {{"id", sheetId}}}};
    case GenerationType::quiz:
      // A missing quiz id is sent as an empty string, so the field is present either way.
      return {{"sheet_id", sheetId}, {"quiz_id", quizId.value_or("")}};
    case GenerationType::content:
    case GenerationType::memoCards:
    case GenerationType::podcast:
      break;
  }
  return {{"sheet_id", sheetId}};
}

std::string relaunchKey(std::int64_t sheetId, GenerationType type, const std::optional<std::string>& quizId) {
  // The quiz id keeps quizzes of one sheet apart: "12:quiz:q1" and "12:quiz:q2" can be in flight
  // together. Without an id the key is "12:quiz:".
  if (type == GenerationType::quiz) return std::to_string(sheetId) + ":quiz:" + quizId.value_or("");
  return std::to_string(sheetId) + ":" + std::string(key(type));
}

}  // namespace quorvel
