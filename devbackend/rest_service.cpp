/*
 * Answers REST requests on the tables of the schema. handle() finds the table, parses the query
 * and either calls select() or runs one write operation inside a transaction. Reads and writes
 * both pick their rows through selectRows(), with the access policy's predicate joined to the
 * request's filters, and shape() turns a row into the requested columns and embedded relations.
 * Bodies pass checkedValues() before they reach the store, and writeAnswer() builds the reply to a
 * write. Change events gather in the store during a write and are published after the commit, or
 * discarded if the operation fails.
 */
#include "devbackend/rest_service.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "devbackend/filter_compiler.hpp"
#include "devbackend/value_codec.hpp"

namespace devbackend {

namespace {

// Each embed level runs a query per parent row, so the limit bounds the work that one nested
// select can cause.
constexpr int kMaxEmbedDepth = 4;

// Used when the client asked for a bare object: zero rows are refused just like two or more.
ApiError notSingle(std::size_t count) {
  return ApiError{406, "PGRST116", "JSON object requested, multiple (or no) rows returned",
                  fmt::format("The result contains {} rows", count), std::nullopt};
}

ApiError invalidBody() { return ApiError::badRequest("PGRST102", "Empty or invalid json"); }

std::string contentRange(std::int64_t offset, std::size_t count, std::optional<std::int64_t> total) {
  const std::string totalText = total ? std::to_string(*total) : std::string{"*"};
  if (count == 0) return "*/" + totalText;
  return fmt::format("{}-{}/{}", offset, offset + static_cast<std::int64_t>(count) - 1, totalText);
}

// Returns the first relation to the named table. A hint narrows the choice by column name on
// either side, which is needed when two relations lead to the same table. The pointer refers into
// `table.relations`.
const Relation* findRelation(const TableDef& table, const SelectItem& item) {
  for (const auto& relation : table.relations) {
    if (relation.table != item.name) continue;
    if (!item.hint.empty() && relation.localColumn != item.hint && relation.foreignColumn != item.hint) continue;
    return &relation;
  }
  return nullptr;
}

}  // namespace

// `publish` may be empty: handle() tests it before the call, and the events are then dropped.
RestService::RestService(TableStore& store, AccessPolicy& policy, ChangePublisher publish)
    : _store(store), _policy(policy), _publish(std::move(publish)) {}

RestService::Prefer RestService::parsePrefer(const HttpRequest& request) {
  Prefer prefer;
  // Goes through the headers itself because Prefer may be sent more than once; a later value
  // replaces an earlier one.
  for (const auto& [name, value] : request.headers) {
    if (!equalsIgnoreCase(name, "prefer")) continue;
    std::string_view rest = value;
    while (!rest.empty()) {
      const auto comma = rest.find(',');
      auto part = rest.substr(0, comma);
      rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
      while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
      while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
      // Preferences not listed here are ignored. The three count modes are treated alike, so
      // "planned" and "estimated" also get an exact count.
      if (part.starts_with("return=")) prefer.returnMode = std::string{part.substr(7)};
      else if (part.starts_with("resolution=")) prefer.resolution = std::string{part.substr(11)};
      else if (part == "count=exact" || part == "count=planned" || part == "count=estimated") prefer.countExact = true;
    }
  }
  return prefer;
}

// A substring search, so the type is also found among several accepted types or with parameters
// after it.
bool RestService::wantsObject(const HttpRequest& request) {
  const auto accept = request.header("accept");
  return accept && accept->find("application/vnd.pgrst.object+json") != std::string_view::npos;
}

HttpResponse RestService::handle(const HttpRequest& request, const AuthContext& auth, std::string_view tableName) {
  const TableDef* table = _store.schema().table(tableName);
  if (table == nullptr) {
    return ApiError{404, "PGRST205",
                    fmt::format("Could not find the table 'public.{}' in the schema cache", tableName.substr(0, 100)),
                    std::nullopt, std::nullopt}
        .toResponse();
  }
  // Parsed before the method is looked at, so a malformed query is reported for every method.
  auto query = RestQuery::parse(request.query);
  if (!query) return query.error().toResponse();

  if (request.method == "GET" || request.method == "HEAD") {
    return select(request, auth, *table, *query, request.method == "HEAD");
  }
  using Operation = tl::expected<HttpResponse, ApiError> (RestService::*)(const HttpRequest&, const AuthContext&,
                                                                           const TableDef&, const RestQuery&);
  // The three write operations share one signature, which lets the transaction and event handling
  // below be written once.
  Operation operation = nullptr;
  if (request.method == "POST") operation = &RestService::insert;
  else if (request.method == "PATCH") operation = &RestService::update;
  else if (request.method == "DELETE") operation = &RestService::remove;
  else return ApiError{405, "PGRST117", "Unsupported HTTP method", std::nullopt, std::nullopt}.toResponse();

  // PATCH on user_profiles passes even when writing is refused, because update() may first move a
  // profile to the caller. It repeats this check itself before any ordinary update.
  if (auto refusal = AccessPolicy::writeRefusal(*table, auth);
      refusal && !(table->name == "user_profiles" && request.method == "PATCH")) {
    return refusal->toResponse();
  }
  // Covers the whole operation, so a batch is committed together or, when one row fails, not at
  // all.
  Database::Transaction transaction{_store.db()};
  auto result = (this->*operation)(request, auth, *table, *query);
  if (!result) {
    // The events describe changes that were not committed. Left in the store, they would go out
    // with the next successful write.
    _store.discardEvents();
    return result.error().toResponse();
  }
  // The commit comes before publishing so that a subscriber who reacts to an event by reading
  // finds the new state.
  transaction.commit();
  auto events = _store.takeEvents();
  if (!events.empty() && _publish) _publish(std::move(events));
  return std::move(*result);
}

// `where` goes into the SQL as text, so it must consist of quoted identifiers and placeholders,
// with the values in `params` in the same order. `params` is taken by value because paging appends
// to it, while select() reuses its own list for the count. With a null `paging`, as for embeds and
// writes, order, limit and offset do not apply.
tl::expected<RestService::Selected, ApiError> RestService::selectRows(const TableDef& table, const std::string& where,
                                                                      std::vector<SqlValue> params,
                                                                      const RestQuery* paging) {
  std::string sql = fmt::format("SELECT {} FROM {} WHERE {}", TableStore::selectList(table),
                                quoteIdentifier(table.name), where);
  std::string order;
  if (paging != nullptr) {
    for (const auto& term : paging->order) {
      if (!table.hasColumn(term.column)) return tl::unexpected(ApiError::unknownColumn(table.name, term.column));
      // Without an explicit choice this follows PostgreSQL: nulls come last in ascending order and
      // first in descending order.
      const bool nullsFirst = term.nullsFirst.value_or(term.descending);
      order += fmt::format("{} {} NULLS {}, ", quoteIdentifier(term.column), term.descending ? "DESC" : "ASC",
                           nullsFirst ? "FIRST" : "LAST");
    }
  }
  // The rowid breaks ties, so rows with equal sort keys keep a fixed order and consecutive pages
  // of unchanged data neither repeat nor skip one.
  sql += " ORDER BY " + order + "rowid";
  if (paging != nullptr && (paging->limit || paging->offset)) {
    // SQLite accepts OFFSET only after LIMIT, so both are written even if one was given; a limit
    // of -1 means unlimited.
    sql += " LIMIT ? OFFSET ?";
    params.emplace_back(paging->limit.value_or(-1));
    params.emplace_back(paging->offset.value_or(0));
  }
  Selected selected;
  for (auto& row : _store.db().query(sql, params)) {
    // Relies on selectList() putting the rowid first.
    selected.rowids.push_back(std::get<std::int64_t>(row[0]));
    selected.rows.push_back(TableStore::rowToJson(table, row));
  }
  return selected;
}

// There are three outcomes: an error, an object, or JSON null when an `inner` embed found nothing
// and the row must drop out. Callers building a list test for null before they append.
tl::expected<nlohmann::ordered_json, ApiError> RestService::shape(const TableDef& table,
                                                                  const nlohmann::ordered_json& row,
                                                                  const std::vector<SelectItem>& select,
                                                                  const AuthContext& auth, int depth) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const auto& item : select) {
    if (item.kind == SelectItem::Kind::star) {
      // Items are applied in order, so one that repeats an output name replaces the earlier value.
      for (const auto& [key, value] : row.items()) out[key] = value;
      continue;
    }
    if (item.kind == SelectItem::Kind::column) {
      if (!table.hasColumn(item.name)) return tl::unexpected(ApiError::unknownColumn(table.name, item.name));
      out[item.outputName()] = row[item.name];
      continue;
    }
    const Relation* relation = findRelation(table, item);
    const TableDef* related = relation != nullptr ? _store.schema().table(relation->table) : nullptr;
    // An embed nested too deep gets the same answer as a relation that does not exist.
    if (related == nullptr || depth >= kMaxEmbedDepth) {
      return tl::unexpected(ApiError::badRequest(
          "PGRST200",
          fmt::format("Could not find a relationship between '{}' and '{}' in the schema cache", table.name, item.name)));
    }
    // Relations in the schema must name columns that exist in both tables, as both pointers are
    // dereferenced below.
    const Column* local = table.column(relation->localColumn);
    const Column* foreign = related->column(relation->foreignColumn);
    const auto& localValue = row[relation->localColumn];
    // In SQL a null key equals nothing, so the query is skipped and the result is that of no
    // match: an empty list, null, or a dropped row for `inner`.
    if (localValue.is_null()) {
      if (item.inner) return nlohmann::ordered_json{};
      out[item.outputName()] = relation->toMany ? nlohmann::ordered_json::array() : nlohmann::ordered_json{};
      continue;
    }
    // The row is already JSON, so the key is converted back to the column's SQL form before it is
    // bound.
    auto key = ValueCodec::fromJson(*local, localValue);
    if (!key) return tl::unexpected(key.error());
    // The key goes in first because its placeholder precedes the policy's in the WHERE text below.
    std::vector<SqlValue> params{*key};
    // The related table's own read policy applies to embedded rows; being allowed to read the
    // parent does not open its children.
    const std::string policy = _policy.readPredicate(*related, auth, nullptr, params);
    auto rows = selectRows(*related, fmt::format("{} = ? AND ({})", quoteIdentifier(foreign->name), policy), params,
                           nullptr);
    if (!rows) return tl::unexpected(rows.error());
    if (relation->toMany) {
      auto list = nlohmann::ordered_json::array();
      for (const auto& child : rows->rows) {
        auto shaped = shape(*related, child, item.children, auth, depth + 1);
        if (!shaped) return shaped;
        // A child can drop out through an `inner` embed of its own. With
        // "posts!inner(comments!inner(id))" a post without comments is skipped, and a parent left
        // without posts is dropped in turn.
        if (!shaped->is_null()) list.push_back(std::move(*shaped));
      }
      if (item.inner && list.empty()) return nlohmann::ordered_json{};
      out[item.outputName()] = std::move(list);
    } else if (rows->rows.empty()) {
      if (item.inner) return nlohmann::ordered_json{};
      out[item.outputName()] = nullptr;
    } else {
      // A to-one relation takes the first match, the one with the lowest rowid, since selectRows()
      // was given no other order.
      auto shaped = shape(*related, rows->rows.front(), item.children, auth, depth + 1);
      if (!shaped) return shaped;
      out[item.outputName()] = std::move(*shaped);
    }
  }
  return out;
}

HttpResponse RestService::select(const HttpRequest& request, const AuthContext& auth, const TableDef& table,
                                 const RestQuery& queryIn, bool headOnly) {
  // Copied because the Range header may still fill in the paging.
  RestQuery query = queryIn;
  // The header counts only if the query sets neither limit nor offset. "20-29" becomes offset 20
  // and limit 10; "20-" leaves `to` at -1, so only the offset is set.
  if (auto range = request.header("range"); range && !query.limit && !query.offset) {
    const auto dash = range->find('-');
    std::int64_t from = 0;
    std::int64_t to = -1;
    if (dash != std::string_view::npos) {
      std::from_chars(range->data(), range->data() + dash, from);
      if (dash + 1 < range->size()) std::from_chars(range->data() + dash + 1, range->data() + range->size(), to);
      query.offset = from;
      if (to >= from) query.limit = to - from + 1;
    }
  }
  std::vector<SqlValue> params;
  // Filters are compiled before the policy so that the parameters line up with the placeholders in
  // `where`.
  auto filters = FilterCompiler::compileAll(table, query.filters, params);
  if (!filters) return filters.error().toResponse();
  const std::string policy = _policy.readPredicate(table, auth, &query, params);
  // The parentheses keep an OR on one side from taking in the other, which would let a filter
  // widen what the policy allows.
  const std::string where = fmt::format("({}) AND ({})", *filters, policy);
  auto rows = selectRows(table, where, params, &query);
  if (!rows) return rows.error().toResponse();

  std::optional<std::int64_t> total;
  // Counts with the same condition and parameters but without paging, so the total covers all
  // pages. It costs a second query and runs only on request.
  if (parsePrefer(request).countExact) {
    const auto counted = _store.db().query(
        fmt::format("SELECT COUNT(*) FROM {} WHERE {}", quoteIdentifier(table.name), where), params);
    total = std::get<std::int64_t>(counted.front()[0]);
  }
  auto body = nlohmann::ordered_json::array();
  for (const auto& row : rows->rows) {
    auto shaped = shape(table, row, query.select, auth);
    if (!shaped) return shaped.error().toResponse();
    if (!shaped->is_null()) body.push_back(std::move(*shaped));
  }
  const std::string range = contentRange(query.offset.value_or(0), body.size(), total);
  if (wantsObject(request)) {
    if (body.size() != 1) return notSingle(body.size()).toResponse();
    auto response = HttpResponse::json(200, body.front());
    response.withHeader("Content-Range", range);
    // HEAD does all the work of GET and drops the body last, so status and Content-Range are
    // worked out in the same way.
    if (headOnly) response.body.clear();
    return response;
  }
  // 206 needs a counted total, a requested page and a body shorter than the total: 10 rows of 57
  // under limit=10. Without a count the answer is 200 even for a partial page.
  auto response = HttpResponse::json(total && (query.limit || query.offset) &&
                                             static_cast<std::int64_t>(body.size()) < *total
                                         ? 206
                                         : 200,
                                     body);
  response.withHeader("Content-Range", range);
  if (headOnly) response.body.clear();
  return response;
}

// Turns one body object into the column values to write, or refuses it as a whole. Ownership is
// checked last, on converted values, so the comparison with the token's user is made between SQL
// values.
tl::expected<ColumnValues, ApiError> RestService::checkedValues(const TableDef& table, const AuthContext& auth,
                                                                const nlohmann::json& object, const RestQuery& query,
                                                                bool inserting) const {
  if (!object.is_object()) return tl::unexpected(invalidBody());
  nlohmann::json kept = nlohmann::json::object();
  // With `columns` given, other keys of the body are ignored without error. A listed column
  // missing from the body is not set.
  if (query.columns) {
    for (const auto& name : *query.columns) {
      if (!table.hasColumn(name)) return tl::unexpected(ApiError::unknownColumn(table.name, name));
      if (object.contains(name)) kept[name] = object[name];
    }
  } else {
    kept = object;
  }
  auto values = _store.convert(table, kept);
  if (!values) return values;
  for (const auto& [column, value] : *values) {
    // A read-only column causes a refusal instead of being dropped, so the client learns that its
    // value was not stored.
    if (column->readOnly) {
      return tl::unexpected(ApiError{403, "42501", fmt::format("permission denied for column {}", column->name),
                                     std::nullopt, std::nullopt});
    }
  }
  const auto& ownerColumn = table.access.ownerColumn;
  if (table.access.kind == Access::Kind::owned) {
    auto owner = std::find_if(values->begin(), values->end(),
                              [&](const auto& v) { return v.first->name == ownerColumn; });
    // On insert a missing owner is filled in from the token. On update it stays absent, and the
    // stored owner is left as it is.
    if (owner == values->end()) {
      if (inserting) values->emplace_back(table.column(ownerColumn), SqlValue{auth.userId});
    } else if (owner->second != SqlValue{auth.userId}) {
      // Identity comes from the token; a body naming someone else is refused.
      return tl::unexpected(ApiError::rowSecurity(table.name, !auth.isUser()));
    }
  } else if (table.access.kind == Access::Kind::linkById) {
    // These tables accept two columns from clients, `linked_at` and the owner column, and the
    // owner may only be set to the caller.
    for (const auto& [column, value] : *values) {
      if (column->name != "linked_at" && column->name != ownerColumn) {
        return tl::unexpected(ApiError{403, "42501", fmt::format("permission denied for column {}", column->name),
                                       std::nullopt, std::nullopt});
      }
      if (column->name == ownerColumn && value != SqlValue{auth.userId}) {
        return tl::unexpected(ApiError::rowSecurity(table.name, !auth.isUser()));
      }
    }
  }
  return values;
}

// `rowids` names rows that still exist and are read back; `deletedRows` holds copies of rows
// already gone. If copies are given they decide both the count and the body.
tl::expected<HttpResponse, ApiError> RestService::writeAnswer(const HttpRequest& request, const AuthContext& auth,
                                                              const TableDef& table, const RestQuery& query,
                                                              const std::vector<std::int64_t>& rowids,
                                                              const std::vector<nlohmann::ordered_json>& deletedRows,
                                                              int createdStatus) {
  const Prefer prefer = parsePrefer(request);
  const bool object = wantsObject(request);
  const std::size_t count = deletedRows.empty() ? rowids.size() : deletedRows.size();
  // This error reaches handle() before the commit, so a write that was to yield a single object
  // but touched none or several is not kept.
  if (object && count != 1) return tl::unexpected(notSingle(count));
  // Without "return=representation" the reply has no body: 201 after an insert, 204 after an
  // update or delete.
  if (prefer.returnMode != "representation") {
    auto response = HttpResponse::empty(createdStatus == 201 ? 201 : 204);
    response.withHeader("Content-Range", contentRange(0, count, std::nullopt));
    return response;
  }
  auto body = nlohmann::ordered_json::array();
  // Shares the shaping and the dropping of null rows between deleted and stored rows.
  const auto add = [&](const nlohmann::ordered_json& row) -> tl::expected<void, ApiError> {
    auto shaped = shape(table, row, query.select, auth);
    if (!shaped) return tl::unexpected(shaped.error());
    if (!shaped->is_null()) body.push_back(std::move(*shaped));
    return {};
  };
  if (!deletedRows.empty()) {
    for (const auto& row : deletedRows) {
      if (auto ok = add(row); !ok) return tl::unexpected(ok.error());
    }
  } else {
    for (const auto rowid : rowids) {
      // Read again from the store so that the reply shows the stored row, not the values as they
      // were sent.
      if (auto row = _store.findByRowid(table, rowid)) {
        if (auto ok = add(*row); !ok) return tl::unexpected(ok.error());
      }
    }
  }
  auto response = HttpResponse::json(createdStatus, object ? body.front() : body);
  response.withHeader("Content-Range", contentRange(0, count, std::nullopt));
  return response;
}

tl::expected<HttpResponse, ApiError> RestService::insert(const HttpRequest& request, const AuthContext& auth,
                                                         const TableDef& table, const RestQuery& query) {
  // Rows cannot be inserted into such a table by any caller. The refusal is fetched with an empty
  // context, and the dereference relies on writeRefusal() returning one for it.
  if (table.access.kind == Access::Kind::linkById) return tl::unexpected(*AccessPolicy::writeRefusal(table, AuthContext{}));
  // With exceptions turned off, invalid JSON comes back as a discarded value, which the next line
  // tests.
  auto body = nlohmann::json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !(body.is_object() || body.is_array())) return tl::unexpected(invalidBody());
  // A single object is wrapped so that one loop serves both forms. An empty array writes nothing
  // and still reaches writeAnswer().
  const nlohmann::json objects = body.is_array() ? body : nlohmann::json::array({body});
  const Prefer prefer = parsePrefer(request);
  std::vector<std::string> conflict = query.onConflict.empty() ? std::vector<std::string>{table.primaryKey}
                                                               : query.onConflict;
  // Checked before the loop because these names go into the SQL below, and so that a bad one fails
  // before any row is written.
  for (const auto& name : conflict) {
    if (!table.hasColumn(name)) return tl::unexpected(ApiError::unknownColumn(table.name, name));
  }
  std::vector<std::int64_t> rowids;
  for (const auto& object : objects) {
    auto values = checkedValues(table, auth, object, query, true);
    if (!values) return tl::unexpected(values.error());
    // Only a request with a resolution preference looks for an existing row; otherwise each object
    // goes straight to the insert.
    if (!prefer.resolution.empty()) {
      std::string where;
      std::vector<SqlValue> params;
      for (const auto& name : conflict) {
        auto found = std::find_if(values->begin(), values->end(), [&](const auto& v) { return v.first->name == name; });
        // A row that lacks one of the conflict columns cannot be matched, so the condition is
        // cleared and the row is inserted as new.
        if (found == values->end()) {
          where.clear();
          break;
        }
        if (!where.empty()) where += " AND ";
        where += quoteIdentifier(name) + " = ?";
        params.push_back(found->second);
      }
      if (!where.empty()) {
        const auto existing = _store.db().query(
            fmt::format("SELECT rowid FROM {} WHERE {}", quoteIdentifier(table.name), where), params);
        if (!existing.empty()) {
          const auto rowid = std::get<std::int64_t>(existing.front()[0]);
          // The rowid comes first because its placeholder stands before the policy's predicate.
          std::vector<SqlValue> writeParams{SqlValue{rowid}};
          auto predicate = _policy.writePredicate(table, auth, writeParams);
          // The write policy is tested against the stored row, not the incoming one. Otherwise
          // knowing a key would be enough to overwrite another user's row through an upsert. The
          // test also comes before "ignore-duplicates", so that mode is refused here too.
          const bool writable =
              predicate &&
              !_store.db()
                   .query(fmt::format("SELECT 1 FROM {} WHERE rowid = ? AND {}", quoteIdentifier(table.name), *predicate),
                          writeParams)
                   .empty();
          if (!writable) return tl::unexpected(ApiError::rowSecurity(table.name, !auth.isUser()));
          // A skipped duplicate is not added to `rowids`, so it is missing from both the count and
          // the returned rows.
          if (prefer.resolution == "ignore-duplicates") continue;
          // The conflict columns already matched the stored row, so they are left out and the
          // update touches just the others.
          ColumnValues changes;
          for (auto& value : *values) {
            if (std::find(conflict.begin(), conflict.end(), value.first->name) == conflict.end()) {
              changes.push_back(std::move(value));
            }
          }
          if (auto ok = _store.update(table, rowid, std::move(changes)); !ok) return tl::unexpected(ok.error());
          rowids.push_back(rowid);
          continue;
        }
      }
    }
    auto rowid = _store.insert(table, std::move(*values));
    if (!rowid) return tl::unexpected(rowid.error());
    rowids.push_back(*rowid);
  }
  return writeAnswer(request, auth, table, query, rowids, {}, 201);
}

// Returns the rowids of the profiles that were moved. The rows belong to other accounts, so the
// filters are used without a policy predicate, and `_takeOver` decides on each row whether the
// move is allowed.
tl::expected<std::vector<std::int64_t>, ApiError> RestService::relinkProfile(const AuthContext& auth,
                                                                             const TableDef& table,
                                                                             const RestQuery& query) {
  std::vector<std::int64_t> rowids;
  std::vector<SqlValue> params;
  auto filters = FilterCompiler::compileAll(table, query.filters, params);
  if (!filters) return tl::unexpected(filters.error());
  auto rows = selectRows(table, *filters, params, nullptr);
  if (!rows) return tl::unexpected(rows.error());
  for (std::size_t i = 0; i < rows->rows.size(); ++i) {
    const auto& row = rows->rows[i];
    // A profile without a uuid is passed on with an empty owner.
    const std::string owner = row["uuid"].is_string() ? row["uuid"].get<std::string>() : std::string{};
    // The caller already owns this profile, so nothing has to move; if no other row matches,
    // update() goes on as usual.
    if (owner == auth.userId) continue;
    auto taken = _takeOver(auth, row["id"].get<std::int64_t>(), owner);
    if (!taken) return tl::unexpected(taken.error());
    // False means the move was not allowed. The row is left out without an error, and update()
    // falls back to the ordinary path if none was moved.
    if (*taken) rowids.push_back(rows->rowids[i]);
  }
  return rowids;
}

tl::expected<HttpResponse, ApiError> RestService::update(const HttpRequest& request, const AuthContext& auth,
                                                         const TableDef& table, const RestQuery& query) {
  auto body = nlohmann::json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) return tl::unexpected(invalidBody());

  // A profile kept by a device whose account was lost is moved to the device's
  // new account, with what the old account held: only the uuid, only to the
  // caller, only when allowed. Refused, the update below finds no row of the caller's.
  if (table.name == "user_profiles" && _takeOver && auth.isUser() && body.size() == 1 &&
      body.contains("uuid") && body["uuid"] == auth.userId && query.topLevelEquality("id")) {
    // The conditions above keep the move to a body that holds just the caller's own uuid and a
    // query naming the profile by `id`.
    auto moved = relinkProfile(auth, table, query);
    if (!moved) return tl::unexpected(moved.error());
    if (!moved->empty()) return writeAnswer(request, auth, table, query, *moved, {}, 200);
  }
  // Needed here because handle() lets a PATCH on user_profiles through without this check.
  if (auto refusal = AccessPolicy::writeRefusal(table, auth)) return tl::unexpected(*refusal);

  // The body is checked once and the same values are then written to each matching row.
  auto values = checkedValues(table, auth, body, query, false);
  if (!values) return tl::unexpected(values.error());
  std::vector<SqlValue> params;
  auto filters = FilterCompiler::compileAll(table, query.filters, params);
  if (!filters) return tl::unexpected(filters.error());
  auto predicate = _policy.writePredicate(table, auth, params);
  // Such a row can be changed only by a request that names its primary key with `eq`. A broader
  // filter matches nothing, so the answer has no rows instead of an error.
  if (table.access.kind == Access::Kind::linkById && !query.topLevelEquality(table.primaryKey)) predicate = "0";
  // No predicate means no right to write, and "0" turns that into a condition that is false for
  // each row.
  auto rows = selectRows(table, fmt::format("({}) AND ({})", *filters, predicate.value_or("0")), params, nullptr);
  if (!rows) return tl::unexpected(rows.error());
  // The rowids were collected before the first update, so changing a column used in the filter
  // does not alter which rows are reached.
  for (const auto rowid : rows->rowids) {
    if (auto ok = _store.update(table, rowid, *values); !ok) return tl::unexpected(ok.error());
  }
  return writeAnswer(request, auth, table, query, rows->rowids, {}, 200);
}

tl::expected<HttpResponse, ApiError> RestService::remove(const HttpRequest& request, const AuthContext& auth,
                                                         const TableDef& table, const RestQuery& query) {
  // Deleting from such a table is refused in the same way as inserting.
  if (table.access.kind == Access::Kind::linkById) return tl::unexpected(*AccessPolicy::writeRefusal(table, AuthContext{}));
  std::vector<SqlValue> params;
  auto filters = FilterCompiler::compileAll(table, query.filters, params);
  if (!filters) return tl::unexpected(filters.error());
  auto predicate = _policy.writePredicate(table, auth, params);
  // Reads the full rows before the delete, because the reply may have to show them and they cannot
  // be fetched afterwards.
  auto rows = selectRows(table, fmt::format("({}) AND ({})", *filters, predicate.value_or("0")), params, nullptr);
  if (!rows) return tl::unexpected(rows.error());
  for (const auto rowid : rows->rowids) _store.remove(table, rowid);
  if (rows->rows.empty()) return writeAnswer(request, auth, table, query, {}, {}, 200);
  // Since copies are passed, writeAnswer() takes its rows from them and does not look up the
  // rowids.
  return writeAnswer(request, auth, table, query, rows->rowids, rows->rows, 200);
}

}  // namespace devbackend
