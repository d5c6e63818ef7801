#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/supabase/postgrest_builder.hpp"
#include "platform/supabase/row_stream_builder.hpp"
#include "toolkit/base/json.hpp"

namespace platform::supabase {

class RealtimeClient;

struct SelectOptions {
  CountOption count = CountOption::none;
  bool head = false;  // count only, no rows
};

struct InsertOptions {
  CountOption count = CountOption::none;
  // Keys missing from some rows of a batch: null (true) or the column default (false).
  bool defaultToNull = true;
};

struct UpsertOptions {
  std::string onConflict;  // columns of the unique constraint, comma-separated
  bool ignoreDuplicates = false;
  CountOption count = CountOption::none;
  bool defaultToNull = true;
};

struct MutateOptions {
  CountOption count = CountOption::none;
};

// The operations on one table: `client.from("review_sheets")`.
class PostgrestQueryBuilder {
 public:
  PostgrestQueryBuilder(std::shared_ptr<const ServiceContext> context, std::string table,
                        std::shared_ptr<RealtimeClient> realtime = nullptr);

  PostgrestBuilder select(std::string_view columns = "*", SelectOptions options = {}) const;
  // One row (an object) or several (an array).
  PostgrestBuilder insert(const nlohmann::json& rows, InsertOptions options = {}) const;
  PostgrestBuilder upsert(const nlohmann::json& rows, UpsertOptions options = {}) const;
  PostgrestBuilder update(const nlohmann::json& values, MutateOptions options = {}) const;
  PostgrestBuilder delete_(MutateOptions options = {}) const;

  // The rows matching a filter, as a stream of whole lists: read once, then
  // again after every change the realtime service reports.
  RowStreamBuilder stream(std::vector<std::string> primaryKey) const;

 private:
  std::shared_ptr<PostgrestBuilder::State> state(std::string method) const;
  std::shared_ptr<PostgrestBuilder::State> write(std::string method, const nlohmann::json& rows,
                                                 bool defaultToNull, CountOption count) const;

  std::shared_ptr<const ServiceContext> _context;
  std::string _table;
  std::shared_ptr<RealtimeClient> _realtime;
};

}  // namespace platform::supabase
