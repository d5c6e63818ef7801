/*
 * Keeps offline copies of the user's profile, sheets and folders and of the remote configuration
 * as JSON texts in a preferences store. Sheets are held twice, as an ordered list and as a map by
 * id, and a load merges the two by picking the newer copy. An owner entry says whose sheets and
 * folders these are. The queued operations take a Turn and run in the order they were called;
 * sheet saves may be written by a worker. Sheet texts are normally cut into spans and copied
 * unparsed, with a full decoder behind for what simdjson refuses.
 */
#include "app/lib/domains/shared/services/offline_launch_cache.hpp"

#include <simdjson.h>

#include <charconv>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <stdexcept>
#include <utility>

#include "app/lib/domains/shared/contracts/json_read_error.hpp"
#include "app/lib/domains/shared/utils/string_util.hpp"
#include "toolkit/async/completer.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/async/run_on_worker.hpp"
#include "toolkit/base/directory_preferences_store.hpp"
#include "toolkit/base/json_text_decoder.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

namespace {

void logFailure(std::string_view operation, const std::exception& error) {
  tk::Log::debug("OfflineLaunchCache.{}: {}", operation, error.what());
}

// Cache texts are read seldom and can be large: a decoder of their own keeps no buffers.
Json decodeText(std::string_view text) { return tk::JsonTextDecoder().decode<Json>(text); }

// Compact output. Invalid UTF-8 inside a string becomes the replacement character; with the
// default handler dump would throw, and one bad title would cost the whole save.
std::string encode(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Counted in UTF-16 units on both the decoded and the parsed path, so the tie-break between two
// copies gives the same answer on either; no content counts as 0.
std::size_t contentLength(const ReviewSheet& sheet) {
  return sheet.content() ? StringUtil::utf16Length(*sheet.content()) : 0;
}

// A decimal sheet id, the whole text.
std::optional<std::int64_t> parseId(std::string_view text) {
  std::int64_t id = 0;
  const auto* end = text.data() + text.size();
  // from_chars stops at the first character that does not fit: "12a" yields 12 with `last` at the
  // 'a', so it is refused, as are " 7", "+7" and a number beyond 64 bits. "-3" is accepted.
  const auto [last, error] = std::from_chars(text.data(), end, id);
  if (error != std::errc() || last != end || text.empty()) return std::nullopt;
  return id;
}

ReviewSheet readSheet(Json&& element) {
  if (!element.is_object()) throw JsonReadError("a cached sheet is not an object");
  return ReviewSheet::fromJson(std::move(element));
}

// One cached copy of a sheet during a launch load: the sheet read without its
// content, and where its content is in the parsed text. The content is
// copied out only for the copy that is kept.
struct ParsedSheet {
  ReviewSheet withoutContent;
  // Points into the parser that made it and is valid until that parser parses again, so two copies
  // to be compared need two parsers.
  simdjson::dom::element element;

  static ParsedSheet read(simdjson::dom::element element) {
    if (!element.is_object()) throw JsonReadError("a cached sheet is not an object");
    // The content is left out of the decoding here and read later through `element`, so a copy
    // that loses the comparison never has its text copied.
    return {ReviewSheet::fromJson(tk::JsonTextDecoder::fromElement<Json>(element, "content")), element};
  }

  // A missing content and one that is not a string both give none, since the lookup's error is
  // carried into get_string.
  [[nodiscard]] std::optional<std::string_view> content() const {
    std::string_view text;
    if (element["content"].get_string().get(text) != simdjson::SUCCESS) return std::nullopt;
    return text;
  }
  [[nodiscard]] std::size_t contentLength() const {
    const auto text = content();
    return text ? StringUtil::utf16Length(*text) : 0;
  }

  // The sheet with its content and the given opening time.
  [[nodiscard]] ReviewSheet complete(const std::optional<tk::DateTime>& lastOpenedAt) const {
    ReviewSheet::Changes changes;
    // Handed over unchanged: the next comparison of copies goes by this date, and completing a
    // sheet is not an edit.
    changes.updatedAt = withoutContent.updatedAt();
    if (const auto text = content()) changes.content = std::string(*text);
    if (lastOpenedAt != withoutContent.lastOpenedAt()) changes.lastOpenedAt = lastOpenedAt;
    return withoutContent.copyWith(withoutContent.category(), std::move(changes));
  }
};

// Thrown when simdjson cannot take a text, and caught where the general decoder can take over. It
// does not derive from std::exception, so the handlers that skip one unreadable sheet or log a
// failure let it pass.
struct NeedsGeneralDecoding {};

// The walk stops at the end of the top-level value: text after it is for the
// general decoder to refuse.
bool endsWith(std::string_view text, char last) {
  // Trailing JSON whitespace is ignored: "{} \n" ends with '}', while "{} x" ends with 'x' and
  // goes to the general decoder.
  const auto end = text.find_last_not_of(" \t\n\r");
  return end != std::string_view::npos && text[end] == last;
}

// One entry's text for simdjson, which reads a little past the end: mapped
// from a directory store, else copied with that room.
class TextInPlace {
 public:
  // None when the store has no such key; an empty entry gives an empty text, which the callers
  // handle themselves.
  static std::optional<TextInPlace> read(const tk::PreferencesStore& store, std::string_view key) {
    TextInPlace text;
    if (const auto* directory = dynamic_cast<const tk::DirectoryPreferencesStore*>(&store)) {
      text._mapped = directory->mapString(key);
      if (!text._mapped) return std::nullopt;
      return text;
    }
    auto value = store.getString(key);
    if (!value) return std::nullopt;
    text._owned.reserve(value->size() + simdjson::SIMDJSON_PADDING);
    text._owned = std::move(*value);
    // The move may bring the value's own buffer with it instead of filling the one reserved above,
    // so the spare room is checked again afterwards.
    if (text._owned.capacity() - text._owned.size() < simdjson::SIMDJSON_PADDING) {
      text._owned.reserve(text._owned.size() + simdjson::SIMDJSON_PADDING);
    }
    return text;
  }

  [[nodiscard]] std::string_view view() const { return _mapped ? _mapped->text() : std::string_view(_owned); }
  // Declares SIMDJSON_PADDING readable bytes behind the text. For a copied text read() provides
  // them, for a mapped one the assertion below ties them to the store's own padding.
  [[nodiscard]] simdjson::padded_string_view padded() const {
    const auto text = view();
    return simdjson::padded_string_view(text.data(), text.size(), text.size() + simdjson::SIMDJSON_PADDING);
  }

 private:
  std::optional<tk::DirectoryPreferencesStore::MappedText> _mapped;
  std::string _owned;
};
static_assert(tk::DirectoryPreferencesStore::kReadPadding >= simdjson::SIMDJSON_PADDING);

// The members of a by-id text as the raw text of each sheet, by id (a later
// member of the same id wins); members whose name is not an id or whose
// value is not an object are skipped. `walker` must outlive nothing: the
// spans point into `text`.
std::map<std::int64_t, std::string_view> spansById(simdjson::ondemand::parser& walker, const TextInPlace& text) {
  std::map<std::int64_t, std::string_view> spans;
  // An empty text is not JSON and would be refused by the walker; here it means that no sheet is
  // stored.
  if (text.view().empty()) return spans;
  simdjson::ondemand::document document;
  simdjson::ondemand::object members;
  if (walker.iterate(text.padded()).get(document) || document.get_object().get(members)) {
    throw NeedsGeneralDecoding();
  }
  for (auto member : members) {
    std::string_view name;
    // The walk only goes forward, so the name has to be taken before the value.
    if (member.unescaped_key().get(name)) throw NeedsGeneralDecoding();
    const auto id = parseId(name);
    simdjson::ondemand::object object;
    const auto error = member.value().get_object().get(object);
    if (error == simdjson::INCORRECT_TYPE) continue;  // not a sheet: skipped
    std::string_view span;
    // raw_json runs to the object's closing brace and gives the text in between as it stands,
    // without decoding its members.
    if (error || object.raw_json().get(span)) throw NeedsGeneralDecoding();
    // With {"7":{"a":1},"x":{},"7":{"a":2}} the map ends with the single entry 7, whose span is
    // {"a":2}; "x" was walked over but not kept.
    if (id) spans.insert_or_assign(*id, span);
  }
  if (!endsWith(text.view(), '}')) throw NeedsGeneralDecoding();
  return spans;
}

// {"<id>": <sheet>, ...} from member texts.
std::string joinById(const std::map<std::int64_t, std::string_view>& members) {
  std::size_t size = 2;
  // Room for the longest member: an id of up to 20 characters with its sign, two quotes, a colon
  // and a comma make 24. The 2 above stands for the braces, so the string does not grow while it
  // is filled.
  for (const auto& [id, text] : members) size += text.size() + 24;
  std::string joined;
  joined.reserve(size);
  joined += '{';
  for (const auto& [id, text] : members) {
    // Only the opening brace is there before the first member, so a longer text means that a comma
    // is due. Ids 3 and 12 give {"3":...,"12":...}, in ascending order as the map is sorted.
    if (joined.size() > 1) joined += ',';
    joined.append("\"").append(std::to_string(id)).append("\":").append(text);
  }
  joined += '}';
  return joined;
}

// A span lies inside its text, which is followed by padding: the parser may
// read past the span's end in place, without a copy.
simdjson::dom::element parseInPlace(simdjson::dom::parser& parser, std::string_view span) {
  simdjson::dom::element element;
  // The last argument tells simdjson not to copy the input for padding. The element belongs to
  // `parser` and lasts until its next parse.
  if (parser.parse(reinterpret_cast<const std::uint8_t*>(span.data()), span.size(), false).get(element)) {
    throw NeedsGeneralDecoding();
  }
  return element;
}

// The stored copy of a by-id member, or none when it does not read.
std::optional<ParsedSheet> readStoredCopy(simdjson::dom::parser& parser, std::string_view span) {
  // Outside the try: text that is broken as JSON sends the whole operation to the general decoder,
  // while sound JSON that does not make a sheet only means there is no stored copy.
  const auto element = parseInPlace(parser, span);
  try {
    return ParsedSheet::read(element);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// pickNewerSheet(stored, given) when `stored` is a parsed copy: the text to
// store, `storedText` itself when the stored copy stays as it is.
std::string_view pickNewerText(const ParsedSheet& stored, std::string_view storedText, const ReviewSheet& given,
                               std::string_view givenText, std::deque<std::string>& encoded) {
  const ReviewSheet& copy = stored.withoutContent;
  // The later updatedAt wins; on equal dates the longer content does, and on a full tie the given
  // sheet. With equal dates, a stored content of 120 units beats a given one of 100, but 100
  // against 100 keeps the given sheet.
  const bool storedWins = copy.updatedAt().isAfter(given.updatedAt()) ||
                          (copy.updatedAt() == given.updatedAt() && stored.contentLength() > contentLength(given));
  // The opening time is settled apart from the winner: a sheet edited on one side and opened later
  // on the other keeps both facts.
  const auto newest = ReviewSheet::newestLastOpenedAt(copy.lastOpenedAt(), given.lastOpenedAt());
  if (storedWins) {
    // The stored text already says everything, so its bytes go back without being encoded again.
    if (newest == copy.lastOpenedAt()) return storedText;
    // The caller keeps the returned view, so the text needs an owner that outlives this call. A
    // deque leaves its elements in place when it grows; a vector would move them and break earlier
    // views.
    return encoded.emplace_back(encode(stored.complete(newest).toJson()));
  }
  if (newest == given.lastOpenedAt()) return givenText;
  return encoded.emplace_back(encode(given.mergeLastOpenedAtFrom(&copy).toJson()));
}

// OfflineLaunchCache::pickNewerSheet on parsed copies.
ReviewSheet pickNewer(const ParsedSheet& a, const ParsedSheet& b) {
  const tk::DateTime& aUpdated = a.withoutContent.updatedAt();
  const tk::DateTime& bUpdated = b.withoutContent.updatedAt();
  // A full tie goes to b. The load passes the listed copy as a and the by-id copy as b, so there
  // the by-id copy is kept.
  const bool chooseA = aUpdated.isAfter(bUpdated) || (aUpdated == bUpdated && a.contentLength() > b.contentLength());
  const auto lastOpenedAt =
      ReviewSheet::newestLastOpenedAt(a.withoutContent.lastOpenedAt(), b.withoutContent.lastOpenedAt());
  // Only here is a content copied out, and only the winner's.
  return (chooseA ? a : b).complete(lastOpenedAt);
}

// A save written on the writer: its end, which a thread other than the
// writer's may wait for without the loop.
class SaveInFlight {
 public:
  void end() {
    // Set under the lock, so a waiter cannot check the flag, miss the notification and then sleep
    // for good. Ending twice changes nothing.
    const std::scoped_lock lock(_mutex);
    _ended = true;
    _cv.notify_all();
  }
  void wait() {
    std::unique_lock lock(_mutex);
    // Returns at once when the save has already ended, as the predicate is checked before
    // sleeping.
    _cv.wait(lock, [this] { return _ended; });
  }

 private:
  std::mutex _mutex;
  std::condition_variable _cv;
  bool _ended = false;
};

}  // namespace

// The newest save asked for and not yet started.
struct OfflineLaunchCache::Queue {
  struct Save {
    // Tells a save, when its turn comes, whether the waiting entry is still its own or one asked
    // for later.
    std::uint64_t ticket;
    std::string uuid;
    std::vector<ReviewSheet> sheets;
  };

  // Completes when the last operation asked for has run; none when nothing waits.
  std::optional<tk::Future<void>> tail;
  std::uint64_t lastTicket = 0;
  std::optional<Save> newest;
  // Set only while a writer's job may be running, for completePendingSaves to wait on.
  std::shared_ptr<SaveInFlight> inFlight;
};

// One place in the queue. Building it takes the current tail as the operation to wait for and puts
// its own future there, so with A, B and C called in a row B waits for A and C for B. The
// destructor lets the next one go on, whichever way the operation leaves, early returns and
// exceptions included.
struct OfflineLaunchCache::Turn {
  std::optional<tk::Future<void>> previous;
  std::optional<tk::Completer<void>> done;

  explicit Turn(Queue& queue) : previous(std::move(queue.tail)), done(std::in_place) { queue.tail = done->future(); }
  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;
  ~Turn() { release(); }

  void release() {
    if (!done) return;
    const auto* loop = tk::EventLoop::currentOrNull();
    // Completing resumes waiters through the loop, so it is done only while one is running;
    // otherwise the completer is dropped. Once `done` is reset a second release does nothing,
    // which lets an operation release early and still run the destructor.
    if (loop != nullptr && !loop->isShuttingDown()) done->complete();
    done.reset();
  }
};

namespace {

// Logs instead of throwing, since it also runs inside the writer's job, whose end has to be
// signalled after a failed save as well.
void writeSaveOrLog(const auto& store, const std::string& uuid, const std::vector<ReviewSheet>& sheets,
                    auto previous) {
  try {
    store.writeSheets(uuid, sheets, previous);
  } catch (const std::exception& e) {
    logFailure("saveSheetsForUser", e);
  }
}

}  // namespace

OfflineLaunchCache::Writer OfflineLaunchCache::onWorker() {
  return [](tk::UniqueFunction<void()> job) { return tk::runOnWorker(std::move(job)); };
}

// One store serves both roles and there is no writer, so saves are written directly when their
// turn comes.
OfflineLaunchCache::OfflineLaunchCache(std::shared_ptr<tk::PreferencesStore> preferences)
    : _preferences(preferences), _cache(std::move(preferences)), _queue(std::make_shared<Queue>()) {}

OfflineLaunchCache::OfflineLaunchCache(std::shared_ptr<tk::PreferencesStore> preferences,
                                       std::shared_ptr<tk::PreferencesStore> cache, Writer writer)
    : _preferences(std::move(preferences)),
      _cache(std::move(cache)),
      _writer(_cache == _preferences ? Writer() : std::move(writer)),
      _queue(std::make_shared<Queue>()) {}

// A Store carries the profile id as read at this moment, so a job that holds a copy works without
// reading the preferences. The forwarding methods below build a new one per call and so see the
// current id.
OfflineLaunchCache::Store OfflineLaunchCache::store() const {
  return {_cache, _preferences->getInt(kUserProfileIdKey)};
}
void OfflineLaunchCache::writeOwner(const std::string& uuid, PreviousOwner previous) {
  store().writeOwner(uuid, previous);
}
bool OfflineLaunchCache::isOwner(const std::string& uuid) const { return store().isOwner(uuid); }
bool OfflineLaunchCache::canAdopt() const { return store().canAdopt(); }
void OfflineLaunchCache::clearSheetsAndFolders() { store().clearSheetsAndFolders(); }
void OfflineLaunchCache::writeSheets(const std::string& uuid, const std::vector<ReviewSheet>& sheets,
                                     PreviousOwner previous) {
  store().writeSheets(uuid, sheets, previous);
}
OfflineLaunchCache::SheetsById OfflineLaunchCache::readSheetsByIdMap(const std::string& uuid) const {
  return store().readSheetsByIdMap(uuid);
}
void OfflineLaunchCache::writeSheetsByIdMap(const std::string& uuid, const SheetsById& sheets,
                                            PreviousOwner previous) {
  store().writeSheetsByIdMap(uuid, sheets, previous);
}
void OfflineLaunchCache::set(std::string_view key, std::string_view text) { store().set(key, text); }

tk::Future<void> OfflineLaunchCache::flush() {
  // Waits for the operations queued so far; one asked for during the wait is not covered.
  if (auto tail = _queue->tail) co_await *tail;
}

void OfflineLaunchCache::completePendingSaves() {
  // The writer's job does not need the loop to end, so waiting here cannot
  // stall it; the newest waiting save is then written here, and skipped
  // when its turn comes.
  if (const auto inFlight = _queue->inFlight) inFlight->wait();
  // Written only after the wait above, because the save in flight is older and would otherwise
  // overwrite this one. Emptying `newest` is what tells the waiting coroutine that its work is
  // done.
  if (auto save = std::exchange(_queue->newest, std::nullopt)) {
    writeSaveOrLog(store(), save->uuid, save->sheets, PreviousOwner::dropUnlessAdoptable);
  }
}

tk::Future<void> OfflineLaunchCache::saveSheetsForUser(std::string uuid, std::vector<ReviewSheet> sheets) {
  auto queue = _queue;
  // Taken before any wait, so tickets rise in the order of the calls. If saves 1, 2 and 3 are
  // asked for behind a running operation, `newest` ends up holding 3; saves 1 and 2 find a foreign
  // ticket at their turn and write nothing, and only save 3 reaches the store.
  const auto ticket = ++queue->lastTicket;
  // A save still waiting is dropped here: this one is newer.
  queue->newest = Queue::Save{ticket, std::move(uuid), std::move(sheets)};
  Turn turn(*queue);
  if (turn.previous) co_await *turn.previous;

  if (!queue->newest || queue->newest->ticket != ticket) {
    // Written already (before a suspension) or replaced by a newer save,
    // which this caller waits for.
    const bool replaced = queue->newest.has_value();
    // Has to come before the wait below: the tail completes only after this turn has ended, so
    // keeping the turn would make the save wait for itself.
    turn.release();
    if (replaced && queue->tail) co_await *queue->tail;
    co_return;
  }
  // Taken out before the write starts, so completePendingSaves does not find it and write it a
  // second time.
  auto save = std::move(*queue->newest);
  queue->newest.reset();
  // Built here rather than in the job, as it reads the preferences.
  const Store target = store();
  if (!_writer) {
    writeSaveOrLog(target, save.uuid, save.sheets, PreviousOwner::dropUnlessAdoptable);
    co_return;
  }
  auto inFlight = std::make_shared<SaveInFlight>();
  // Published before the job is handed over, so there is no moment at which completePendingSaves
  // could miss a running save.
  queue->inFlight = inFlight;
  try {
    // The job owns the sheets, the target and the end signal by value or shared handle, and refers
    // to nothing in this coroutine's frame.
    co_await _writer([target, inFlight, save = std::move(save)] {
      writeSaveOrLog(target, save.uuid, save.sheets, PreviousOwner::dropUnlessAdoptable);
      // Signalled by the job itself: a thread blocked in wait() may be the loop's own, and this
      // coroutine could not be resumed to do it.
      inFlight->end();
    });
  } catch (const std::exception& e) {
    logFailure("saveSheetsForUser", e);
  }
  // Covers a writer that failed before it ran the job; after a normal run the signal is already
  // set.
  inFlight->end();
  if (queue->inFlight == inFlight) queue->inFlight.reset();
}

ReviewSheet OfflineLaunchCache::pickNewerSheet(const ReviewSheet& a, const ReviewSheet& b) {
  const ReviewSheet* chosen = &b;
  const ReviewSheet* other = &a;
  // b stands unless a is strictly better, by a later updatedAt or, on equal dates, a longer
  // content. Saves pass the stored copy as a and the given one as b, so a full tie keeps what the
  // caller gave.
  if (a.updatedAt().isAfter(b.updatedAt()) ||
      (a.updatedAt() == b.updatedAt() && contentLength(a) > contentLength(b))) {
    std::swap(chosen, other);
  }
  // The losing copy still contributes its opening time when that is the later one.
  return chosen->mergeLastOpenedAtFrom(other);
}

void OfflineLaunchCache::Store::set(std::string_view key, std::string_view text) const {
  // A write that did not reach the disk ends the operation: the entries
  // after it must not be written under a stale owner.
  if (!cache->setString(key, text)) throw std::runtime_error(fmt::format("cannot write {}", key));
}

// A store without an owner entry belongs to nobody: an absent value equals no uuid, not even an
// empty one.
bool OfflineLaunchCache::Store::isOwner(const std::string& uuid) const { return cache->getString(kOwnerUuidKey) == uuid; }

// Tells whether the entries belong to the same profile under another auth uuid. Both ids have to
// be known and equal: 42 stored and 42 current is true, while a missing id on either side is
// false.
bool OfflineLaunchCache::Store::canAdopt() const {
  const auto ownerProfileId = cache->getInt(kOwnerProfileIdKey);
  return ownerProfileId && profileId && *ownerProfileId == *profileId;
}

void OfflineLaunchCache::Store::clearSheetsAndFolders() const {
  // The data goes before the owner marks, so entries that are still there keep the label of their
  // real owner until the end. The profile and the remote configuration are not touched.
  for (auto key : {kSheetsKey, kSheetsByIdKey, kFoldersKey, kOwnerUuidKey, kOwnerProfileIdKey}) cache->remove(key);
}

void OfflineLaunchCache::Store::writeOwner(const std::string& uuid, PreviousOwner previous) const {
  // Another account's entries left beside the new owner would be read as
  // the new owner's; only the same profile under a new auth user keeps them.
  const auto owner = cache->getString(kOwnerUuidKey);
  // The entries go only when another uuid is recorded, the caller did not ask to keep them and the
  // profile differs. Without a recorded owner nothing is dropped.
  if (previous == PreviousOwner::dropUnlessAdoptable && owner && *owner != uuid && !canAdopt()) {
    clearSheetsAndFolders();
  }
  set(kOwnerUuidKey, uuid);
  // A profile id left over from an earlier owner would let canAdopt match the wrong account, so it
  // is removed when the current one is unknown.
  if (profileId) {
    if (!cache->setInt(kOwnerProfileIdKey, *profileId)) throw std::runtime_error("cannot write the owner profile id");
  } else {
    cache->remove(kOwnerProfileIdKey);
  }
}

tk::Future<void> OfflineLaunchCache::saveUserProfile(UserProfile profile) {
  // The place is taken before the wait, so operations run in the order of their calls. The other
  // queued operations below begin the same way.
  Turn turn(*_queue);
  if (turn.previous) co_await *turn.previous;
  try {
    set(kUserProfileKey, encode(profile.toJson()));
  } catch (const std::exception& e) {
    logFailure("saveUserProfile", e);
  }
  co_return;
}

tk::Future<std::optional<UserProfile>> OfflineLaunchCache::loadUserProfileForUuid(std::string uuid) {
  Turn turn(*_queue);
  if (turn.previous) co_await *turn.previous;
  try {
    const auto text = _cache->getString(kUserProfileKey);
    if (!text || text->empty()) co_return std::nullopt;
    auto profile = UserProfile::fromJson(decodeText(*text));
    // The profile has no owner entry beside it and is recognised by the uuid in its own text;
    // another user's gives none but stays stored.
    if (profile.uuid() != uuid) co_return std::nullopt;
    co_return profile;
  } catch (const std::exception& e) {
    logFailure("loadUserProfileForUuid", e);
  }
  co_return std::nullopt;
}

// Removes only the profile entry; the sheets, the folders and their owner stay.
tk::Future<void> OfflineLaunchCache::clearUserProfileCache() {
  Turn turn(*_queue);
  if (turn.previous) co_await *turn.previous;
  try {
    _cache->remove(kUserProfileKey);
  } catch (const std::exception& e) {
    logFailure("clearUserProfileCache", e);
  }
  co_return;
}

tk::Future<void> OfflineLaunchCache::clearSheetsAndFoldersCache() {
  Turn turn(*_queue);
  if (turn.previous) co_await *turn.previous;
  try {
    clearSheetsAndFolders();
  } catch (const std::exception& e) {
    logFailure("clearSheetsAndFoldersCache", e);
  }
  co_return;
}

// Takes no turn of its own: the two calls each queue one, and a turn held here would be waited for
// by the first of them for ever. The remote configuration stays, as it belongs to no user.
tk::Future<void> OfflineLaunchCache::clearAllForLogout() {
  co_await clearUserProfileCache();
  co_await clearSheetsAndFoldersCache();
}

tk::Future<std::optional<std::string>> OfflineLaunchCache::readCachedOwnerUuid() {
  Turn turn(*_queue);
  if (turn.previous) co_await *turn.previous;
  co_return _cache->getString(kOwnerUuidKey);
}

tk::Future<bool> OfflineLaunchCache::canAdoptLegacyCache() {
  Turn turn(*_queue);
  if (turn.previous) co_await *turn.previous;
  try {
    co_return canAdopt();
  } catch (const std::exception& e) {
    logFailure("canAdoptLegacyCache", e);
  }
  // A failed check counts as not adoptable.
  co_return false;
}

tk::Future<void> OfflineLaunchCache::discardIfOwnerChanged(std::string uuid) {
  Turn turn(*_queue);
  if (turn.previous) co_await *turn.previous;
  try {
    const auto owner = _cache->getString(kOwnerUuidKey);
    // Kept when nobody is recorded, when the owner is this user, or when it is the same profile
    // under a new uuid.
    if (!owner || *owner == uuid || canAdopt()) co_return;
    tk::Log::debug("OfflineLaunchCache.discardIfOwnerChanged: cache owned by {}, current user is {} — clearing", *owner,
                   uuid);
  } catch (const std::exception& e) {
    logFailure("discardIfOwnerChanged", e);
    co_return;
  }
  // clearAllForLogout queues turns behind this one, so it could not begin while this turn is held.
  turn.release();
  co_await clearAllForLogout();
}

void OfflineLaunchCache::Store::writeSheets(const std::string& uuid, const std::vector<ReviewSheet>& sheets,
                                            PreviousOwner previous) const {
  // The owner goes first: entries of another account are dropped before anything new is written,
  // and the new list does not stand under the old name.
  writeOwner(uuid, previous);
  // Each sheet is encoded once, for the list and, when it is kept, the by-id map.
  std::vector<std::string> encoded;
  encoded.reserve(sheets.size());
  std::string list = "[";
  for (const auto& sheet : sheets) {
    encoded.push_back(encode(sheet.toJson()));
    if (list.size() > 1) list += ',';
    list += encoded.back();
  }
  list += ']';
  set(kSheetsKey, list);
  // Frees the joined list, which can be large, before the by-id text is built beside it.
  list = std::string();

  try {
    // The owner is `uuid` now: whatever by-id entry is stored is read.
    const auto mapText = TextInPlace::read(*cache, kSheetsByIdKey);
    simdjson::ondemand::parser walker;
    const auto stored = mapText ? spansById(walker, *mapText) : std::map<std::int64_t, std::string_view>{};
    simdjson::dom::parser parser;
    std::deque<std::string> reencoded;
    // Filled from `sheets` alone, so a stored member whose id is not in the new list does not
    // survive the save. The views point into `encoded`, `mapText` or `reencoded`, which have to
    // live until joinById has copied them.
    std::map<std::int64_t, std::string_view> members;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
      std::string_view chosen = encoded[i];
      const auto it = stored.find(sheets[i].id());
      // Equal bytes mean equal sheets, so an unchanged sheet costs one text comparison and no
      // parse.
      if (it != stored.end() && it->second != chosen) {
        // A stored copy that does not read is simply replaced by the given sheet.
        if (const auto copy = readStoredCopy(parser, it->second)) {
          chosen = pickNewerText(*copy, it->second, sheets[i], chosen, reencoded);
        }
      }
      // When an id appears twice in `sheets`, the later one takes the member, while the list keeps
      // both.
      members.insert_or_assign(sheets[i].id(), chosen);
    }
    // The recorded owner is `uuid` already, so this second mark drops nothing.
    writeOwner(uuid, previous);
    set(kSheetsByIdKey, joinById(members));
  } catch (const NeedsGeneralDecoding&) {
    // The list is already written at this point, and only the map is built again from decoded
    // sheets. A map that the general decoder refuses too reads as empty, and the given sheets
    // replace it.
    const SheetsById stored = readSheetsByIdMap(uuid);
    SheetsById byId;
    for (const auto& sheet : sheets) {
      const auto it = stored.find(sheet.id());
      byId.insert_or_assign(sheet.id(), it == stored.end() ? sheet : pickNewerSheet(it->second, sheet));
    }
    writeSheetsByIdMap(uuid, byId, previous);
  }
}


std::optional<std::vector<ReviewSheet>> OfflineLaunchCache::readSheets(const std::string& uuid) const {
  // None, not an empty list, for a user who does not own the entries.
  if (!isOwner(uuid)) return std::nullopt;
  try {
    return readSheetsInPlace();
  } catch (const NeedsGeneralDecoding&) {
    // Something simdjson does not take (an integer beyond 64 bits, broken
    // text): the general decoder decides.
    return readSheetsDecodingAll(uuid);
  }
}

// The launch path. Both texts are read in place (mapped when the store can),
// walked once to find each sheet's span, and each sheet is parsed on its own
// with reused parsers; a by-id copy byte-identical to the listed one is not
// parsed at all, and only the kept copy's content is copied out.
std::optional<std::vector<ReviewSheet>> OfflineLaunchCache::readSheetsInPlace() const {
  // Ownership has been checked by readSheets. Both texts stay in scope to the end, since the spans
  // and the parsed elements refer to their bytes.
  const auto listText = TextInPlace::read(*_cache, kSheetsKey);
  const auto mapText = TextInPlace::read(*_cache, kSheetsByIdKey);

  std::vector<std::string_view> listedSpans;
  simdjson::ondemand::parser listWalker;
  // Without a list the map alone can still supply sheets.
  if (listText && !listText->view().empty()) {
    simdjson::ondemand::document document;
    simdjson::ondemand::array elements;
    if (listWalker.iterate(listText->padded()).get(document) || document.get_array().get(elements)) {
      throw NeedsGeneralDecoding();
    }
    for (auto element : elements) {
      simdjson::ondemand::object object;
      std::string_view span;
      // An element that is not an object goes to the general decoder, which fails the load on it;
      // in the by-id map the same thing is only skipped.
      if (element.get_object().get(object) || object.raw_json().get(span)) throw NeedsGeneralDecoding();
      listedSpans.push_back(span);
    }
    if (!endsWith(listText->view(), ']')) throw NeedsGeneralDecoding();
  }

  simdjson::ondemand::parser mapWalker;
  const auto storedSpans = mapText ? spansById(mapWalker, *mapText) : std::map<std::int64_t, std::string_view>{};

  // Two parsers, as the listed and the stored copy are compared while both are alive and a parse
  // invalidates the parser's previous element.
  simdjson::dom::parser listedParser;
  simdjson::dom::parser storedParser;
  const auto parse = parseInPlace;
  // A by-id copy that does not read is skipped.
  const auto readStored = [&](std::string_view span) -> std::optional<ParsedSheet> {
    const auto element = parse(storedParser, span);
    try {
      return ParsedSheet::read(element);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  };

  std::vector<ReviewSheet> sheets;
  sheets.reserve(listedSpans.size() + storedSpans.size());
  std::set<std::int64_t> listedIds;
  for (const auto span : listedSpans) {
    // A listed sheet that does not read ends the whole load, in contrast to a by-id copy.
    const ParsedSheet listed = ParsedSheet::read(parse(listedParser, span));
    const auto id = listed.withoutContent.id();
    listedIds.insert(id);
    const auto it = storedSpans.find(id);
    std::optional<ParsedSheet> stored;
    // Without a stored copy, or with an identical one, the listed sheet is completed as it is.
    if (it != storedSpans.end() && it->second != span) stored = readStored(it->second);
    sheets.push_back(stored ? pickNewer(listed, *stored) : listed.complete(listed.withoutContent.lastOpenedAt()));
  }
  // Sheets known only by id follow the listed ones, in ascending id order: a list of 5, 2 with
  // members 2, 3, 9 loads as 5, 2, 3, 9.
  for (const auto& [id, span] : storedSpans) {
    if (listedIds.contains(id)) continue;
    if (auto stored = readStored(span)) sheets.push_back(stored->complete(stored->withoutContent.lastOpenedAt()));
  }
  // A stored "[]" without by-id sheets therefore reads the same as no cache.
  if (sheets.empty()) return std::nullopt;
  return sheets;
}

std::optional<std::vector<ReviewSheet>> OfflineLaunchCache::readSheetsDecodingAll(const std::string& uuid) const {
  if (!isOwner(uuid)) return std::nullopt;
  std::vector<ReviewSheet> listed;
  if (auto text = _cache->getString(kSheetsKey); text && !text->empty()) {
    Json list = decodeText(*text);
    // The text is no longer needed once decoded and is freed before the sheets are built.
    text.reset();
    if (!list.is_array()) throw JsonReadError("the cached sheet list is not a list");
    listed.reserve(list.size());
    for (auto& element : list) listed.push_back(readSheet(std::move(element)));
  }
  // Logs its own failures and then gives an empty map, so a damaged map does not cost the listed
  // sheets.
  SheetsById byId = readSheetsByIdMap(uuid);
  if (listed.empty() && byId.empty()) return std::nullopt;

  std::vector<ReviewSheet> sheets;
  sheets.reserve(listed.size() + byId.size());
  std::set<std::int64_t> listedIds;
  for (auto& sheet : listed) {
    listedIds.insert(sheet.id());
    const auto it = byId.find(sheet.id());
    // Same argument order as on the in-place path, so a full tie goes to the by-id copy here too.
    sheets.push_back(it == byId.end() ? std::move(sheet) : pickNewerSheet(sheet, it->second));
  }
  for (auto& [id, sheet] : byId) {
    if (!listedIds.contains(id)) sheets.push_back(std::move(sheet));
  }
  return sheets;
}

tk::Future<std::optional<std::vector<ReviewSheet>>> OfflineLaunchCache::loadSheetsForUser(std::string uuid) {
  Turn turn(*_queue);
  if (turn.previous) co_await *turn.previous;
  try {
    co_return readSheets(uuid);
  } catch (const std::exception& e) {
    // A cache that cannot be read counts as none for the caller, who only sees the logged line.
    logFailure("loadSheetsForUser", e);
  }
  co_return std::nullopt;
}

OfflineLaunchCache::SheetsById OfflineLaunchCache::decodeSheetsByIdMap(std::string_view text) {
  Json map = decodeText(text);
  if (!map.is_object()) throw JsonReadError("the cached sheets by id are not a map");
  SheetsById sheets;
  for (auto& [name, value] : map.items()) {
    const auto id = parseId(name);
    // A member whose name is not a whole decimal number is skipped, as on the in-place path.
    if (!id) continue;
    try {
      sheets.insert_or_assign(*id, readSheet(std::move(value)));
    } catch (const std::exception&) {
      // One unreadable sheet does not cost the others.
    }
  }
  return sheets;
}

OfflineLaunchCache::SheetsById OfflineLaunchCache::Store::readSheetsByIdMap(const std::string& uuid) const {
  try {
    // Another owner's map reads as empty, so a caller that merges into the result starts afresh
    // and does not mix two accounts.
    if (!isOwner(uuid)) return {};
    const auto text = cache->getString(kSheetsByIdKey);
    if (!text || text->empty()) return {};
    return decodeSheetsByIdMap(*text);
  } catch (const std::exception& e) {
    logFailure("_readSheetsByIdMap", e);
  }
  return {};
}

void OfflineLaunchCache::Store::writeSheetsByIdMap(const std::string& uuid, const SheetsById& sheets,
                                                   PreviousOwner previous) const {
  writeOwner(uuid, previous);
  Json map = Json::object();
  for (const auto& [id, sheet] : sheets) map.emplace(std::to_string(id), sheet.toJson());
  set(kSheetsByIdKey, encode(map));
}

// Changes only the by-id map. The list keeps its older copy, and the next load picks the newer of
// the two or appends the sheet when the list lacks it.
tk::Future<void> OfflineLaunchCache::upsertSheetInByIdCache(std::string uuid, ReviewSheet sheet) {
  Turn turn(*_queue);
  if (turn.previous) co_await *turn.previous;
  try {
    try {
      // In place: the other members are written back as they are.
      std::optional<TextInPlace> mapText;
      simdjson::ondemand::parser walker;
      std::map<std::int64_t, std::string_view> members;
      // Members are taken over only from this user's own map; otherwise the new map starts with
      // this one sheet.
      if (isOwner(uuid)) {
        mapText = TextInPlace::read(*_cache, kSheetsByIdKey);
        if (mapText) members = spansById(walker, *mapText);
      }
      const std::string encoded = encode(sheet.toJson());
      std::string_view chosen = encoded;
      std::deque<std::string> reencoded;
      simdjson::dom::parser parser;
      const auto it = members.find(sheet.id());
      // A stored copy that is newer, or as new with longer content, survives the upsert; at most
      // its opening time is moved forward.
      if (it != members.end() && it->second != chosen) {
        if (const auto copy = readStoredCopy(parser, it->second)) {
          chosen = pickNewerText(*copy, it->second, sheet, chosen, reencoded);
        }
      }
      members.insert_or_assign(sheet.id(), chosen);
      writeOwner(uuid);
      set(kSheetsByIdKey, joinById(members));
    } catch (const NeedsGeneralDecoding&) {
      // `sheet` has not been moved from yet, so the merge can be done again on decoded sheets.
      SheetsById sheets = readSheetsByIdMap(uuid);
      const auto it = sheets.find(sheet.id());
      if (it == sheets.end()) {
        sheets.emplace(sheet.id(), std::move(sheet));
      } else {
        it->second = pickNewerSheet(it->second, sheet);
      }
      writeSheetsByIdMap(uuid, sheets);
    }
  } catch (const std::exception& e) {
    logFailure("upsertSheetInByIdCache", e);
  }
  co_return;
}

tk::Future<void> OfflineLaunchCache::removeSheetFromCache(std::string uuid, std::int64_t sheetId) {
  Turn turn(*_queue);
  if (turn.previous) co_await *turn.previous;
  try {
    // Another user's entries are left as they are.
    if (!isOwner(uuid)) co_return;
    try {
      // The sheet has to go from both entries, as a copy left in either would come back with the
      // next load.
      removeInPlace(uuid, sheetId);
    } catch (const NeedsGeneralDecoding&) {
      // May start after the list was already rewritten. That does no harm: the id is no longer
      // found there and the remaining sheets are written again.
      removeDecodingAll(uuid, sheetId);
    }
  } catch (const std::exception& e) {
    logFailure("removeSheetFromCache", e);
  }
}

// The other sheets are written back as they were; every listed sheet must
// still read, as for a load.
void OfflineLaunchCache::removeInPlace(const std::string& uuid, std::int64_t sheetId) {
  if (const auto listText = TextInPlace::read(*_cache, kSheetsKey); listText && !listText->view().empty()) {
    simdjson::ondemand::parser walker;
    simdjson::ondemand::document document;
    simdjson::ondemand::array elements;
    if (walker.iterate(listText->padded()).get(document) || document.get_array().get(elements)) {
      throw NeedsGeneralDecoding();
    }
    simdjson::dom::parser parser;
    std::string kept = "[";
    for (auto element : elements) {
      simdjson::ondemand::object object;
      std::string_view span;
      if (element.get_object().get(object) || object.raw_json().get(span)) throw NeedsGeneralDecoding();
      // The id is inside the sheet, so each element is parsed, without its content being copied.
      // Removing 7 from sheets 4, 7, 9 leaves the texts of 4 and 9 joined by one comma.
      if (ParsedSheet::read(parseInPlace(parser, span)).withoutContent.id() == sheetId) continue;
      if (kept.size() > 1) kept += ',';
      kept += span;
    }
    // Checked before the write, so a list with text after its end is not replaced by a shortened
    // one.
    if (!endsWith(listText->view(), ']')) throw NeedsGeneralDecoding();
    kept += ']';
    set(kSheetsKey, kept);
  }
  if (const auto mapText = TextInPlace::read(*_cache, kSheetsByIdKey)) {
    simdjson::ondemand::parser walker;
    auto members = spansById(walker, *mapText);
    // The map is written only when it held the sheet. The remaining spans point into `mapText`,
    // which lives until they are joined.
    if (members.erase(sheetId) > 0) {
      writeOwner(uuid);
      set(kSheetsByIdKey, joinById(members));
    }
  }
}

void OfflineLaunchCache::removeDecodingAll(const std::string& uuid, std::int64_t sheetId) {
  if (const auto text = _cache->getString(kSheetsKey); text && !text->empty()) {
    Json list = decodeText(*text);
    if (!list.is_array()) throw JsonReadError("the cached sheet list is not a list");
    Json kept = Json::array();
    for (auto& element : list) {
      // A sheet that does not read throws before the write below, so the stored list then stays as
      // it was.
      auto sheet = readSheet(std::move(element));
      if (sheet.id() != sheetId) kept.push_back(sheet.toJson());
    }
    set(kSheetsKey, encode(kept));
  }
  SheetsById sheets = readSheetsByIdMap(uuid);
  if (sheets.erase(sheetId) > 0) writeSheetsByIdMap(uuid, sheets);
}

void OfflineLaunchCache::writeFolders(const std::string& uuid, const std::vector<ReviewSheetFolder>& folders,
                                      PreviousOwner previous) {
  // Marks the owner before the folders are stored, as the sheet saves do, so another account's
  // sheets are gone by then unless `previous` keeps them.
  writeOwner(uuid, previous);
  Json list = Json::array();
  for (const auto& folder : folders) list.push_back(folder.toJson());
  set(kFoldersKey, encode(list));
}

tk::Future<void> OfflineLaunchCache::saveFoldersForUser(std::string uuid, std::vector<ReviewSheetFolder> folders) {
  Turn turn(*_queue);
  if (turn.previous) co_await *turn.previous;
  try {
    writeFolders(uuid, folders, PreviousOwner::dropUnlessAdoptable);
  } catch (const std::exception& e) {
    logFailure("saveFoldersForUser", e);
  }
  co_return;
}

std::optional<std::vector<ReviewSheetFolder>> OfflineLaunchCache::readFolders(const std::string& uuid) const {
  if (!isOwner(uuid)) return std::nullopt;
  const auto text = _cache->getString(kFoldersKey);
  if (!text || text->empty()) return std::nullopt;
  const Json list = decodeText(*text);
  if (!list.is_array()) throw JsonReadError("the cached folder list is not a list");
  std::vector<ReviewSheetFolder> folders;
  folders.reserve(list.size());
  // One folder that does not read fails the whole list. A stored "[]" gives an empty list here,
  // where the sheets would give none.
  for (const auto& element : list) folders.push_back(ReviewSheetFolder::fromJson(element));
  return folders;
}

tk::Future<std::optional<std::vector<ReviewSheetFolder>>> OfflineLaunchCache::loadFoldersForUser(std::string uuid) {
  Turn turn(*_queue);
  if (turn.previous) co_await *turn.previous;
  try {
    co_return readFolders(uuid);
  } catch (const std::exception& e) {
    logFailure("loadFoldersForUser", e);
  }
  co_return std::nullopt;
}

tk::Future<void> OfflineLaunchCache::migrateCacheOwner(std::string oldUuid, std::string newUuid) {
  // Held for the whole move, which is why the plain read and write functions are used below: the
  // queued ones would wait for this turn.
  Turn turn(*_queue);
  if (turn.previous) co_await *turn.previous;
  if (oldUuid == newUuid) co_return;
  try {
    std::optional<std::vector<ReviewSheet>> sheets;
    std::optional<std::vector<ReviewSheetFolder>> folders;
    // Each read has its own handler, so sheets that do not read do not keep the folders from
    // moving.
    try {
      // Gives the listed and the by-id-only sheets merged, so both kinds are among those written
      // under the new uuid.
      sheets = readSheets(oldUuid);
    } catch (const std::exception& e) {
      logFailure("loadSheetsForUser", e);
    }
    try {
      // Both reads have to come before the first write: once the new owner is recorded,
      // readFolders would find that the old uuid owns nothing.
      folders = readFolders(oldUuid);
    } catch (const std::exception& e) {
      logFailure("loadFoldersForUser", e);
    }
    // The old owner's entries are the ones being moved: nothing to drop.
    if (sheets && !sheets->empty()) writeSheets(newUuid, *sheets, PreviousOwner::keep);
    if (folders && !folders->empty()) writeFolders(newUuid, *folders, PreviousOwner::keep);
    writeOwner(newUuid, PreviousOwner::keep);
    tk::Log::debug("OfflineLaunchCache.migrateCacheOwner: {} → {} (sheets={}, folders={})", oldUuid, newUuid,
                   sheets ? sheets->size() : 0, folders ? folders->size() : 0);
  } catch (const std::exception& e) {
    logFailure("migrateCacheOwner", e);
  }
}

// Stored without an owner, as the configuration is not tied to a user, and kept by
// clearAllForLogout.
tk::Future<void> OfflineLaunchCache::saveRemoteConfigJson(nlohmann::json map) {
  Turn turn(*_queue);
  if (turn.previous) co_await *turn.previous;
  try {
    set(kRemoteConfigKey, map.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  } catch (const std::exception& e) {
    logFailure("saveRemoteConfigJson", e);
  }
  co_return;
}

tk::Future<std::optional<nlohmann::json>> OfflineLaunchCache::loadRemoteConfigJson() {
  Turn turn(*_queue);
  if (turn.previous) co_await *turn.previous;
  try {
    const auto text = _cache->getString(kRemoteConfigKey);
    if (!text || text->empty()) co_return std::nullopt;
    // Broken text throws here and is logged below, with none as the result, the same as for a
    // value that is not an object.
    auto map = nlohmann::json::parse(*text);
    if (!map.is_object()) throw JsonReadError("the cached remote configuration is not a map");
    co_return map;
  } catch (const std::exception& e) {
    logFailure("loadRemoteConfigJson", e);
  }
  co_return std::nullopt;
}

}  // namespace quorvel
