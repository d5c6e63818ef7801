#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/supabase/service_context.hpp"
#include "toolkit/async/stream.hpp"
#include "toolkit/base/json.hpp"

namespace platform::supabase {

class RealtimeClient;

using Rows = std::vector<nlohmann::json>;

// `from(table).stream(primaryKey).eq(column, value)`: the matching rows as a
// stream of whole lists. Listening reads the rows, subscribes to their changes
// and gives the list again after each change; after a drop it reads them
// afresh once the channel is back. Read failures and subscription failures
// are error events; the stream goes on. Cancelling the subscription ends the
// channel. Listen to the stream you take: one that is never listened to keeps
// its (idle) state until the client goes.
class RowStreamBuilder {
 public:
  RowStreamBuilder(std::shared_ptr<const ServiceContext> context, std::shared_ptr<RealtimeClient> realtime,
                   std::string table, std::vector<std::string> primaryKey);

  // One filter, which both the read and the realtime service apply.
  RowStreamBuilder& eq(std::string column, const nlohmann::json& value) { return filter(std::move(column), "eq", value); }
  RowStreamBuilder& neq(std::string column, const nlohmann::json& value) { return filter(std::move(column), "neq", value); }
  RowStreamBuilder& gt(std::string column, const nlohmann::json& value) { return filter(std::move(column), "gt", value); }
  RowStreamBuilder& gte(std::string column, const nlohmann::json& value) { return filter(std::move(column), "gte", value); }
  RowStreamBuilder& lt(std::string column, const nlohmann::json& value) { return filter(std::move(column), "lt", value); }
  RowStreamBuilder& lte(std::string column, const nlohmann::json& value) { return filter(std::move(column), "lte", value); }
  RowStreamBuilder& in(std::string column, std::vector<nlohmann::json> values);
  RowStreamBuilder& order(std::string column, bool ascending = true);
  RowStreamBuilder& limit(std::int64_t count);

  [[nodiscard]] tk::Stream<Rows> asStream() const;
  [[nodiscard]] tk::StreamSubscription<Rows> listen(tk::UniqueFunction<void(const Rows&)> onData,
                                                    tk::UniqueFunction<void(std::exception_ptr)> onError = nullptr) const {
    return asStream().listen(std::move(onData), std::move(onError));
  }

  struct Filter {
    std::string column;
    std::string op;
    nlohmann::json value;
  };
  struct Order {
    std::string column;
    bool ascending = true;
  };

 private:
  RowStreamBuilder& filter(std::string column, std::string op, const nlohmann::json& value);

  std::shared_ptr<const ServiceContext> _context;
  std::shared_ptr<RealtimeClient> _realtime;
  std::string _table;
  std::vector<std::string> _primaryKey;
  std::optional<Filter> _filter;
  std::optional<Order> _order;
  std::optional<std::int64_t> _limit;
};

}  // namespace platform::supabase
