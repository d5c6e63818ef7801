/*
 * Starts and deletes a sheet's podcast over HTTP and follows its row in the podcasts table live.
 * Both HTTP calls share one ApiProxyClient, which api() builds on first use; a result that is not
 * ok is logged here and still reaches the caller, whole or as false. The live path turns each
 * batch of raw rows into one Podcast or nothing before calling back.
 */
#include "app/lib/domains/shared/network/repositories/courses/podcast_repository.hpp"

#include <string>

#include "app/lib/domains/shared/network/wire_json.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

namespace {
// An absent status or error prints as null, so a result with neither reads "null null".
std::string describe(const ApiProxyResult& result) {
  return (result.statusCode() ? std::to_string(*result.statusCode()) : std::string("null")) + " " +
         result.error().value_or("null");
}
}  // namespace

ApiProxyClient& PodcastRepository::api() {
  if (!_api) _api.emplace(_client, "PodcastRepository");
  return *_api;
}

tk::Future<ApiProxyResult> PodcastRepository::requestGeneration(std::int64_t sheetId) {
  auto result = co_await api().post("/v2/events/generate-podcast", {{"sheet_id", sheetId}});
  if (!result.ok()) tk::Log::debug("[PodcastRepository] generate({}) failed: {}", sheetId, describe(result));
  co_return result;
}

tk::Future<bool> PodcastRepository::delete_(std::int64_t sheetId) {
  auto result = co_await api().delete_("/v2/sheets/" + std::to_string(sheetId) + "/podcast");
  if (!result.ok()) tk::Log::debug("[PodcastRepository] delete({}) failed: {}", sheetId, describe(result));
  co_return result.ok();
}

tk::StreamSubscription<platform::supabase::Rows> PodcastRepository::watchBySheet(
    std::int64_t sheetId, tk::UniqueFunction<void(const std::optional<Podcast>&)> onData,
    tk::UniqueFunction<void(std::exception_ptr)> onError) {
  // Both lambdas below report to the same handler, so they share ownership of it.
  auto errors = std::make_shared<tk::UniqueFunction<void(std::exception_ptr)>>(std::move(onError));
  return _client->from("podcasts")
      .stream({"id"})
      .eq("sheet_id", sheetId)
      .listen(
          [onData = std::move(onData), errors](const platform::supabase::Rows& rows) mutable {
            if (rows.empty()) {
              onData(std::nullopt);
              return;
            }
            // Declared outside the try so that onData runs after it: an exception thrown by onData
            // is not reported as an unreadable row.
            std::optional<Podcast> podcast;
            try {
              podcast = Podcast::fromJson(fromWire(rows.front()));
            } catch (...) {
              if (*errors) (*errors)(std::current_exception());
              return;
            }
            onData(podcast);
          },
          [errors](std::exception_ptr error) {
            if (*errors) (*errors)(error);
          });
}

}  // namespace quorvel
