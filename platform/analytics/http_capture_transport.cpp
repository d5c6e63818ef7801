/*
 * Turns one capture batch into an HTTP POST and folds the response, or a thrown std::exception,
 * into the single yes or no that CaptureClient::flush uses to drop or requeue the batch.
 */
#include "platform/analytics/http_capture_transport.hpp"

#include <chrono>
#include <exception>

#include "toolkit/base/logger.hpp"

namespace platform {

namespace {
// Holds the client itself: the transport may go away while a batch is in flight.
tk::Future<bool> post(std::shared_ptr<HttpClient> http, HttpRequest request) {
  try {
    const auto response = co_await http->send(std::move(request));
    if (!response.ok()) tk::Log::debug("[Analytics] capture answered {}", response.status);
    co_return response.ok();
  } catch (const std::exception& error) {
    tk::Log::debug("[Analytics] capture failed: {}", error.what());
  }
  co_return false;
}
}  // namespace

tk::Future<bool> HttpCaptureTransport::send(std::string address, std::string jsonBody) {
  HttpRequest request;
  request.method = "POST";
  request.url = std::move(address);
  request.headers.set("Content-Type", "application/json");
  request.body = std::move(jsonBody);
  // CaptureClient sends one batch at a time, so an unanswered request holds up the later ones
  // until it ends.
  request.timeout = std::chrono::seconds(20);
  return post(_http, std::move(request));
}

}  // namespace platform
