/*
 * Sends one API call as an envelope to the edge function and folds its outcome into an
 * ApiProxyResult. The public verbs all go to send, which notes the caller's identity, obtains a
 * token, invokes the function and, on a 401, may invoke it again with the same envelope and a
 * newer token. Each invocation checks the status first and then looks for an error inside the
 * body, so success needs both to pass. The coroutines take the client and tag by value, so a call
 * in flight does not depend on the ApiProxyClient that started it.
 */
#include "app/lib/domains/shared/network/api_proxy_client.hpp"

#include <chrono>
#include <exception>

#include "platform/supabase/functions_exception.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

namespace {

using platform::supabase::SupabaseClient;

// A string is given without its JSON quotes, which dump would add; other values become JSON text.
std::string textOf(const nlohmann::json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

std::string describe(const std::optional<nlohmann::json>& body) { return body ? textOf(*body) : "null"; }

// Text and bytes are wrapped as a JSON string, not parsed, so extractErrorFromBody, which reads
// objects only, finds no error in them.
std::optional<nlohmann::json> bodyOf(const platform::supabase::FunctionResponse& response) {
  if (const auto* json = response.json()) return *json;
  if (const auto* text = response.text()) return nlohmann::json(*text);
  if (const auto* bytes = response.bytes()) return nlohmann::json(std::string(bytes->begin(), bytes->end()));
  return std::nullopt;
}

// In object details "error" wins over "message": status 403 with {"error":"quota"} gives
// "FunctionException(403): quota". The reason phrase serves only when the details are not an
// object.
std::string formatFunctionException(const platform::supabase::FunctionException& e) {
  std::string text = "FunctionException(" + std::to_string(e.status()) + "): ";
  const auto& details = e.details();
  if (details.is_object()) {
    auto error = details.find("error");
    if (error != details.end() && !error->is_null()) return text + textOf(*error);
    auto message = details.find("message");
    return text + (message != details.end() ? textOf(*message) : "null");
  }
  return text + e.reasonPhrase();
}

// The signed-in user's token, refreshed first when it has expired.
tk::Future<std::optional<std::string>> resolveAccessToken(std::shared_ptr<SupabaseClient> client, std::string tag) {
  auto& auth = client->auth();
  const auto& session = auth.currentSession();
  if (!session) co_return std::nullopt;
  // The margin is zero, so a token about to expire is still sent; if it is refused on arrival, the
  // 401 retry in send takes over.
  if (!session->expiresWithin(tk::EventLoop::current().clock().now(), std::chrono::seconds(0))) {
    co_return session->accessToken;
  }
  try {
    auto refreshed = co_await auth.refreshSession();
    co_return refreshed.accessToken;
  } catch (const std::exception& e) {
    tk::Log::debug("[{}] refreshSession: {}", tag, e.what());
    // A failed refresh counts as having no token, so send answers 401 without invoking the
    // function.
    co_return std::nullopt;
  }
}

tk::Future<ApiProxyResult> invokeOnce(std::shared_ptr<SupabaseClient> client, std::string tag, std::string token,
                                      std::string path, nlohmann::json envelope) {
  try {
    platform::supabase::FunctionInvokeOptions options;
    options.body = std::move(envelope);
    options.headers.add("Authorization", "Bearer " + token);
    auto response = co_await client->functions().invoke("api-proxy", std::move(options));
    auto body = bodyOf(response);
    tk::Log::debug("[{}] {} status={} data={}", tag, path, response.status, describe(body));
    if (response.status < 200 || response.status > 299) {
      tk::Log::debug("[{}] {} unexpected status {}: {}", tag, path, response.status, describe(body));
      co_return ApiProxyResult::failure("HTTP " + std::to_string(response.status), response.status, body);
    }
    // A 2xx answer can still carry an error; the failure then keeps the 2xx status, so it never
    // starts the retry.
    if (auto error = ApiProxyClient::extractErrorFromBody(body)) {
      tk::Log::debug("[{}] {} HTTP {} but error in body: {}", tag, path, response.status, *error);
      co_return ApiProxyResult::failure(*error, response.status, body);
    }
    co_return ApiProxyResult::success(std::move(body), response.status);
  } catch (const platform::supabase::FunctionException& e) {
    auto text = formatFunctionException(e);
    tk::Log::debug("[{}] {} {}", tag, path, text);
    // The status is kept, so a 401 that arrives as an exception starts send's retry just as a
    // returned one does.
    co_return ApiProxyResult::failure(text, e.status(), e.details());
  } catch (const std::exception& e) {
    tk::Log::debug("[{}] {} error: {}", tag, path, e.what());
    co_return ApiProxyResult::failure(e.what());
  }
}

}  // namespace

nlohmann::json ApiProxyClient::envelope(const std::string& method, const std::string& path,
                                        const std::optional<nlohmann::json>& body) {
  nlohmann::json envelope{{"proxy_path", path}, {"proxy_method", method}};
  // A body that is JSON null still adds the key; only an absent body leaves it out.
  if (body) envelope["proxy_body"] = *body;
  return envelope;
}

// Checks the body itself and then, one level down, its "data" object; the outer error wins. Any
// non-null "error" counts, so "error": false gives the text "false". Otherwise "success" must be
// the boolean false: {"success":false,"message":"full"} gives "full", and without a message the
// text is "success=false".
std::optional<std::string> ApiProxyClient::extractErrorFromBody(const std::optional<nlohmann::json>& body) {
  if (!body || !body->is_object()) return std::nullopt;
  auto errorIn = [](const nlohmann::json& object) -> std::optional<std::string> {
    auto error = object.find("error");
    if (error != object.end() && !error->is_null()) return textOf(*error);
    auto success = object.find("success");
    if (success != object.end() && success->is_boolean() && !success->get<bool>()) {
      auto message = object.find("message");
      if (message != object.end() && !message->is_null()) return textOf(*message);
      return std::string("success=false");
    }
    return std::nullopt;
  };
  if (auto error = errorIn(*body)) return error;
  auto data = body->find("data");
  if (data != body->end() && data->is_object()) return errorIn(*data);
  return std::nullopt;
}

tk::Future<ApiProxyResult> ApiProxyClient::post(std::string path, nlohmann::json body) const {
  return send(_client, _tag, "POST", std::move(path), std::move(body));
}

tk::Future<ApiProxyResult> ApiProxyClient::get(std::string path) const {
  return send(_client, _tag, "GET", std::move(path), std::nullopt);
}

tk::Future<ApiProxyResult> ApiProxyClient::delete_(std::string path) const {
  return send(_client, _tag, "DELETE", std::move(path), std::nullopt);
}

tk::Future<ApiProxyResult> ApiProxyClient::send(std::shared_ptr<SupabaseClient> client, std::string tag,
                                                std::string method, std::string path,
                                                std::optional<nlohmann::json> body) {
  // Built once and copied into each invocation, so the retry sends exactly what the first attempt
  // sent.
  auto request = envelope(method, path, body);
  // Whose call this is: a retry never goes out under another account's session.
  std::optional<std::string> callerId;
  // Read before the first co_await, since the session may change while the token is being
  // refreshed.
  if (const auto& session = client->auth().currentSession()) callerId = session->user.id;
  auto token = co_await resolveAccessToken(client, tag);
  if (!token) {
    tk::Log::debug("[{}] {}: no Supabase session", tag, path);
    co_return ApiProxyResult::failure("No Supabase session", 401);
  }
  auto result = co_await invokeOnce(client, tag, *token, path, request);
  // An empty status also differs from 401, so a failure that carries no status returns here and is
  // not repeated.
  if (result.statusCode() != 401) co_return result;

  tk::Log::debug("[{}] {}: 401 \u2014 trying session refresh", tag, path);
  auto& auth = client->auth();
  std::optional<std::string> retryToken;
  // The session is read again because a sign-out, a sign-in or another call's refresh may have
  // happened during the invocation.
  const auto& session = auth.currentSession();
  if (!session || session->user.id != callerId) {
    tk::Log::debug("[{}] {}: the session changed hands, no retry", tag, path);
    co_return result;
  }
  if (session->accessToken != *token) {
    // Another call refreshed meanwhile: its token is the one to use, and a
    // second refresh would only spend the rotated refresh token.
    retryToken = session->accessToken;
  } else {
    try {
      auto refreshed = co_await auth.refreshSession();
      // The refresh is shared app-wide: a sign-in meanwhile may have answered it.
      if (!refreshed.accessToken.empty() && refreshed.user.id == callerId) retryToken = refreshed.accessToken;
    } catch (const std::exception& e) {
      // A refresh token the service refuses has already ended the local session.
      tk::Log::debug("[{}] refreshSession failed: {}", tag, e.what());
    }
  }
  // There is one retry at most: its result is returned even when it is another 401. Without a
  // retry token the first 401 result stands.
  if (retryToken) result = co_await invokeOnce(client, tag, *retryToken, path, request);
  co_return result;
}

}  // namespace quorvel
