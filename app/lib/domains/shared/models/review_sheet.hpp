#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"
#include "app/lib/domains/shared/enums/language.hpp"
#include "app/lib/domains/shared/enums/progression_state.hpp"
#include "app/lib/domains/shared/enums/quiz_badge_status.hpp"
#include "app/lib/domains/shared/enums/review_sheet_global_status.hpp"
#include "app/lib/domains/shared/enums/review_sheet_source.hpp"
#include "app/lib/domains/shared/enums/sheet_size.hpp"
#include "app/lib/domains/shared/models/generation_times.hpp"
#include "app/lib/domains/shared/models/memo_card_group.hpp"
#include "app/lib/domains/shared/models/review_sheet_metadata.hpp"
#include "app/lib/domains/shared/models/review_sheet_quiz.hpp"
#include "app/lib/domains/shared/models/review_sheet_status.hpp"
#include "toolkit/base/date_time.hpp"

namespace quorvel {

class ReviewSheetFolder;

// One revision sheet: the value form of a `review_sheets` row with its nested
// status, generation times, metadata, quizzes and memo-card groups. Equality
// is not defined: two sheets are the same sheet by id, not by value.
class ReviewSheet {
 public:
  struct Fields {
    std::int64_t id = 0;
    std::int64_t folderId = 0;
    // A ReviewSheetSource code, kept as stored (see sourceData()).
    std::int64_t source = 0;
    std::optional<std::string> category;
    std::string name;
    // Kept exactly as received and written back byte for byte.
    std::string createdAt;
    tk::DateTime updatedAt = tk::DateTime::utc(1970);
    ReviewSheetStatus status = ReviewSheetStatus::fake();
    GenerationTimes statusGenerationTimes;
    ReviewSheetMetadata metadata;
    std::optional<std::string> podcastPath;
    std::optional<std::string> voiceRecorderPath;
    std::optional<std::string> coachConversationId;
    // The received object as it was.
    std::optional<Json> creationConfig;
    std::vector<MemoCardGroup> memoCardsGroups;
    std::vector<ReviewSheetQuiz> quizzes;
    // The body in the stored sheet content format.
    std::optional<std::string> content;
    std::optional<std::int64_t> categoryOrder;
    std::optional<tk::DateTime> lastOpenedAt;
    std::optional<std::string> schoolStudyLevel;
    std::optional<std::string> schoolClass;
    std::vector<std::string> imgSourcePaths;
    std::vector<std::string> fileSourcePaths;
    std::vector<std::string> userImagePaths;
    std::optional<std::int64_t> topicId;
    bool isPublic = false;
    std::int64_t communitySavesCount = 1;
    // From the joined `author` object; never written.
    std::optional<std::string> authorName;
  };

  explicit ReviewSheet(Fields fields) : _fields(std::move(fields)) {}

  // Reads one row (which may carry a joined `author` object). Throws
  // JsonReadError when a required value is missing or broken; a malformed
  // quiz or memo-card group is skipped and the sheet kept.
  static ReviewSheet fromJson(const Json& json);
  // The same, taking the strings and nested values out of a row the caller
  // no longer needs (no copy of the content).
  static ReviewSheet fromJson(Json&& json);
  // A sheet name as rows give it, read the same way by the row reader and by
  // realtime renames: without surrounding white space.
  static std::string nameFromRow(std::string_view name);
  // A read-only sheet from one community feed item.
  static ReviewSheet fromCommunityFeedJson(const Json& json);
  // The placeholder shown while a creation is pending (id -1).
  static ReviewSheet pendingCreation(std::int64_t folderId, std::string name, std::int64_t source);
  // The empty sheet used when nothing is selected.
  static ReviewSheet fake();

  // The 27 row keys in their order; null fields are written as null.
  [[nodiscard]] Json toJson() const;

  // Everything copyWith can change besides the category. Absent keeps the
  // current value; `updatedAt` absent means now.
  struct Changes {
    std::optional<std::int64_t> categoryOrder;
    std::optional<std::int64_t> communitySavesCount;
    std::optional<std::string> content;
    std::optional<std::vector<std::string>> fileSourcePaths;
    std::optional<std::int64_t> folderId;
    std::optional<std::vector<std::string>> imgSourcePaths;
    std::optional<bool> isPublic;
    std::optional<tk::DateTime> lastOpenedAt;
    std::optional<std::vector<MemoCardGroup>> memoCardsGroups;
    std::optional<std::string> name;
    std::optional<std::vector<ReviewSheetQuiz>> quizzes;
    std::optional<ReviewSheetStatus> status;
    std::optional<GenerationTimes> statusGenerationTimes;
    std::optional<tk::DateTime> updatedAt;
    std::optional<std::vector<std::string>> userImagePaths;
    std::optional<std::string> voiceRecorderPath;
  };

  // A new sheet. The category is taken exactly as passed: left out
  // (std::nullopt) or null (an empty inner optional) both give a sheet
  // without category, so it has no default and every caller says what it
  // wants; to keep the category pass `category()`.
  //
  //   sheet.copyWith(sheet.category(), {.name = "Chapitre 2"});  // keeps it
  //   sheet.copyWith(std::nullopt, {.name = "Chapitre 2"});      // drops it
  [[nodiscard]] ReviewSheet copyWith(std::optional<std::optional<std::string>> category, Changes changes = {}) const;

  // Null a gives b, null b gives a, otherwise the later one (b when equal).
  static std::optional<tk::DateTime> newestLastOpenedAt(const std::optional<tk::DateTime>& a,
                                                        const std::optional<tk::DateTime>& b);
  // This sheet with the newer `lastOpenedAt` of the two; only that field
  // changes (this sheet as it is when its own value is the newest).
  [[nodiscard]] ReviewSheet mergeLastOpenedAtFrom(const ReviewSheet* other) const;

  [[nodiscard]] std::int64_t id() const { return _fields.id; }
  [[nodiscard]] std::int64_t folderId() const { return _fields.folderId; }
  [[nodiscard]] std::int64_t source() const { return _fields.source; }
  [[nodiscard]] const std::optional<std::string>& category() const { return _fields.category; }
  [[nodiscard]] const std::string& name() const { return _fields.name; }
  [[nodiscard]] const std::string& createdAt() const { return _fields.createdAt; }
  [[nodiscard]] const tk::DateTime& updatedAt() const { return _fields.updatedAt; }
  [[nodiscard]] const ReviewSheetStatus& status() const { return _fields.status; }
  [[nodiscard]] const GenerationTimes& statusGenerationTimes() const { return _fields.statusGenerationTimes; }
  [[nodiscard]] const ReviewSheetMetadata& metadata() const { return _fields.metadata; }
  [[nodiscard]] const std::optional<std::string>& podcastPath() const { return _fields.podcastPath; }
  [[nodiscard]] const std::optional<std::string>& voiceRecorderPath() const { return _fields.voiceRecorderPath; }
  [[nodiscard]] const std::optional<std::string>& coachConversationId() const { return _fields.coachConversationId; }
  [[nodiscard]] const std::optional<Json>& creationConfig() const { return _fields.creationConfig; }
  [[nodiscard]] const std::vector<MemoCardGroup>& memoCardsGroups() const { return _fields.memoCardsGroups; }
  [[nodiscard]] const std::vector<ReviewSheetQuiz>& quizzes() const { return _fields.quizzes; }
  [[nodiscard]] const std::optional<std::string>& content() const { return _fields.content; }
  [[nodiscard]] const std::optional<std::int64_t>& categoryOrder() const { return _fields.categoryOrder; }
  [[nodiscard]] const std::optional<tk::DateTime>& lastOpenedAt() const { return _fields.lastOpenedAt; }
  [[nodiscard]] const std::optional<std::string>& schoolStudyLevel() const { return _fields.schoolStudyLevel; }
  [[nodiscard]] const std::optional<std::string>& schoolClass() const { return _fields.schoolClass; }
  [[nodiscard]] const std::vector<std::string>& imgSourcePaths() const { return _fields.imgSourcePaths; }
  [[nodiscard]] const std::vector<std::string>& fileSourcePaths() const { return _fields.fileSourcePaths; }
  [[nodiscard]] const std::vector<std::string>& userImagePaths() const { return _fields.userImagePaths; }
  [[nodiscard]] const std::optional<std::int64_t>& topicId() const { return _fields.topicId; }
  [[nodiscard]] bool isPublic() const { return _fields.isPublic; }
  [[nodiscard]] std::int64_t communitySavesCount() const { return _fields.communitySavesCount; }
  [[nodiscard]] const std::optional<std::string>& authorName() const { return _fields.authorName; }

  // fromAi when no source has the stored code.
  [[nodiscard]] ReviewSheetSource sourceData() const;
  [[nodiscard]] bool isFromScratch() const { return _fields.source == 2; }
  [[nodiscard]] bool isFromAi() const { return _fields.source == 3 || _fields.source == 10; }
  [[nodiscard]] bool hasSourceFiles() const {
    return !_fields.imgSourcePaths.empty() || !_fields.fileSourcePaths.empty();
  }
  // Image paths, then document paths.
  [[nodiscard]] std::vector<std::string> allSourcePaths() const;

  // Failed when metadata or content failed, done when both are done.
  [[nodiscard]] ReviewSheetGlobalStatus globalStatus() const;

  // Learned share (0 to 1) of the first quiz's items.
  [[nodiscard]] double progressionPercent() const;
  [[nodiscard]] ProgressionState progressionState() const;
  [[nodiscard]] QuizBadgeStatus quizBadgeStatus() const;

  [[nodiscard]] bool isLatexContent() const;
  [[nodiscard]] std::optional<Language> creationLanguage() const;
  [[nodiscard]] std::optional<SheetSize> creationSize() const;

  // The folder with the sheet's folder id among `folders`, or a nameless
  // "mimosa" placeholder with that id (added nowhere).
  [[nodiscard]] ReviewSheetFolder getFolder(const std::vector<ReviewSheetFolder>& folders) const;

  [[nodiscard]] std::string toString() const;

 private:
  Fields _fields;
};

}  // namespace quorvel
