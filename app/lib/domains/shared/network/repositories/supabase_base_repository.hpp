#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"
#include "app/lib/domains/shared/network/repositories/base_repository.hpp"
#include "app/lib/domains/shared/network/wire_json.hpp"
#include "platform/supabase/supabase_client.hpp"

namespace quorvel {

// A table repository on the backend client: the concrete repository names the
// table and decodes one row. `Create` is the creation record, kept for the
// concrete repositories' own operations.
template <class Row, class Create, class Update>
  requires JsonSerializable<Update>
class SupabaseBaseRepository : public BaseRepository<Row, Update> {
 public:
  using Decoder = std::function<Row(const Json&)>;

  SupabaseBaseRepository(std::shared_ptr<platform::supabase::SupabaseClient> client, std::string table,
                         Decoder decoder)
      : _client(std::move(client)), _table(std::move(table)), _decoder(std::move(decoder)) {}

  tk::Future<std::optional<Row>> findById(std::string id) override {
    // Copies: the repository may be gone when the answer comes.
    auto decode = _decoder;
    auto response = co_await _queryBuilder().select().eq("id", id).maybeSingle().execute();
    if (response.data.is_null()) co_return std::nullopt;
    co_return decode(fromWire(response.data));
  }

  tk::Future<Row> updateOrFail(std::string id, Update update) override {
    auto decode = _decoder;
    auto values = toWire(update.toJson());
    auto response = co_await _queryBuilder().update(values).eq("id", id).select().maybeSingle().execute();
    if (response.data.is_null()) throw std::runtime_error("Failed to update record");
    co_return decode(fromWire(response.data));
  }

 protected:
  const std::shared_ptr<platform::supabase::SupabaseClient>& client() const { return _client; }

 private:
  platform::supabase::PostgrestQueryBuilder _queryBuilder() const { return _client->from(_table); }

  std::shared_ptr<platform::supabase::SupabaseClient> _client;
  std::string _table;
  Decoder _decoder;
};

}  // namespace quorvel
