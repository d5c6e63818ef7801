/*
 * Delivers the rows of a query as whole lists that follow the table. Listening subscribes a
 * realtime channel; each time that channel reports itself subscribed, read() fetches the rows
 * afresh, and changes are then merged in by primary key and emitted. Subscribing comes before
 * reading so that changes made during the read are caught: they wait in _pending and are applied
 * to its result. RowStreamBuilder only collects the settings, and each asStream() call creates a
 * separate RowStream.
 */
#include "platform/supabase/row_stream_builder.hpp"

#include <algorithm>
#include <atomic>

#include "platform/supabase/detail/postgrest_format.hpp"
#include "platform/supabase/postgrest_query_builder.hpp"
#include "platform/supabase/realtime_client.hpp"
#include "platform/supabase/realtime_subscribe_exception.hpp"
#include "toolkit/async/stream_controller.hpp"

namespace platform::supabase {

namespace {

// Gives each stream its own channel name. Two streams on one table would otherwise get the same
// channel from the client, and a channel takes only one subscribe().
std::atomic<std::uint64_t> nextStreamId{1};

// The live state of one listened stream.
class RowStream : public std::enable_shared_from_this<RowStream> {
 public:
  RowStream(std::shared_ptr<const ServiceContext> context, std::shared_ptr<RealtimeClient> realtime, std::string table,
            std::vector<std::string> primaryKey, std::optional<RowStreamBuilder::Filter> filter,
            std::optional<RowStreamBuilder::Order> order, std::optional<std::int64_t> limit)
      : _context(std::move(context)),
        _realtime(std::move(realtime)),
        _table(std::move(table)),
        _primaryKey(std::move(primaryKey)),
        _filter(std::move(filter)),
        _order(std::move(order)),
        _limit(limit) {}

  tk::Stream<Rows> stream() {
    // The controller's hooks own this state until the listener cancels.
    _controller.setOnListen([self = shared_from_this()] { self->start(); });
    _controller.setOnCancel([self = shared_from_this()] { self->stop(); });
    return _controller.stream();
  }

 private:
  void start() {
    // Reported when someone listens, not when the stream is built, so it reaches the listener as a
    // stream error.
    if (!_realtime) {
      _controller.addError(std::make_exception_ptr(RealtimeSubscribeException("no realtime service")));
      return;
    }
    std::string realtimeFilter;
    if (_filter) {
      // The service takes the filter as one string: column "id", operator "eq" and value 12 give
      // "id=eq.12". The operator "in" needs its array written as a list.
      const auto operand = _filter->op == "in" ? detail::formatInList(_filter->value.get<std::vector<nlohmann::json>>())
                                               : detail::formatOperand(_filter->value);
      realtimeFilter = _filter->column + "=" + _filter->op + "." + operand;
    }
    // This state owns the channel, and the channel holds these callbacks; strong pointers would
    // form a cycle.
    auto weak = weak_from_this();
    _channel = _realtime->channel("public:" + _table + ":" + std::to_string(nextStreamId++));
    _channel->onPostgresChanges(PostgresChangeEvent::all, "public", _table, realtimeFilter,
                                [weak](const PostgresChangePayload& change) {
                                  if (auto self = weak.lock()) self->changed(change);
                                });
    _channel->subscribe([weak](RealtimeSubscribeStatus status, std::exception_ptr error) {
      auto self = weak.lock();
      if (!self || self->_stopped) return;
      if (status == RealtimeSubscribeStatus::subscribed) {
        // This also runs after a rejoin, which is how changes missed during an outage are picked
        // up.
        self->read();
      } else if (status != RealtimeSubscribeStatus::closed) {
        self->_controller.addError(error ? error
                                         : std::make_exception_ptr(RealtimeSubscribeException("channel error")));
      }
    });
  }

  void stop() {
    // Set before the channel is removed, because removal reports a closed status to the callback
    // above.
    _stopped = true;
    if (_channel && _realtime) _realtime->removeChannel(_channel);
    _channel.reset();
    // This runs inside the controller: it lets go of its hooks (and so of this
    // state) on a later turn.
    tk::EventLoop::current().post([controller = std::move(_controller)] {});
  }

  // Starts a new read and makes any earlier one void. If the channel rejoins while read 1 is under
  // way, read 2 raises _generation and the answer to read 1 is discarded. Changes gathered so far
  // are dropped, since the new read starts after them.
  void read() {
    ++_generation;
    _pending.clear();
    _reading = true;
    auto query = PostgrestQueryBuilder(_context, _table).select();
    if (_filter) query.filter(_filter->column, _filter->op, _filter->value);
    if (_order) query.order(_order->column, {.ascending = _order->ascending});
    if (_limit) query.limit(*_limit);
    auto future = query.execute();
    future.onComplete([weak = weak_from_this(), future, generation = _generation] {
      auto self = weak.lock();
      if (!self || self->_stopped || generation != self->_generation) return;
      self->_reading = false;
      try {
        // get() rethrows a failed read, which the handler passes on to the listener.
        const auto& data = future.get().data;
        self->_rows = data.is_array() ? data.get<Rows>() : Rows{};
      } catch (...) {
        self->_pending.clear();
        self->_controller.addError(std::current_exception());
        return;
      }
      // Changes that came during the read, applied on top of it (each is idempotent).
      auto pending = std::move(self->_pending);
      self->_pending.clear();
      for (const auto& change : pending) self->apply(change);
      self->emit();
    });
  }

  // While a read is under way its result will replace _rows, so a change applied now would be
  // lost; it is kept for later.
  void changed(const PostgresChangePayload& change) {
    if (_stopped) return;
    if (_reading) {
      _pending.push_back(change);
      return;
    }
    apply(change);
    emit();
  }

  // All key columns must be present in both rows and equal. An empty key matches nothing, as
  // otherwise each row would equal every other.
  bool samePrimaryKey(const nlohmann::json& a, const nlohmann::json& b) const {
    for (const auto& key : _primaryKey) {
      auto x = a.find(key);
      auto y = b.find(key);
      if (x == a.end() || y == b.end() || *x != *y) return false;
    }
    return !_primaryKey.empty();
  }

  // Merges one change so that repeating it does no harm. Inserts and updates are treated alike: a
  // row with the same key is replaced, otherwise the row is added. If row 5 was inserted during
  // the read and is already in the result, it is replaced and not doubled.
  void apply(const PostgresChangePayload& change) {
    if (change.eventType == PostgresChangeEvent::delete_) {
      // A deletion is matched against the old record, so that must carry the key columns.
      std::erase_if(_rows, [&](const nlohmann::json& row) { return samePrimaryKey(row, change.oldRecord); });
      return;
    }
    auto it = std::find_if(_rows.begin(), _rows.end(),
                           [&](const nlohmann::json& row) { return samePrimaryKey(row, change.newRecord); });
    if (it != _rows.end()) {
      *it = change.newRecord;
    } else {
      _rows.push_back(change.newRecord);
    }
    if (_order) {
      const auto& column = _order->column;
      const bool ascending = _order->ascending;
      // A row lacking the column counts as null. The values 3, null, 1 become 1, 3, null ascending
      // and 3, 1, null descending; equal rows keep their order.
      std::stable_sort(_rows.begin(), _rows.end(), [&](const nlohmann::json& a, const nlohmann::json& b) {
        const auto x = a.value(column, nlohmann::json());
        const auto y = b.value(column, nlohmann::json());
        // Rows without a value last, as the read orders them.
        if (x.is_null() != y.is_null()) return y.is_null();
        return ascending ? x < y : y < x;
      });
    }
    // Cut after sorting, so the last row in order falls out: with limit 2 and rows 1 and 3,
    // inserting 2 leaves 1 and 2.
    if (_limit && static_cast<std::int64_t>(_rows.size()) > *_limit) _rows.resize(static_cast<std::size_t>(*_limit));
  }

  void emit() { _controller.add(_rows); }

  std::shared_ptr<const ServiceContext> _context;
  std::shared_ptr<RealtimeClient> _realtime;
  std::string _table;
  std::vector<std::string> _primaryKey;
  std::optional<RowStreamBuilder::Filter> _filter;
  std::optional<RowStreamBuilder::Order> _order;
  std::optional<std::int64_t> _limit;

  tk::StreamController<Rows> _controller;
  std::shared_ptr<RealtimeChannel> _channel;
  Rows _rows;
  std::vector<PostgresChangePayload> _pending;
  bool _reading = false;
  bool _stopped = false;
  std::uint64_t _generation = 0;
};

}  // namespace

RowStreamBuilder::RowStreamBuilder(std::shared_ptr<const ServiceContext> context,
                                   std::shared_ptr<RealtimeClient> realtime, std::string table,
                                   std::vector<std::string> primaryKey)
    : _context(std::move(context)),
      _realtime(std::move(realtime)),
      _table(std::move(table)),
      _primaryKey(std::move(primaryKey)) {}

// There is room for one filter, so a second call, or a call to in(), replaces the first.
RowStreamBuilder& RowStreamBuilder::filter(std::string column, std::string op, const nlohmann::json& value) {
  _filter = Filter{std::move(column), std::move(op), value};
  return *this;
}

RowStreamBuilder& RowStreamBuilder::in(std::string column, std::vector<nlohmann::json> values) {
  // Stored as a JSON array under the operator "in", the form RowStream::start() reads back as a
  // list.
  return filter(std::move(column), "in", nlohmann::json(std::move(values)));
}

RowStreamBuilder& RowStreamBuilder::order(std::string column, bool ascending) {
  _order = Order{std::move(column), ascending};
  return *this;
}

RowStreamBuilder& RowStreamBuilder::limit(std::int64_t count) {
  _limit = count;
  return *this;
}

tk::Stream<Rows> RowStreamBuilder::asStream() const {
  // The hooks set in stream() take over ownership, so the state outlives this local pointer. The
  // settings are copied, which leaves the builder free for further use.
  auto state = std::make_shared<RowStream>(_context, _realtime, _table, _primaryKey, _filter, _order, _limit);
  return state->stream();
}

}  // namespace platform::supabase
