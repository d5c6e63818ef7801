/*
 * Builds the fixed description of the application's tables and answers lookups on it. Small
 * helpers produce columns, access rules and relations, and appTables assembles them into table
 * definitions. Schema::app builds the whole set once, on first use, and hands out the same
 * constant object afterwards. Callers go from there to a table by name and then to a column by
 * name, with a null pointer for an unknown name. Two free functions at the end give a column type
 * its Postgres name and quote identifiers for SQL.
 */
#include "devbackend/schema.hpp"

namespace devbackend {

namespace {

using Json = nlohmann::json;
using T = ColumnType;

// Optional column: not marked as required and without a default, so a row can leave it unset.
Column col(std::string name, ColumnType type) { return Column{std::move(name), type, false, {}, false}; }

// Marks the column as required and gives no default to fall back on, so the value has to come from
// whoever writes the row.
Column required(std::string name, ColumnType type) { return Column{std::move(name), type, true, {}, false}; }

// Also marked as required, but with a literal to fall back on. Taking the literal as Json lets one
// helper serve text, numbers, booleans, arrays and objects; it should fit the column type, as 3
// does for an integer.
Column withDefault(std::string name, ColumnType type, Json value) {
  return Column{std::move(name), type, true, {ColumnDefault::Kind::value, std::move(value)}, false};
}

// Wraps the result of another helper and changes only the readOnly flag, so type and default
// survive. For is_admin it is applied around withDefault, which keeps the false default on a
// read-only column.
Column serverOwned(Column column) {
  column.readOnly = true;
  return column;
}

// Integer key with the fixed name id. It has no default entry because the identity type itself
// stands for a generated number; columns that point at it are declared as plain integer.
Column identity() { return Column{"id", T::identity, true, {}, false}; }

// Key for tables identified by a uuid instead of a number. The default is a kind, not a literal,
// so the nullptr only fills the unused value slot.
Column uuidKey() { return Column{"id", T::uuid, true, {ColumnDefault::Kind::uuid, nullptr}, false}; }

// The default has to be the now kind: the schema is built once per process, so a literal time
// would be frozen at the moment of the first Schema::app call.
Column createdAt() { return Column{"created_at", T::timestamp, true, {ColumnDefault::Kind::now, nullptr}, false}; }

// Differs from createdAt in its name only. The definition holds just the starting value and says
// nothing about refreshing it on later changes.
Column updatedAt() { return Column{"updated_at", T::timestamp, true, {ColumnDefault::Kind::now, nullptr}, false}; }

// The named column must exist in the same table and hold the owner's user uuid; the tables below
// declare it as a required uuid. Pass false for writable where users own rows that other code
// maintains.
Access owned(std::string column, bool writable = true) {
  return Access{Access::Kind::owned, std::move(column), writable, {}};
}

// Shared data with no owner column, declared not writable. Rows of such tables have to be filled
// by something other than ordinary client writes.
Access reference() { return Access{Access::Kind::reference, {}, false, {}}; }

// The local column holds the key of a single row elsewhere. With folder_id 7, toOne on
// review_sheet_folders leads to the folder whose id is 7. Pass foreign when the target is matched
// on something other than id, as created_by does with uuid.
Relation toOne(std::string table, std::string local, std::string foreign = "id") {
  return Relation{std::move(table), std::move(local), std::move(foreign), false};
}

// The reverse direction: this table's id is matched against a column of the other table, and the
// final true marks a list result. Folder 7 thus leads to the review_sheets rows whose folder_id is
// 7.
Relation toMany(std::string table, std::string foreignColumn) {
  return Relation{std::move(table), "id", std::move(foreignColumn), true};
}

// The definitions are positional: name, columns, primary key, access, relations, then sets of
// columns that are unique together. Keep that order when editing. Relations refer to tables by
// name, so one may point at a table that is added further down, but a misspelt name is not caught
// at compile time.
std::vector<TableDef> appTables() {
  std::vector<TableDef> tables;

  // Owned by the user in created_by. Since deleted_at is optional, a folder can be marked as
  // deleted while its row, and the sheets pointing to it, remain.
  tables.push_back(TableDef{
      "review_sheet_folders",
      {identity(), createdAt(), updatedAt(), required("name", T::text), withDefault("color", T::text, "mimosa"),
       withDefault("icon_name", T::text, "folder"), required("created_by", T::uuid), col("deleted_at", T::timestamp)},
      "id",
      owned("created_by"),
      {toMany("review_sheets", "folder_id")},
      {}});

  // Held in a local variable because its access rule needs one more setting before it joins the
  // list. The relation to user_profiles matches created_by with uuid, not id, since created_by
  // stores the user's uuid. The two columns wrapped in serverOwned are read-only, while the other
  // columns keep the flag unset.
  TableDef sheets{
      "review_sheets",
      {identity(),
       createdAt(),
       updatedAt(),
       col("folder_id", T::integer),
       withDefault("source", T::integer, 3),
       col("category", T::text),
       withDefault("name", T::text, ""),
       withDefault("status", T::json, Json{{"content", 1}, {"metadata", 1}, {"training", 1}, {"memo_cards", 1}}),
       withDefault("status_generation_times", T::json, Json::object()),
       withDefault("metadata", T::json, Json{{"content_type", "markdown"}}),
       col("podcast_path", T::text),
       col("voice_recorder_path", T::text),
       col("coach_conversation_id", T::text),
       col("creation_config", T::json),
       withDefault("memo_cards", T::json, Json::array()),
       withDefault("quizzes", T::json, Json::array()),
       col("content", T::text),
       col("category_order", T::integer),
       col("last_opened_at", T::timestamp),
       col("school_study_level", T::text),
       col("school_class", T::text),
       withDefault("img_source_path", T::json, Json::array()),
       withDefault("file_source_path", T::json, Json::array()),
       withDefault("user_image_paths", T::json, Json::array()),
       col("topic_id", T::integer),
       withDefault("is_public", T::boolean, false),
       serverOwned(col("community_saves_count", T::integer)),
       required("created_by", T::uuid),
       col("deleted_at", T::timestamp),
       col("target_lang", T::text),
       col("chapter_ia_source", T::text),
       serverOwned(col("creator_profile_id", T::integer))},
      "id",
      owned("created_by"),
      {toOne("review_sheet_folders", "folder_id"), toOne("user_profiles", "created_by", "uuid"),
       toOne("creator_profiles", "creator_profile_id"), toMany("podcasts", "sheet_id")},
      {}};
  // The owned helper has no argument for this field, so it is set afterwards, and it must happen
  // before the move on the next statement. This is the only table here that names a public flag;
  // is_public defaults to false, so a new sheet starts out private.
  sheets.access.publicFlagColumn = "is_public";
  tables.push_back(std::move(sheets));

  // Two identifiers live side by side: id numbers the profile row, while uuid names the user and
  // decides ownership. The unique set on uuid limits a user to one profile, which also lets
  // review_sheets reach a single profile through it. Replacing uuid in a row therefore changes its
  // owner.
  tables.push_back(TableDef{"user_profiles",
                            {identity(),
                             createdAt(),
                             updatedAt(),
                             required("first_name", T::text),
                             col("email", T::text),
                             col("lang", T::text),
                             required("gender", T::integer),
                             col("country", T::text),
                             col("school_region", T::text),
                             col("school_study_level", T::text),
                             col("school_cursus", T::text),
                             col("school_class", T::text),
                             col("study_field_topic_id", T::integer),
                             withDefault("following_learning_days", T::integer, 0),
                             withDefault("learning_time_goal", T::integer, 0),
                             withDefault("advices", T::json, Json::array()),
                             withDefault("coach_ref", T::integer, 1),
                             col("last_opened_at", T::timestamp),
                             col("notifs_config", T::json),
                             required("uuid", T::uuid),
                             serverOwned(withDefault("is_admin", T::boolean, false)),
                             withDefault("creation_origin", T::integer, 0),
                             col("learning_days", T::json),
                             col("time_spent_by_day", T::json),
                             withDefault("share_sheets_with_community", T::boolean, false),
                             withDefault("sheets_demo_completed", T::boolean, false),
                             withDefault("account_role", T::text, "student"),
                             col("fcm_token", T::text),
                             col("advertising_ids", T::json)},
                            "id",
                            owned("uuid"),
                            {},
                            {{"uuid"}}});

  // Has no owner column of its own. The access rule names sheet_id instead, so rights depend on
  // the parent sheet, and the false makes the table not writable. That is why sheet_id is
  // required: a podcast without a sheet would have nothing to derive its access from.
  tables.push_back(TableDef{"podcasts",
                            {identity(), createdAt(), updatedAt(), required("sheet_id", T::integer),
                             withDefault("creation_status", T::integer, 1), col("audio_path", T::text),
                             col("duration_seconds", T::integer), col("fail_code", T::text)},
                            "id",
                            Access{Access::Kind::sheetChild, "sheet_id", false, {}},
                            {toOne("review_sheets", "sheet_id")},
                            {}});

  // The unique set on os allows one configuration row per value. The maintenance, import limit and
  // feature columns are required without a default, so a seeded row has to supply all three.
  tables.push_back(TableDef{"remote_configs",
                            {identity(), createdAt(), updatedAt(), required("os", T::text),
                             withDefault("forced_version", T::text, "1.0.0"),
                             withDefault("flash_quiz_items_number", T::integer, 8),
                             required("maintenance_config", T::json), withDefault("ab_tests", T::json, Json::array()),
                             col("app_news_v2", T::json), required("file_import_limits", T::json),
                             withDefault("is_pop_up_att_enabled", T::boolean, false),
                             required("feature_flipping", T::json)},
                            "id",
                            reference(),
                            {},
                            {{"os"}}});

  // Builds the column list shared by the two feedback tables, so a column added here appears in
  // both. Each call returns a fresh vector that the table definition then owns.
  const auto feedbackColumns = [](bool quiz) {
    std::vector<Column> columns{identity(), createdAt(), required("satisfaction", T::text),
                                col("review_sheet_id", T::integer)};
    // The quiz columns go in before the shared tail, which fixes the column order. With false the
    // list has 4 + 10 = 14 columns, with true 4 + 2 + 10 = 16.
    if (quiz) {
      columns.push_back(col("review_sheet_quiz_id", T::text));
      columns.push_back(col("quiz_type", T::integer));
    }
    // Elements of a braced list are const, so the loop variable is a copy; that copy can then be
    // moved into the vector. Taking a const reference instead would turn the move into another
    // copy.
    for (auto c : {required("created_by", T::uuid), withDefault("selected_tags", T::json, Json::array()),
                   col("free_text", T::text), col("email", T::text), col("school_study_level", T::text),
                   col("school_cursus", T::text), col("school_class", T::text), col("lang", T::text),
                   col("sheet_source", T::integer), col("sheet_name", T::text)}) {
      columns.push_back(std::move(c));
    }
    return columns;
  };
  // The sheet is recorded as a plain review_sheet_id with an empty relation list, so the schema
  // offers no path from a feedback row to its sheet. The same holds for the quiz table.
  tables.push_back(TableDef{"sheets_feedbacks", feedbackColumns(false), "id", owned("created_by"), {}, {}});
  tables.push_back(TableDef{"quiz_feedbacks", feedbackColumns(true), "id", owned("created_by"), {}, {}});

  // Unlike the owner columns of owned tables, user_uuid is optional here, so a session can be
  // stored before it belongs to a user. Access uses its own linkById kind for that reason, with
  // user_uuid as the column that receives the link, and the table stays writable.
  tables.push_back(TableDef{"webtoapp_sessions",
                            {uuidKey(), createdAt(), col("email", T::text), col("username", T::text),
                             col("school_study_level", T::text), col("school_cursus", T::text),
                             col("school_class", T::text), col("coach", T::text),
                             col("learning_time_goal", T::integer), col("description_quote", T::text),
                             withDefault("is_dev", T::boolean, false), col("step", T::text),
                             withDefault("study_methods", T::json, Json::array()),
                             withDefault("quorvel_goals", T::json, Json::array()), col("gender", T::integer),
                             col("linked_at", T::timestamp), col("user_uuid", T::uuid)},
                            "id",
                            Access{Access::Kind::linkById, "user_uuid", true, {}},
                            {},
                            {}});

  // The owned helper's writable default applies, so users can write here themselves. Only content
  // and created_by have to be supplied; the contact columns may stay unset.
  tables.push_back(TableDef{"feedbacks",
                            {identity(), createdAt(), required("content", T::text), required("created_by", T::uuid),
                             col("email", T::text), col("firstname", T::text)},
                            "id",
                            owned("created_by"),
                            {},
                            {}});
  // Same ownership as feedbacks, with app_version as an optional extra, so a report without a
  // known version is still valid.
  tables.push_back(TableDef{"bug_reports",
                            {identity(), createdAt(), required("content", T::text), col("email", T::text),
                             required("created_by", T::uuid), col("app_version", T::text)},
                            "id",
                            owned("created_by"),
                            {},
                            {}});
  // The total is stored in votes_count and not derived by the schema from features_votes_voters.
  // Code that records or removes a voter has to adjust both in the same transaction, or they drift
  // apart.
  tables.push_back(TableDef{"features_votes",
                            {identity(), createdAt(), required("title", T::json), col("description", T::json),
                             withDefault("votes_count", T::integer, 0), withDefault("is_voted", T::boolean, false)},
                            "id",
                            reference(),
                            {},
                            {}});
  // Who voted for what, so each user counts once; written by adjust_feature_votes_count only.
  tables.push_back(TableDef{"features_votes_voters",
                            {identity(), createdAt(), required("feature_id", T::integer), required("user_id", T::uuid)},
                            "id",
                            owned("user_id", false),
                            {},
                            {{"feature_id", "user_id"}}});

  // The key is spelled out because uuidKey would give it the uuid type. As text with a uuid
  // default it can also hold hand-chosen identifiers, and it matches the text type of creature_id
  // in user_focus_creatures.
  tables.push_back(TableDef{"focus_creatures",
                            {Column{"id", T::text, true, {ColumnDefault::Kind::uuid, nullptr}, false}, createdAt(),
                             required("name", T::json), withDefault("rarity", T::text, "common"),
                             col("image_url", T::text), withDefault("is_active", T::boolean, true),
                             col("sort_order", T::integer)},
                            "id",
                            reference(),
                            {},
                            {}});
  // One row per user and creature, with repeats kept in count. A user holding the same creature
  // three times has a single row with count 3, because a second row for the pair would break the
  // unique set. Users own these rows but the false keeps them from writing the counts.
  tables.push_back(TableDef{"user_focus_creatures",
                            {identity(), createdAt(), updatedAt(), required("user_id", T::uuid),
                             required("creature_id", T::text), withDefault("count", T::integer, 0)},
                            "id",
                            owned("user_id", false),
                            {toOne("focus_creatures", "creature_id")},
                            {{"user_id", "creature_id"}}});

  // The unique slug gives each topic a second stable key next to its number. Other tables refer to
  // topics by the numeric topic_id, without a declared relation.
  tables.push_back(TableDef{"review_sheet_topics",
                            {identity(), createdAt(), required("slug", T::text), col("title", T::json),
                             col("icon", T::text), col("order_index", T::integer),
                             withDefault("is_active", T::boolean, true)},
                            "id",
                            reference(),
                            {},
                            {{"slug"}}});
  // Only the generated columns are required, so readers must cope with a level that has no title
  // or no order_index.
  tables.push_back(TableDef{"academic_levels",
                            {identity(), createdAt(), col("short_title", T::json), col("title", T::json),
                             col("order_index", T::integer)},
                            "id",
                            reference(),
                            {},
                            {}});
  // Although user_uuid can tie a profile to a user, access is by reference, so that user gains no
  // write rights from it. The pack, sheet and save counts are stored values that the schema does
  // not compute; whatever changes the underlying rows must keep them in step. A level can be
  // followed through its relation, whereas topic_id is a bare number.
  tables.push_back(TableDef{"creator_profiles",
                            {identity(),
                             createdAt(),
                             col("slug", T::text),
                             withDefault("display_name", T::text, ""),
                             col("avatar_url", T::text),
                             withDefault("is_verified", T::boolean, false),
                             col("headline", T::text),
                             col("bio", T::text),
                             withDefault("tags", T::json, Json::array()),
                             withDefault("badges", T::json, Json::array()),
                             withDefault("socials", T::json, Json::array()),
                             withDefault("packs_count", T::integer, 0),
                             withDefault("sheets_count", T::integer, 0),
                             col("user_uuid", T::uuid),
                             col("cover_image_url", T::text),
                             col("school_name", T::text),
                             col("topic_id", T::integer),
                             col("level_id", T::integer),
                             withDefault("saves_count", T::integer, 0),
                             withDefault("is_active", T::boolean, true)},
                            "id",
                            reference(),
                            {toMany("creator_packs", "creator_id"), toOne("academic_levels", "level_id")},
                            {}});
  // A new pack starts as draft unless a status is given. Both sections and items point straight at
  // the pack through pack_id, so the items can be listed without going through the sections.
  tables.push_back(TableDef{"creator_packs",
                            {identity(), createdAt(), col("slug", T::text), required("title", T::text),
                             col("short_title", T::text), col("description", T::text), col("creator_id", T::integer),
                             col("topic_id", T::integer), col("level_id", T::integer),
                             col("level_label_override", T::text), withDefault("sheets_count", T::integer, 0),
                             withDefault("saves_count", T::integer, 0), col("cover_color", T::text),
                             col("cover_image_url", T::text), withDefault("status", T::text, "draft"),
                             withDefault("visibility_countries", T::json, Json::array()),
                             col("recommendation_order", T::integer)},
                            "id",
                            reference(),
                            {toOne("creator_profiles", "creator_id"), toOne("academic_levels", "level_id"),
                             toMany("creator_pack_sections", "pack_id"), toMany("creator_pack_items", "pack_id")},
                            {}});
  // Items are matched by section_id here and by pack_id from creator_packs. Code that moves a
  // section to another pack has to update its items too, as each item carries its own pack_id.
  tables.push_back(TableDef{"creator_pack_sections",
                            {identity(), createdAt(), required("pack_id", T::integer), withDefault("title", T::text, ""),
                             col("subtitle", T::text), col("order_index", T::integer)},
                            "id",
                            reference(),
                            {toOne("creator_packs", "pack_id"), toMany("creator_pack_items", "section_id")},
                            {}});
  // A pack is mandatory but a section is not, so an item may sit directly in its pack. Such an
  // item shows up in the pack's items and in no section's list, which means walking the sections
  // alone can miss it.
  tables.push_back(TableDef{"creator_pack_items",
                            {identity(), createdAt(), required("pack_id", T::integer), col("section_id", T::integer),
                             col("review_sheet_id", T::integer), col("order_index", T::integer)},
                            "id",
                            reference(),
                            {toOne("review_sheets", "review_sheet_id"), toOne("creator_packs", "pack_id"),
                             toOne("creator_pack_sections", "section_id")},
                            {}});
  // No unique set is declared, so the schema itself lets a user have several rows for one pack,
  // for example with different target folders. The folder is a bare number without a relation.
  tables.push_back(TableDef{"creator_pack_saves",
                            {identity(), createdAt(), required("created_by", T::uuid), col("pack_id", T::integer),
                             col("target_folder_id", T::integer)},
                            "id",
                            owned("created_by"),
                            {toOne("creator_packs", "pack_id")},
                            {}});

  // A separate family from creator_packs: its children are review_sheet_pack_subjects, which also
  // use a column called pack_id. The same column name therefore points at different tables
  // depending on where it appears.
  tables.push_back(TableDef{"review_sheet_packs",
                            {identity(), createdAt(), required("btn_text", T::text), required("description", T::text),
                             withDefault("is_active", T::boolean, true), required("name", T::text),
                             required("title", T::text), col("school_study_level", T::text),
                             col("school_class", T::text), col("school_cursus", T::text),
                             withDefault("import_sections", T::json, Json::array())},
                            "id",
                            reference(),
                            {toMany("review_sheet_pack_subjects", "pack_id")},
                            {}});
  // The subject has its own is_active flag next to the pack's, so switching off a pack leaves the
  // flags of its subjects unchanged. Code that needs both to be active has to test both.
  tables.push_back(TableDef{"review_sheet_pack_subjects",
                            {identity(), createdAt(), required("pack_id", T::integer),
                             withDefault("is_active", T::boolean, true), withDefault("is_soon_active", T::boolean, false),
                             withDefault("is_auto_selected", T::boolean, false), withDefault("type", T::integer, 1),
                             required("name", T::text), required("color", T::text), required("icon_name", T::text),
                             withDefault("sheet_count", T::integer, 0), col("school_study_level", T::text),
                             col("school_cursus", T::text), col("school_class", T::text)},
                            "id",
                            reference(),
                            {toOne("review_sheet_packs", "pack_id")},
                            {}});

  // What the hosted API would hand to its generation service; nothing generates here.
  tables.push_back(TableDef{"generation_requests",
                            {identity(), createdAt(), required("created_by", T::uuid), required("kind", T::text),
                             col("sheet_id", T::integer), col("quiz_id", T::text), col("payload", T::json),
                             withDefault("status", T::text, "pending")},
                            "id",
                            owned("created_by", false),
                            {},
                            {}});
  return tables;
}

}  // namespace

// Linear search with an exact, case-sensitive match. The pointer refers into this definition's own
// vector, so it stays valid only while the TableDef lives and its columns are not changed. Test
// for null before use when the name comes from a request.
const Column* TableDef::column(std::string_view name) const {
  for (const auto& c : columns) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

// Dereferences the lookup without a test, so primaryKey must name one of the columns. The tables
// above keep this rule: each has a column called id and names it as its key.
const Column& TableDef::primaryColumn() const { return *column(primaryKey); }

// A function-local static is initialised on the first call, and the language makes that
// initialisation safe when several threads arrive together. Pointers to tables and columns taken
// from this object can be kept while the process runs, since the schema is const and never
// rebuilt.
const Schema& Schema::app() {
  static const Schema schema{appTables()};
  return schema;
}

// Same contract as the column lookup: exact match, null for an unknown table, and a pointer into
// the schema's own storage. The first match wins, so table names must be distinct.
const TableDef* Schema::table(std::string_view name) const {
  for (const auto& t : _tables) {
    if (t.name == name) return &t;
  }
  return nullptr;
}

// Identity and integer share one name, because a generated key and the columns pointing at it hold
// the same kind of number. The switch has no default branch, which lets compilers warn when a new
// ColumnType is not handled. The views returned refer to string literals and never expire.
std::string_view postgresTypeName(ColumnType type) {
  switch (type) {
    case ColumnType::identity:
    case ColumnType::integer:
      return "int8";
    case ColumnType::real:
      return "float8";
    case ColumnType::text:
      return "text";
    case ColumnType::boolean:
      return "bool";
    case ColumnType::json:
      return "jsonb";
    case ColumnType::uuid:
      return "uuid";
    case ColumnType::timestamp:
      return "timestamptz";
    case ColumnType::date:
      return "date";
  }
  // Reached only for a value that matches no case, for example one cast from an arbitrary number;
  // it keeps the function from ending without a return.
  return "text";
}

// Wraps the name in double quotes and doubles any quote inside it, so a"b becomes "a""b" and
// cannot end the identifier early. Quoting also lets names that are SQL keywords work as columns.
// It is meant for table and column names; values need parameters or string quoting instead.
std::string quoteIdentifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += "\"\"";
    else out.push_back(c);
  }
  out += '"';
  return out;
}

}  // namespace devbackend
