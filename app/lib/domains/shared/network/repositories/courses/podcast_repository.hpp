#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>

#include "app/lib/domains/shared/models/podcast.hpp"
#include "app/lib/domains/shared/network/api_proxy_client.hpp"
#include "platform/supabase/supabase_client.hpp"
#include "toolkit/async/stream.hpp"

namespace quorvel {

// Podcast generation and deletion through the app API, and the realtime
// `podcasts` row of a sheet.
class PodcastRepository {
 public:
  explicit PodcastRepository(std::shared_ptr<platform::supabase::SupabaseClient> client)
      : _client(std::move(client)) {}

  tk::Future<ApiProxyResult> requestGeneration(std::int64_t sheetId);
  tk::Future<bool> delete_(std::int64_t sheetId);
  // Each event: the sheet's first row, or nothing when it has none. A row that
  // does not read arrives as an error.
  tk::StreamSubscription<platform::supabase::Rows> watchBySheet(
      std::int64_t sheetId, tk::UniqueFunction<void(const std::optional<Podcast>&)> onData,
      tk::UniqueFunction<void(std::exception_ptr)> onError);

 private:
  ApiProxyClient& api();

  std::shared_ptr<platform::supabase::SupabaseClient> _client;
  std::optional<ApiProxyClient> _api;
};

}  // namespace quorvel
