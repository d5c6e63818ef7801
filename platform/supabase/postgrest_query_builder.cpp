/*
 * Starts the requests for one table: each call fills a fresh PostgrestBuilder::State with the
 * method, body and preferences, then wraps it in a PostgrestBuilder for the caller to filter and
 * execute. Nothing is sent here. insert and upsert share write(), which also works out the column
 * list of a batch, while update and delete_ fill the state themselves. Because no state is kept
 * between calls, one object can start many independent requests.
 */
#include "platform/supabase/postgrest_query_builder.hpp"

#include <set>

#include "platform/http/url.hpp"
#include "platform/supabase/detail/postgrest_format.hpp"
#include "platform/supabase/row_stream_builder.hpp"

namespace platform::supabase {

PostgrestQueryBuilder::PostgrestQueryBuilder(std::shared_ptr<const ServiceContext> context, std::string table,
                                             std::shared_ptr<RealtimeClient> realtime)
    : _context(std::move(context)), _table(std::move(table)), _realtime(std::move(realtime)) {}

// The caller moves the returned pointer into the builder, which is then its sole owner, so chained
// calls change the state without copying it.
std::shared_ptr<PostgrestBuilder::State> PostgrestQueryBuilder::state(std::string method) const {
  // Made in place: the builder shares it from here on.
  auto s = std::make_shared<PostgrestBuilder::State>();
  s->context = _context;
  s->method = std::move(method);
  s->name = _table;
  s->query.reserve(4);
  return s;
}

PostgrestBuilder PostgrestQueryBuilder::select(std::string_view columns, SelectOptions options) const {
  auto s = state(options.head ? "HEAD" : "GET");
  s->count = options.count;
  // Recorded under the key that PostgrestBuilder::select looks up, so a later select() on the
  // builder replaces these columns instead of adding a second parameter.
  s->query.emplace_back("select", detail::cleanColumns(columns));
  return PostgrestBuilder(std::move(s));
}

std::shared_ptr<PostgrestBuilder::State> PostgrestQueryBuilder::write(std::string method,
                                                                      const nlohmann::json& rows, bool defaultToNull,
                                                                      CountOption count) const {
  auto s = state(std::move(method));
  s->writes = true;
  s->count = count;
  s->body = rows.dump();
  // A single object needs no column list, since its own keys name the columns.
  if (rows.is_array()) {
    // A batch whose rows name different columns: say which, so that every row
    // fills them all.
    std::vector<std::string> columns;
    // The set only detects repeats; the vector keeps first-seen order. Rows {a}, {b, a} give
    // "a","b" with the quotes included. Entries that are not objects add nothing, and an empty
    // batch sends no parameter.
    std::set<std::string> seen;
    for (const auto& row : rows) {
      if (!row.is_object()) continue;
      for (const auto& [key, value] : row.items()) {
        if (seen.insert(key).second) columns.push_back(key);
      }
    }
    if (!columns.empty()) {
      std::string list;
      for (const auto& c : columns) {
        if (!list.empty()) list += ",";
        list += "\"" + c + "\"";
      }
      s->query.emplace_back("columns", std::move(list));
    }
  }
  // Asks for column defaults where a row lacks a key, instead of null.
  if (!defaultToNull) s->prefer.emplace_back("missing=default");
  return s;
}

PostgrestBuilder PostgrestQueryBuilder::insert(const nlohmann::json& rows, InsertOptions options) const {
  return PostgrestBuilder(write("POST", rows, options.defaultToNull, options.count));
}

PostgrestBuilder PostgrestQueryBuilder::upsert(const nlohmann::json& rows, UpsertOptions options) const {
  auto s = write("POST", rows, options.defaultToNull, options.count);
  // Placed at the front, ahead of the "missing=default" that write() may have added.
  s->prefer.insert(s->prefer.begin(),
                   options.ignoreDuplicates ? "resolution=ignore-duplicates" : "resolution=merge-duplicates");
  if (!options.onConflict.empty()) s->query.emplace_back("on_conflict", detail::cleanColumns(options.onConflict));
  return PostgrestBuilder(std::move(s));
}

// Sets no filter itself, so the rows to change are narrowed only by what the caller chains on; the
// same holds for delete_.
PostgrestBuilder PostgrestQueryBuilder::update(const nlohmann::json& values, MutateOptions options) const {
  auto s = state("PATCH");
  s->writes = true;
  s->count = options.count;
  s->body = values.dump();
  return PostgrestBuilder(std::move(s));
}

// The body stays unset, so build() sends no Content-Type either.
PostgrestBuilder PostgrestQueryBuilder::delete_(MutateOptions options) const {
  auto s = state("DELETE");
  s->writes = true;
  s->count = options.count;
  return PostgrestBuilder(std::move(s));
}

RowStreamBuilder PostgrestQueryBuilder::stream(std::vector<std::string> primaryKey) const {
  return RowStreamBuilder(_context, _realtime, _table, std::move(primaryKey));
}

}  // namespace platform::supabase
