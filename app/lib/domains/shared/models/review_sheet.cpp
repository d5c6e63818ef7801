/*
 * Turns stored rows into review sheets and back, and derives status, progress and badge from a
 * sheet. Both fromJson overloads meet in readRow, which fills a Fields struct key by key and wraps
 * it; feed items, pending creations and the empty sheet fill the same struct from fewer inputs.
 * The methods leave their sheet untouched: copyWith and mergeLastOpenedAtFrom change a copy of the
 * fields and return a new sheet. Progress and badge are computed from the quizzes at each call, so
 * there is no cached value to keep in step.
 */
#include "app/lib/domains/shared/models/review_sheet.hpp"
#include "app/lib/domains/shared/utils/plain_json.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "app/lib/domains/shared/managers/analytics_manager.hpp"
#include "app/lib/domains/shared/models/review_sheet_folder.hpp"
#include "app/lib/domains/shared/utils/clock_util.hpp"
#include "app/lib/domains/shared/utils/string_util.hpp"

namespace quorvel {

namespace {

// The text form of a path-list element: texts as they are, null as "null".
std::string textForm(const Json& element) {
  // Texts must not go through dump(), which would put JSON quotes around them. Dump serves the
  // other types, so the number 12 becomes "12".
  if (element.is_string()) return element.get<std::string>();
  if (element.is_null()) return "null";
  return element.dump();
}

std::vector<std::string> textList(const Json& json, std::string_view key) {
  return Caster::castList<std::string>(PlainJson::field(json, key), textForm);
}

std::string trimmed(std::string_view text) {
  constexpr std::string_view kBlank = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(kBlank);
  // Empty and all-blank texts end here; otherwise npos would enter the length computed below.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlank);
  // For "  Ana " the first kept index is 2 and the last is 4, so 4 - 2 + 1 = 3 characters are
  // taken.
  return std::string(text.substr(first, last - first + 1));
}

// The text form of a name member; absent gives the empty text.
std::string nameText(const Json& value) {
  if (value.is_null()) return {};
  // The view may point at a temporary string, which lives until this statement ends; trimmed
  // returns a string of its own, so nothing refers to the temporary afterwards.
  return trimmed(value.is_string() ? value.get_ref<const std::string&>() : value.dump());
}

std::optional<std::string> authorNameOf(const Json& author) {
  if (!author.is_object()) return std::nullopt;
  // The fallback key is used only when the primary one is null. A primary value that is blank text
  // counts as given and yields an empty name.
  auto member = [&author](const char* primary, const char* fallback) {
    const Json& value = PlainJson::field(author, primary);
    return nameText(value.is_null() ? PlainJson::field(author, fallback) : value);
  };
  const std::string first = member("first_name", "firstname");
  const std::string last = member("last_name", "lastname");
  std::string joined = first;
  // The space is added only between two names: "Ana" and "Roy" give "Ana Roy", while a last name
  // alone gives "Roy" with no leading space.
  if (!last.empty()) joined += (joined.empty() ? "" : " ") + last;
  // With both names blank the author is null, so readers need not test for an empty name as well.
  if (joined.empty()) return std::nullopt;
  return joined;
}


template <class T>
Json listJson(const std::vector<T>& values) {
  Json list = Json::array();
  for (const auto& value : values) {
    // The branch must be chosen at compile time: std::string has no toJson, so a plain `if` would
    // not compile for lists of strings. An empty vector gives an empty array, not null.
    if constexpr (std::is_same_v<T, std::string>) {
      list.push_back(value);
    } else {
      list.push_back(value.toJson());
    }
  }
  return list;
}

// Reads a row for both fromJson overloads. When `movable` is not null it points to the same object
// as `json`, and it is used only to take the content out; every other value is read through the
// const reference.
ReviewSheet readRow(const Json& json, Json* movable) {
  ReviewSheet::Fields fields;
  fields.id = Caster::cast<std::int64_t>(json, "id");
  fields.folderId = Caster::cast<std::int64_t>(json, "folder_id");
  fields.source = Caster::cast<std::int64_t>(json, "source");
  fields.category = Caster::cast<std::optional<std::string>>(json, "category");
  fields.name = ReviewSheet::nameFromRow(Caster::cast<std::string>(json, "name"));
  fields.createdAt = Caster::cast<std::string>(json, "created_at");
  auto updatedAt = Caster::cast<std::optional<std::string>>(json, "updated_at");
  // A row without an update time gets the current time, so reading the same row twice can give
  // different values.
  fields.updatedAt = updatedAt ? PlainJson::parseDate(*updatedAt) : ClockUtil::nowLocal();
  fields.status = ReviewSheetStatus::fromJson(PlainJson::object(json, "status"));
  fields.statusGenerationTimes = GenerationTimes::fromJson(PlainJson::field(json, "status_generation_times"));
  fields.metadata = ReviewSheetMetadata::fromJson(PlainJson::object(json, "metadata"));
  fields.podcastPath = Caster::cast<std::optional<std::string>>(json, "podcast_path");
  fields.voiceRecorderPath = Caster::cast<std::optional<std::string>>(json, "voice_recorder_path");
  fields.coachConversationId = Caster::cast<std::optional<std::string>>(json, "coach_conversation_id");
  // Anything but an object, null included, leaves the configuration empty, and creationLanguage
  // and creationSize then return nothing.
  if (const Json& config = PlainJson::field(json, "creation_config"); config.is_object()) {
    fields.creationConfig = config;
  }
  fields.memoCardsGroups = Caster::castList<MemoCardGroup>(
      PlainJson::field(json, "memo_cards"),
      [](const Json& element) { return MemoCardGroup::fromJson(PlainJson::asObject(element)); });
  fields.quizzes = Caster::castList<ReviewSheetQuiz>(PlainJson::field(json, "quizzes"), [](const Json& element) {
    return ReviewSheetQuiz::fromJson(PlainJson::asObject(element));
  });
  // Stays null unless the caller gave up the row and its content is text; null or missing content
  // goes through the ordinary cast. Once moved, the string in the row has an unspecified value, so
  // no later step may read "content".
  Json* movableContent = nullptr;
  if (movable != nullptr) {
    auto it = movable->find("content");
    if (it != movable->end() && it->is_string()) movableContent = &*it;
  }
  if (movableContent != nullptr) {
    // The content is most of a row; take it instead of copying it.
    fields.content = std::move(movableContent->get_ref<std::string&>());
  } else {
    fields.content = Caster::cast<std::optional<std::string>>(json, "content");
  }
  fields.categoryOrder = Caster::cast<std::optional<std::int64_t>>(json, "category_order");
  fields.lastOpenedAt = PlainJson::optionalDate(json, "last_opened_at");
  fields.schoolStudyLevel = Caster::cast<std::optional<std::string>>(json, "school_study_level");
  fields.schoolClass = Caster::cast<std::optional<std::string>>(json, "school_class");
  fields.imgSourcePaths = textList(json, "img_source_path");
  fields.fileSourcePaths = textList(json, "file_source_path");
  fields.userImagePaths = textList(json, "user_image_paths");
  fields.topicId = Caster::cast<std::optional<std::int64_t>>(json, "topic_id");
  // A row that does not say so is not public, and a missing saves count is taken as 1, the same as
  // the default in Fields.
  fields.isPublic = Caster::cast<std::optional<bool>>(json, "is_public").value_or(false);
  fields.communitySavesCount = Caster::cast<std::optional<std::int64_t>>(json, "community_saves_count").value_or(1);
  fields.authorName = authorNameOf(PlainJson::field(json, "author"));
  return ReviewSheet(std::move(fields));
}

// What the placeholder and the empty sheet share.
ReviewSheet::Fields blankFields() {
  // Id, folder, source, name and creation time are left for the callers to set. Topic and author
  // stay null.
  ReviewSheet::Fields fields;
  // Read once, so that the update time and the last opening are equal.
  const auto now = ClockUtil::nowLocal();
  fields.updatedAt = now;
  fields.lastOpenedAt = now;
  fields.status = ReviewSheetStatus::fake();
  fields.statusGenerationTimes = GenerationTimes::empty();
  fields.metadata = ReviewSheetMetadata("markdown");
  fields.categoryOrder = 0;
  // These optional texts are set to empty and not to null, so a has-value test on them succeeds
  // for a blank sheet.
  fields.podcastPath = "";
  fields.voiceRecorderPath = "";
  fields.content = "";
  fields.schoolStudyLevel = "";
  fields.schoolClass = "";
  fields.isPublic = false;
  fields.communitySavesCount = 1;
  return fields;
}

}  // namespace

std::string ReviewSheet::nameFromRow(std::string_view name) { return StringUtil::trim(name); }

// Passes no movable row, so the content is copied and the caller's object stays as it was.
ReviewSheet ReviewSheet::fromJson(const Json& json) { return readRow(json, nullptr); }

// A named rvalue reference binds to the const parameter like any other object, so the pointer is
// what permits the move. It is passed only for an object, because readRow looks up a key through
// it.
ReviewSheet ReviewSheet::fromJson(Json&& json) { return readRow(json, json.is_object() ? &json : nullptr); }

ReviewSheet ReviewSheet::fromCommunityFeedJson(const Json& json) {
  Fields fields;
  fields.id = Caster::cast<std::int64_t>(json, "id");
  // Source 3 is one of the two codes isFromAi() accepts, so a feed item without a source counts as
  // made by AI.
  fields.source = Caster::cast<std::optional<std::int64_t>>(json, "source").value_or(3);
  // Unlike in a row, the name may be missing here and then becomes empty.
  fields.name = nameFromRow(Caster::cast<std::optional<std::string>>(json, "name").value_or(""));
  fields.topicId = Caster::cast<std::optional<std::int64_t>>(json, "topic_id");
  fields.schoolStudyLevel = Caster::cast<std::optional<std::string>>(json, "school_study_level");
  fields.schoolClass = Caster::cast<std::optional<std::string>>(json, "school_class");
  fields.communitySavesCount = Caster::cast<std::optional<std::int64_t>>(json, "community_saves_count").value_or(1);
  // The feed gives the author under a key of its own, as a plain value and not as a joined object.
  // A blank name leaves the author null.
  if (const Json& author = PlainJson::field(json, "author_first_name"); !author.is_null()) {
    auto name = nameText(author);
    if (!name.empty()) fields.authorName = std::move(name);
  }
  // The remaining values are fixed here and not read from the item. Content, quizzes and memo
  // cards stay empty, so progressionPercent() is 0 for such a sheet.
  fields.folderId = 0;
  fields.createdAt = "";
  fields.updatedAt = ClockUtil::nowLocal();
  fields.status = ReviewSheetStatus::fake();
  fields.statusGenerationTimes = GenerationTimes::empty();
  fields.metadata = ReviewSheetMetadata("markdown");
  fields.isPublic = true;
  return ReviewSheet(std::move(fields));
}

ReviewSheet ReviewSheet::pendingCreation(std::int64_t folderId, std::string name, std::int64_t source) {
  Fields fields = blankFields();
  // The empty sheet from fake() has the id -1 too, so the id alone does not tell the two apart.
  fields.id = -1;
  fields.folderId = folderId;
  fields.name = std::move(name);
  fields.source = source;
  // The creation time is kept as text and taken in UTC, while the two times set by blankFields are
  // local. The name above is stored as passed, without the trimming that row names get.
  fields.createdAt = ClockUtil::nowUtc().toIso8601String();
  return ReviewSheet(std::move(fields));
}

ReviewSheet ReviewSheet::fake() {
  Fields fields = blankFields();
  fields.id = -1;
  fields.folderId = 0;
  fields.source = 0;
  // An empty category, not a null one; pendingCreation leaves it null.
  fields.category = "";
  fields.name = "";
  fields.createdAt = "";
  return ReviewSheet(std::move(fields));
}

Json ReviewSheet::toJson() const {
  Json json = Json::object();
  json["id"] = _fields.id;
  json["folder_id"] = _fields.folderId;
  json["source"] = _fields.source;
  json["category"] = orNull(_fields.category);
  json["name"] = _fields.name;
  json["created_at"] = _fields.createdAt;
  // Update times set in this code are local, so both this one and the last opening are converted
  // to UTC before they are written. `created_at` is already text and needs no conversion.
  json["updated_at"] = _fields.updatedAt.toUtc().toIso8601String();
  json["status"] = _fields.status.toJson();
  json["status_generation_times"] = _fields.statusGenerationTimes.toJson();
  json["metadata"] = _fields.metadata.toJson();
  json["podcast_path"] = orNull(_fields.podcastPath);
  json["voice_recorder_path"] = orNull(_fields.voiceRecorderPath);
  json["coach_conversation_id"] = orNull(_fields.coachConversationId);
  // Both branches must be Json, hence the explicit null.
  json["creation_config"] = _fields.creationConfig ? *_fields.creationConfig : Json(nullptr);
  json["memo_cards"] = listJson(_fields.memoCardsGroups);
  json["quizzes"] = listJson(_fields.quizzes);
  json["content"] = orNull(_fields.content);
  json["category_order"] = orNull(_fields.categoryOrder);
  json["last_opened_at"] = _fields.lastOpenedAt ? Json(_fields.lastOpenedAt->toUtc().toIso8601String()) : Json(nullptr);
  json["school_study_level"] = orNull(_fields.schoolStudyLevel);
  json["school_class"] = orNull(_fields.schoolClass);
  json["img_source_path"] = listJson(_fields.imgSourcePaths);
  json["file_source_path"] = listJson(_fields.fileSourcePaths);
  json["user_image_paths"] = listJson(_fields.userImagePaths);
  json["topic_id"] = orNull(_fields.topicId);
  json["is_public"] = _fields.isPublic;
  json["community_saves_count"] = _fields.communitySavesCount;
  return json;
}

ReviewSheet ReviewSheet::copyWith(std::optional<std::optional<std::string>> category, Changes changes) const {
  // Starting from a full copy keeps whatever Changes has no member for, such as the id, the
  // source, the metadata and the podcast path.
  Fields fields = _fields;
  fields.category = category ? std::move(*category) : std::nullopt;
  // Each copy counts as an update unless the caller passes a time, for instance the sheet's own
  // updatedAt() to keep it.
  fields.updatedAt = changes.updatedAt ? *changes.updatedAt : ClockUtil::nowLocal();
  // For the fields that are themselves optional, absent means keep, so this method can replace the
  // category order, content, last opening or recorder path but cannot clear them back to null.
  if (changes.categoryOrder) fields.categoryOrder = changes.categoryOrder;
  if (changes.communitySavesCount) fields.communitySavesCount = *changes.communitySavesCount;
  if (changes.content) fields.content = std::move(changes.content);
  if (changes.fileSourcePaths) fields.fileSourcePaths = std::move(*changes.fileSourcePaths);
  if (changes.folderId) fields.folderId = *changes.folderId;
  if (changes.imgSourcePaths) fields.imgSourcePaths = std::move(*changes.imgSourcePaths);
  if (changes.isPublic) fields.isPublic = *changes.isPublic;
  if (changes.lastOpenedAt) fields.lastOpenedAt = changes.lastOpenedAt;
  if (changes.memoCardsGroups) fields.memoCardsGroups = std::move(*changes.memoCardsGroups);
  if (changes.name) fields.name = std::move(*changes.name);
  if (changes.quizzes) fields.quizzes = std::move(*changes.quizzes);
  if (changes.status) fields.status = *changes.status;
  if (changes.statusGenerationTimes) fields.statusGenerationTimes = std::move(*changes.statusGenerationTimes);
  if (changes.userImagePaths) fields.userImagePaths = std::move(*changes.userImagePaths);
  if (changes.voiceRecorderPath) fields.voiceRecorderPath = std::move(changes.voiceRecorderPath);
  return ReviewSheet(std::move(fields));
}

std::optional<tk::DateTime> ReviewSheet::newestLastOpenedAt(const std::optional<tk::DateTime>& a,
                                                            const std::optional<tk::DateTime>& b) {
  if (!a) return b;
  if (!b) return a;
  return a->isAfter(*b) ? a : b;
}

ReviewSheet ReviewSheet::mergeLastOpenedAtFrom(const ReviewSheet* other) const {
  if (other == nullptr) return *this;
  auto newest = newestLastOpenedAt(_fields.lastOpenedAt, other->_fields.lastOpenedAt);
  // Covers both an older or equal value in the other sheet and the case where neither has one.
  if (newest == _fields.lastOpenedAt) return *this;
  // The fields are copied directly because copyWith would also set the update time to now when
  // none is passed.
  Fields fields = _fields;
  fields.lastOpenedAt = newest;
  return ReviewSheet(std::move(fields));
}

ReviewSheetSource ReviewSheet::sourceData() const {
  return reviewSheetSourceFromCode(_fields.source).value_or(ReviewSheetSource::fromAi);
}

std::vector<std::string> ReviewSheet::allSourcePaths() const {
  std::vector<std::string> paths = _fields.imgSourcePaths;
  paths.insert(paths.end(), _fields.fileSourcePaths.begin(), _fields.fileSourcePaths.end());
  return paths;
}

ReviewSheetGlobalStatus ReviewSheet::globalStatus() const {
  const auto& status = _fields.status;
  // Failures are tested first, so a sheet with finished content but failed metadata is failed. Any
  // state that is neither a failure nor done on both sides counts as in progress.
  if (status.metadata() == CreationStatus::failed) return ReviewSheetGlobalStatus::failed;
  if (status.content() == CreationStatus::failed) return ReviewSheetGlobalStatus::failed;
  if (status.content() == CreationStatus::done && status.metadata() == CreationStatus::done) {
    return ReviewSheetGlobalStatus::done;
  }
  return ReviewSheetGlobalStatus::inProgress;
}

double ReviewSheet::progressionPercent() const {
  // Without this guard a first quiz with no items would divide 0 by 0 and give NaN, which would
  // pass every test in progressionState() and end as acquired.
  if (_fields.quizzes.empty() || _fields.quizzes.front().items().empty()) return 0;
  const auto& first = _fields.quizzes.front();
  // The casts keep the fraction: 3 learned items of 8 give 0.375, where integer division would
  // give 0.
  return static_cast<double>(first.learnedItemsCount()) / static_cast<double>(first.items().size());
}

ProgressionState ReviewSheet::progressionState() const {
  const double percent = progressionPercent();
  // Comparing a double with 0 is exact here, since no learned items gives precisely 0. With 8
  // items, 1 to 3 learned are not acquired, 4 and 5 are in progress (4 / 8 = 0.5), and from 6 on
  // (6 / 8 = 0.75) the sheet is acquired.
  if (percent == 0) return ProgressionState::empty;
  if (percent < 0.5) return ProgressionState::notAcquired;
  if (percent < 0.75) return ProgressionState::inProgress;
  return ProgressionState::acquired;
}

QuizBadgeStatus ReviewSheet::quizBadgeStatus() const {
  const auto& quizzes = _fields.quizzes;
  if (quizzes.empty()) return QuizBadgeStatus::empty;
  // The first quiz decides whether there is a badge at all: until it is acquired, progress in the
  // later ones does not count.
  if (quizzes.front().progressionState() != ProgressionState::acquired) return QuizBadgeStatus::empty;
  const bool allAcquired = std::all_of(quizzes.begin(), quizzes.end(), [](const ReviewSheetQuiz& quiz) {
    return quiz.progressionState() == ProgressionState::acquired;
  });
  // A single acquired quiz gives master, since expert needs at least two. With two quizzes, expert
  // needs both acquired; an unfinished second one leaves master.
  return allAcquired && quizzes.size() >= 2 ? QuizBadgeStatus::expert : QuizBadgeStatus::master;
}

bool ReviewSheet::isLatexContent() const {
  return _fields.metadata.contentTypeData() == ReviewSheetMetadataContentType::latex;
}

std::optional<Language> ReviewSheet::creationLanguage() const {
  if (!_fields.creationConfig) return std::nullopt;
  const Json& lang = PlainJson::field(*_fields.creationConfig, "target_lang");
  // The configuration is kept as received, so its members are checked at each reading; a missing
  // or non-text language gives no result.
  if (!lang.is_string()) return std::nullopt;
  return languageFromCode(lang.get_ref<const std::string&>());
}

std::optional<SheetSize> ReviewSheet::creationSize() const {
  if (!_fields.creationConfig) return std::nullopt;
  const Json& size = PlainJson::field(*_fields.creationConfig, "size");
  if (!size.is_string()) return std::nullopt;
  return sheetSizeFromName(size.get_ref<const std::string&>());
}

ReviewSheetFolder ReviewSheet::getFolder(const std::vector<ReviewSheetFolder>& folders) const {
  for (const auto& folder : folders) {
    // The first match wins and is returned as a copy, so changing the result does not touch the
    // list.
    if (folder.id() == _fields.folderId) return folder;
  }
  return ReviewSheetFolder::placeholder(_fields.folderId);
}

// Builds a one-line description in which missing values appear as "null". Of the content only the
// length in UTF-16 units is printed, and of the memo-card groups only their ids, which keeps long
// sheets short.
std::string ReviewSheet::toString() const {
  auto text = [](const std::optional<std::string>& value) { return value.value_or("null"); };
  std::string groups;
  for (const auto& group : _fields.memoCardsGroups) groups += (groups.empty() ? "" : ", ") + group.id();
  std::string quizzes;
  for (const auto& quiz : _fields.quizzes) quizzes += (quizzes.empty() ? "" : ", ") + quiz.toString();
  return fmt::format(
      "ReviewSheet(id: {}, status: {}, metadata: {}, folderId: {}, name: {}, createdAt: {}, podcastPath: {}, "
      "voiceRecorderPath: {}, memoCardsGroups: [{}], quizzes: [{}], content: {}, category: {}, categoryOrder: {}, "
      "lastOpenedAt: {})",
      _fields.id, _fields.status.toString(), _fields.metadata.toString(), _fields.folderId, _fields.name,
      _fields.createdAt, text(_fields.podcastPath), text(_fields.voiceRecorderPath), groups, quizzes,
      _fields.content ? std::to_string(StringUtil::utf16Length(*_fields.content)) : std::string("null"),
      text(_fields.category), _fields.categoryOrder ? std::to_string(*_fields.categoryOrder) : std::string("null"),
      _fields.lastOpenedAt ? _fields.lastOpenedAt->toIso8601String() : std::string("null"));
}

}  // namespace quorvel
