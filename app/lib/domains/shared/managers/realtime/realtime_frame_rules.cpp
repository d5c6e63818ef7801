/*
 * Merges one realtime row into a held sheet and decides when following that sheet may stop.
 * `patchSheetFromRealtimeRow` first builds the merged status, times and quizzes, replacing stale
 * values by the held ones, then compares the result with the sheet, and only on a difference reads
 * the remaining columns and copies the sheet. `isSheetSettled` looks at a sheet alone, so it is
 * meant for the sheet after the merge. Neither function changes its arguments; what was relaunched
 * is known to the relauncher passed in.
 */
#include "app/lib/domains/shared/managers/realtime/realtime_frame_rules.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/lib/domains/shared/contracts/json_read_error.hpp"
#include "app/lib/domains/shared/managers/analytics_manager.hpp"
#include "app/lib/domains/shared/network/wire_json.hpp"
#include "app/lib/domains/shared/utils/plain_json.hpp"

namespace quorvel {

namespace {

// Null for a missing key or a row that isn't an object. A key holding JSON null still gives a
// pointer, so callers check the type themselves.
const nlohmann::json* member(const nlohmann::json& row, const char* key) {
  if (!row.is_object()) return nullptr;
  auto it = row.find(key);
  return it == row.end() ? nullptr : &*it;
}

bool isFinished(CreationStatus status) { return status == CreationStatus::done || status == CreationStatus::failed; }

// A later quiz with the same id wins, as in the row.
std::map<std::string, CreationStatus> statusById(const std::vector<ReviewSheetQuiz>& quizzes) {
  std::map<std::string, CreationStatus> statuses;
  for (const auto& quiz : quizzes) statuses[quiz.id()] = quiz.creationStatus();
  return statuses;
}

// Compares by id, so a new order alone is no change: a in progress, b done equals b done, a in
// progress. With equal sizes, finding each new id among the old ones also proves that none went
// away.
bool quizStatusesChanged(const std::vector<ReviewSheetQuiz>& before, const std::vector<ReviewSheetQuiz>& after) {
  const auto old = statusById(before);
  const auto now = statusById(after);
  if (old.size() != now.size()) return true;
  return std::any_of(now.begin(), now.end(), [&](const auto& entry) {
    auto it = old.find(entry.first);
    return it == old.end() || it->second != entry.second;
  });
}

// The same text form the sheet reader gives path elements, without empty ones.
std::vector<std::string> pathList(const nlohmann::json& list) {
  std::vector<std::string> paths;
  for (const auto& element : list) {
    // Elements that aren't strings become their JSON text: 7 gives "7" and null gives "null",
    // while "" is dropped below.
    std::string text = element.is_string() ? element.get<std::string>() : element.is_null() ? "null" : element.dump();
    if (!text.empty()) paths.push_back(std::move(text));
  }
  return paths;
}

}  // namespace

std::optional<ReviewSheet> patchSheetFromRealtimeRow(bool isFirstFrame,
                                                     const std::set<ReviewSheetStatusPart>& watchedParts,
                                                     const GenerationRelauncher& relauncher, const nlohmann::json& row,
                                                     const ReviewSheet& sheet) {
  const auto* statusJson = member(row, "status");
  if (statusJson == nullptr || !statusJson->is_object()) return std::nullopt;

  const auto* timesJson = member(row, "status_generation_times");
  // A row without the key keeps the held times, which then also serve the staleness checks below.
  const GenerationTimes times =
      timesJson != nullptr ? GenerationTimes::fromJson(fromWire(*timesJson)) : sheet.statusGenerationTimes();

  auto isStale = [&](CreationStatus frameValue, GenerationType type, const std::optional<GenerationTimeEntry>& entry,
                     const std::optional<std::string>& quizId = std::nullopt) {
    // A frame saying done is taken without asking the relauncher; other values count as stale only
    // if it says so for this sheet, type and quiz.
    return frameValue != CreationStatus::done &&
           relauncher.isStaleFrame(relaunchKey(sheet.id(), type, quizId), entry, isFirstFrame);
  };

  const auto frame = ReviewSheetStatus::fromJson(fromWire(*statusJson));
  const auto& held = sheet.status();
  // Training is taken straight from the frame. Its relaunches are tracked for each quiz, in the
  // loop below.
  const ReviewSheetStatus status(
      isStale(frame.content(), GenerationType::content, times.content()) ? held.content() : frame.content(),
      isStale(frame.metadata(), GenerationType::metadata, times.metadata()) ? held.metadata() : frame.metadata(),
      frame.training(),
      isStale(frame.memoCards(), GenerationType::memoCards, times.memoCards()) ? held.memoCards() : frame.memoCards());

  std::optional<std::vector<ReviewSheetQuiz>> quizzes;
  if (const auto* quizzesJson = member(row, "quizzes"); quizzesJson != nullptr && quizzesJson->is_array()) {
    auto decoded = Caster::castList<ReviewSheetQuiz>(fromWire(*quizzesJson), [](const Json& element) {
      return ReviewSheetQuiz::fromJson(PlainJson::asObject(element));
    });
    for (auto& quiz : decoded) {
      const auto& own = sheet.quizzes();
      auto mine = std::find_if(own.begin(), own.end(), [&](const ReviewSheetQuiz& q) { return q.id() == quiz.id(); });
      if (mine != own.end() && isStale(quiz.creationStatus(), GenerationType::quiz, times.quiz(quiz.id()), quiz.id())) {
        // The whole held quiz replaces the stale one, not just its status. A quiz the sheet
        // doesn't hold yet is taken as it comes.
        quiz = *mine;
      }
    }
    quizzes = std::move(decoded);
  }

  // Compares with the merged status, so a stale value is no change: if content is held as in
  // progress and a stale frame says failed, both sides read in progress.
  const bool partChanged = std::any_of(watchedParts.begin(), watchedParts.end(), [&](ReviewSheetStatusPart part) {
    return held.part(part) != status.part(part);
  });
  const bool quizzesChanged = watchedParts.contains(ReviewSheetStatusPart::training) && quizzes &&
                              quizStatusesChanged(sheet.quizzes(), *quizzes);
  const bool timesChanged = !(times == sheet.statusGenerationTimes());
  // A change in an unwatched part alone ends here too; its value is taken over once a frame brings
  // a change that counts.
  if (!partChanged && !quizzesChanged && !timesChanged) return std::nullopt;

  ReviewSheet::Changes changes;
  changes.status = status;
  changes.statusGenerationTimes = times;
  changes.updatedAt = sheet.updatedAt();
  if (const auto* name = member(row, "name"); name != nullptr && name->is_string()) {
    // The reader's rule, so a re-read gives the same name; a blank name is no rename.
    auto text = ReviewSheet::nameFromRow(name->get_ref<const std::string&>());
    if (!text.empty()) changes.name = std::move(text);
  }
  if (const auto* content = member(row, "content"); content != nullptr && !content->is_null()) {
    // Reached only after a change was found, so a content of the wrong type in an otherwise
    // unchanged row doesn't throw. Missing or null content leaves the field unset.
    if (!content->is_string()) throw JsonReadError("content is not a text: " + std::string(content->type_name()));
    changes.content = content->get<std::string>();
  }
  if (const auto* paths = member(row, "img_source_path"); paths != nullptr && paths->is_array()) {
    changes.imgSourcePaths = pathList(*paths);
  }
  if (const auto* paths = member(row, "file_source_path"); paths != nullptr && paths->is_array()) {
    changes.fileSourcePaths = pathList(*paths);
  }
  if (quizzes) changes.quizzes = std::move(*quizzes);
  return sheet.copyWith(sheet.category(), std::move(changes));
}

bool isSheetSettled(const ReviewSheet& sheet, const std::set<ReviewSheetStatusPart>& watchedParts,
                    const GenerationRelauncher& relauncher) {
  // Checked whatever parts are watched, since the podcast isn't judged by the statuses below.
  if (relauncher.isAwaitingNewAttempt(relaunchKey(sheet.id(), GenerationType::podcast),
                                      sheet.statusGenerationTimes().podcast())) {
    return false;
  }
  // With no watched parts this is true, so callers must handle an empty set before asking.
  const bool partsFinished = std::all_of(watchedParts.begin(), watchedParts.end(), [&](ReviewSheetStatusPart part) {
    return isFinished(sheet.status().part(part));
  });
  if (!partsFinished) return false;
  if (!watchedParts.contains(ReviewSheetStatusPart::training)) return true;
  // Only a quiz in progress blocks: one done and one failed settle the sheet, and so does an empty
  // list.
  return std::none_of(sheet.quizzes().begin(), sheet.quizzes().end(),
                      [](const ReviewSheetQuiz& quiz) { return quiz.creationStatus() == CreationStatus::inProgress; });
}

}  // namespace quorvel
