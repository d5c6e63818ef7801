/*
 * Reads the remote configuration row into value objects from the top down: RemoteConfig::fromJson
 * hands each nested object to the reader of its own type, and the language code travels along to
 * the readers that hold texts. Each localized object is reduced to one string on the way, so
 * showing another language needs the row read again. Nothing is caught here, so an exception from
 * a nested reader ends the whole read. The built-in configuration is put together without any
 * JSON.
 */
#include "app/lib/domains/shared/models/remote_config.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <limits>

#include "app/lib/domains/shared/contracts/json_read_error.hpp"
#include "app/lib/domains/shared/utils/plain_json.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

namespace {

// The entry for `languageCode` of an object from language codes to texts.
// A required entry must be text; an optional one may also be absent or null.
std::optional<std::string> localizedEntry(const Json& localized, std::string_view key, std::string_view languageCode,
                                          bool required) {
  // Tested before the lookup, so a value of the wrong shape is reported under its own key and not
  // as a missing language. With {"fr": "Salut"}, "fr" gives "Salut", while "en" gives nothing when
  // optional and throws when required.
  if (!localized.is_object()) PlainJson::fail(key, "Map<String, dynamic>", localized);
  const Json& entry = PlainJson::field(localized, languageCode);
  if (entry.is_string()) return entry.get<std::string>();
  // Only null counts as absent: a number or an object as the entry reaches the throw below even
  // when the text is optional.
  if (!required && entry.is_null()) return std::nullopt;
  throw JsonReadError(
      fmt::format("'{}' has no text for '{}': found {}", key, languageCode, PlainJson::typeNameOf(entry)));
}

std::string requiredLocalized(const Json& json, std::string_view key, std::string_view languageCode) {
  // The dereference relies on the final `true`: with it, localizedEntry returns a text or throws.
  // With `false` the result could be empty.
  return *localizedEntry(PlainJson::field(json, key), key, languageCode, true);
}

}  // namespace

bool FileImportLimit::allowsFileSize(std::int64_t bytes) const {
  // A negative limit refuses every file, even an empty one.
  if (_maxSize < 0) return false;
  // Exact in integers: size / 2^20 > maxSize  <=>  size > maxSize * 2^20.
  if (_maxSize > std::numeric_limits<std::int64_t>::max() / kBytesPerMebibyte) return true;
  // A limit of 3 gives 3 * 1048576 = 3145728 bytes; a file of exactly that size passes and one
  // byte more does not. The check above keeps this product from overflowing: a limit of 2^43 or
  // more would give at least 2^63, which no 64-bit size reaches.
  return bytes <= _maxSize * kBytesPerMebibyte;
}

FileImportLimit FileImportLimit::fromJson(const Json& json) {
  return {PlainJson::integer(json, "max_count"), PlainJson::integer(json, "max_size")};
}

FileImportLimits FileImportLimits::fromJson(const Json& json) {
  auto fromScan = FileImportLimit::fromJson(PlainJson::object(json, "from_scan"));
  auto fromDoc = FileImportLimit::fromJson(PlainJson::object(json, "from_doc"));
  auto fromImg = FileImportLimit::fromJson(PlainJson::object(json, "from_img"));
  return {fromScan, fromDoc, fromImg};
}

MaintenanceConfigItem MaintenanceConfigItem::fromJson(const Json& json, std::string_view languageCode) {
  const bool isEnabled = PlainJson::boolean(json, "is_enabled");
  // The title is checked but not kept, as the item holds only the flag and the description. A
  // title of the wrong shape still fails the read, while a null one is skipped.
  if (const Json& title = PlainJson::field(json, "title"); !title.is_null()) {
    localizedEntry(title, "title", languageCode, false);
  }
  std::optional<std::string> desc;
  // The null test must come first, because localizedEntry accepts nothing but an object. A null
  // description and one without this language both leave `desc` empty.
  if (const Json& value = PlainJson::field(json, "desc"); !value.is_null()) {
    desc = localizedEntry(value, "desc", languageCode, false);
  }
  return {isEnabled, std::move(desc)};
}

MaintenanceConfig MaintenanceConfig::fromJson(const Json& json, std::string_view languageCode) {
  auto home = MaintenanceConfigItem::fromJson(PlainJson::object(json, "home_alert"), languageCode);
  auto creation = MaintenanceConfigItem::fromJson(PlainJson::object(json, "sheet_creation_alert"), languageCode);
  auto full = MaintenanceConfigItem::fromJson(PlainJson::object(json, "full_maintenance"), languageCode);
  return {std::move(home), std::move(creation), std::move(full)};
}

FeatureFlipping FeatureFlipping::fromJson(const Json& json) {
  Fields fields;
  fields.isAuthEnabled = PlainJson::boolean(json, "is_auth_enabled");
  fields.isAppleAuthEnabled = PlainJson::boolean(json, "is_apple_auth_enabled");
  fields.isGoogleAuthEnabled = PlainJson::boolean(json, "is_google_auth_enabled");
  // The results of these two reads are dropped, so the flags do not reach the returned object.
  PlainJson::boolean(json, "is_sheet_title_edit_enabled");
  PlainJson::boolean(json, "is_sheet_content_edit_enabled");
  fields.createSheetFromScratch = PlainJson::boolean(json, "create_sheet_from_scratch");
  fields.createSheetByScan = PlainJson::boolean(json, "create_sheet_by_scan");
  fields.createSheetByIa = PlainJson::boolean(json, "create_sheet_by_ia");
  fields.createSheetByDoc = PlainJson::boolean(json, "create_sheet_by_doc");
  fields.isProfileImproveAppSheetEnabled =
      PlainJson::optionalBoolean(json, "is_profile_improve_app_sheet_enabled").value_or(true);
  // Read for its type only: the community tab is switched off.
  if (const Json& countries = PlainJson::field(json, "community_disabled_countries"); !countries.is_null()) {
    // Only the outer shape is looked at; the elements are not examined, and null passes.
    if (!countries.is_array()) PlainJson::fail("community_disabled_countries", "List<dynamic>?", countries);
  }
  return FeatureFlipping(fields);
}

NewsItem NewsItem::fromJson(const Json& json, std::string_view languageCode) {
  tk::Log::debug("((json {}", json.dump());
  // The item is itself the object from language codes to texts, so "news" serves only to name it
  // in an error.
  auto text = localizedEntry(json, "news", languageCode, true);
  tk::Log::debug("((json {}", *text);
  return NewsItem(std::move(*text));
}

BigNewsItem BigNewsItem::fromJson(const Json& json, std::string_view languageCode) {
  // List elements arrive here unchecked from AppNewsV2::fromJson, so the shape is tested before
  // any key is looked up.
  if (!json.is_object()) PlainJson::fail("big_news", "Map<String, dynamic>", json);
  auto title = requiredLocalized(json, "title", languageCode);
  auto desc = requiredLocalized(json, "desc", languageCode);
  auto video = PlainJson::string(json, "video");
  return {std::move(title), std::move(desc), std::move(video)};
}

AppNewsV2 AppNewsV2::fromJson(const Json& json, std::string_view languageCode) {
  Fields fields;
  fields.showBigNews = PlainJson::boolean(json, "show_big_news");
  fields.appVersion = PlainJson::string(json, "app_version");
  fields.title = requiredLocalized(json, "title", languageCode);
  fields.subtitle = requiredLocalized(json, "subtitle", languageCode);
  fields.desc = requiredLocalized(json, "desc", languageCode);
  // Items keep the order of the row. A bad one is not skipped: its exception leaves the loop and
  // ends the read of the configuration.
  for (const Json& item : PlainJson::list(json, "big_news")) {
    fields.bigNews.push_back(BigNewsItem::fromJson(item, languageCode));
  }
  for (const Json& item : PlainJson::list(json, "news")) {
    fields.news.push_back(NewsItem::fromJson(item, languageCode));
  }
  // The entry for the language may be missing, but `btn_text` itself must be an object: there is
  // no null test before the call, unlike for the maintenance description.
  fields.btnText = localizedEntry(PlainJson::field(json, "btn_text"), "btn_text", languageCode, false);
  return AppNewsV2(std::move(fields));
}

RemoteConfig RemoteConfig::builtIn() {
  // One switched-off item without description is copied into all three alerts. The import limits
  // below are pairs of file count and size in mebibytes, for scans, documents and images in that
  // order, so documents get 3 files of up to 50 * 1048576 = 52428800 bytes.
  const MaintenanceConfigItem off(false, std::nullopt);
  return RemoteConfig(Fields{
      .id = 1,
      .forcedVersion = "1.0.0",
      .flashQuizItemsNumber = 8,
      .maintenanceConfig = MaintenanceConfig(off, off, off),
      .abTests = {},
      .appNewsV2 = std::nullopt,
      .fileImportLimits = FileImportLimits({15, 999}, {3, 50}, {15, 999}),
      .featureFlipping = FeatureFlipping({}),
  });
}

RemoteConfig RemoteConfig::fromJson(const Json& json, std::string_view languageCode) {
  auto id = PlainJson::integer(json, "id");
  auto forcedVersion = PlainJson::string(json, "forced_version");
  auto flashQuizItemsNumber = PlainJson::integer(json, "flash_quiz_items_number");
  auto maintenance = MaintenanceConfig::fromJson(PlainJson::object(json, "maintenance_config"), languageCode);
  std::vector<std::string> abTests;
  for (const Json& name : PlainJson::list(json, "ab_tests")) {
    // A name that is not text is an error for the whole list and is not left out silently.
    if (!name.is_string()) PlainJson::fail("ab_tests", "String", name);
    abTests.push_back(name.get<std::string>());
  }
  std::optional<AppNewsV2> news;
  // Without news the field stays empty, but once the object is there its content is read as
  // strictly as the rest.
  if (const Json* value = PlainJson::optionalObject(json, "app_news_v2")) {
    news = AppNewsV2::fromJson(*value, languageCode);
  }
  auto limits = FileImportLimits::fromJson(PlainJson::object(json, "file_import_limits"));
  PlainJson::boolean(json, "is_pop_up_att_enabled");
  auto features = FeatureFlipping::fromJson(PlainJson::object(json, "feature_flipping"));
  // Designated initializers must follow the order in which Fields declares its members, so a new
  // member needs the same place in both.
  return RemoteConfig(Fields{
      .id = id,
      .forcedVersion = std::move(forcedVersion),
      .flashQuizItemsNumber = flashQuizItemsNumber,
      .maintenanceConfig = std::move(maintenance),
      .abTests = std::move(abTests),
      .appNewsV2 = std::move(news),
      .fileImportLimits = limits,
      .featureFlipping = features,
  });
}

}  // namespace quorvel
