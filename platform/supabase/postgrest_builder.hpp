#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/http/http_request.hpp"
#include "platform/supabase/postgrest_condition.hpp"
#include "platform/supabase/postgrest_operand.hpp"
#include "platform/supabase/postgrest_response.hpp"
#include "platform/supabase/service_context.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/base/json.hpp"

namespace platform::supabase {

enum class CountOption { none, exact, planned, estimated };

struct OrderOptions {
  bool ascending = true;
  bool nullsFirst = false;
};

// One request to the table layer: a read, a write or a procedure call, with its
// filters and transforms. Calls change the builder and return it, so they chain
// on the temporary that `from(...)` gives:
//   co_await client.from("review_sheets").select().eq("id", 12).single().execute();
// Every value is encoded so that it can never change the request's structure.
class PostgrestBuilder {
 public:
  // Filters (all must hold).
  PostgrestBuilder& eq(std::string_view column, PostgrestOperand value) { return compare(column, "eq", value); }
  PostgrestBuilder& neq(std::string_view column, PostgrestOperand value) { return compare(column, "neq", value); }
  PostgrestBuilder& gt(std::string_view column, PostgrestOperand value) { return compare(column, "gt", value); }
  PostgrestBuilder& gte(std::string_view column, PostgrestOperand value) { return compare(column, "gte", value); }
  PostgrestBuilder& lt(std::string_view column, PostgrestOperand value) { return compare(column, "lt", value); }
  PostgrestBuilder& lte(std::string_view column, PostgrestOperand value) { return compare(column, "lte", value); }
  // `*` or `%` match any run of characters.
  PostgrestBuilder& like(std::string_view column, std::string_view pattern) { return compare(column, "like", pattern); }
  PostgrestBuilder& ilike(std::string_view column, std::string_view pattern) { return compare(column, "ilike", pattern); }
  PostgrestBuilder& isNull(std::string_view column);
  PostgrestBuilder& is(std::string_view column, bool value);
  PostgrestBuilder& in(std::string_view column, const std::vector<nlohmann::json>& values);
  // Array or JSON columns holding every element given ("cs").
  PostgrestBuilder& contains(std::string_view column, const nlohmann::json& value);
  // Each key of the object equal to its value.
  PostgrestBuilder& match(const nlohmann::json& object);
  // Any operator by name ("fts", "ov", ...): column=op.value.
  PostgrestBuilder& filter(std::string_view column, std::string_view op, const nlohmann::json& value);
  // column=not.op.value ("in" takes an array value).
  PostgrestBuilder& not_(std::string_view column, std::string_view op, const nlohmann::json& value);
  // At least one of the conditions.
  PostgrestBuilder& or_(const std::vector<PostgrestCondition>& conditions);

  // Transforms.
  // After a write: answer with the written rows (these columns).
  PostgrestBuilder& select(std::string_view columns = "*");
  // Repeated calls sort by each column in turn.
  PostgrestBuilder& order(std::string_view column, OrderOptions options = {});
  PostgrestBuilder& limit(std::int64_t count);
  // Rows from..to, both counted from 0 and included.
  PostgrestBuilder& range(std::int64_t from, std::int64_t to);
  // Exactly one row, as an object; otherwise PostgrestException "PGRST116".
  PostgrestBuilder& single();
  // No row (null) or one row; more than one is PostgrestException "PGRST116".
  PostgrestBuilder& maybeSingle();

  // Sends the request. Fails with PostgrestException for error answers and
  // broken contracts, with HttpError when no answer came.
  [[nodiscard]] tk::Future<PostgrestResponse> execute() const;

  // The request as it would go out with this bearer token (the user's, or the
  // anonymous key when nothing is given).
  [[nodiscard]] HttpRequest buildRequest(const std::optional<std::string>& accessToken = std::nullopt) const;

  struct State {
    std::shared_ptr<const ServiceContext> context;
    std::string method;
    std::string_view pathPrefix = "/rest/v1/";  // then the name, encoded
    std::string name;                             // the table or procedure
    std::vector<std::pair<std::string, std::string>> query;  // not yet encoded
    std::vector<std::string> prefer;
    std::optional<std::string> body;
    enum class Shape { many, single, maybeSingle } shape = Shape::many;
    bool writes = false;     // insert, update, upsert, delete: minimal answer unless `select`
    bool selected = false;   // `select` after a write
    CountOption count = CountOption::none;
  };
  explicit PostgrestBuilder(State state) : _state(std::make_shared<State>(std::move(state))) {}
  explicit PostgrestBuilder(std::shared_ptr<State> state) : _state(std::move(state)) {}

 private:
  // Copies of a builder share their state until one of them changes it.
  State& mutableState();
  static HttpRequest build(const State& state, const std::optional<std::string>& accessToken);
  PostgrestBuilder& compare(std::string_view column, std::string_view op, const PostgrestOperand& value);
  PostgrestBuilder& add(std::string key, std::string value);
  std::string& queryValue(std::string_view key);
  static tk::Future<PostgrestResponse> run(std::shared_ptr<const State> state);

  std::shared_ptr<State> _state;
};

}  // namespace platform::supabase
