/*
 * Posts relaunch events through one API proxy client, which is built on the first post and reused
 * by the later ones.
 */
#include "app/lib/domains/shared/managers/relaunch/generation_relaunch_repository.hpp"

namespace quorvel {

ApiProxyClient& GenerationRelaunchRepository::api() {
  if (!_api) _api.emplace(_client, "GenerationRelaunchRepository");
  return *_api;
}

tk::Future<ApiProxyResult> GenerationRelaunchRepository::post(nlohmann::json body, std::string route) {
  return api().post(std::move(route), std::move(body));
}

}  // namespace quorvel
