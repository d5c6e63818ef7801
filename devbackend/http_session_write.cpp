/*
 * Turns a response value into a Beast message, sends it, and decides what the connection does
 * next. Both backend answers and early refusals from the reading side end in reply. After a
 * successful write with keepAlive it starts the next read; otherwise it shuts down the sending
 * side and the cycle ends.
 */
#include "devbackend/http_session.hpp"

#include <boost/beast/http/write.hpp>

#include <chrono>
#include <memory>
#include <string>

#include "devbackend/server.hpp"
#include "toolkit/base/logger.hpp"

namespace devbackend {

namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;

HttpResponse HttpSession::tooLarge() {
  return HttpResponse::json(413, {{"statusCode", "413"},
                                  {"error", "Payload too large"},
                                  {"message", "The request body exceeds the allowed size"}});
}

void HttpSession::reply(HttpResponse response, bool keepAlive) {
  // async_write uses the message after this function returns, so the callback shares ownership of
  // it; 11 means HTTP/1.1.
  auto out = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(response.status), 11);
  out->set(http::field::server, "quorvel-devbackend");
  // insert keeps repeated names, such as several Set-Cookie headers, where set would replace them.
  for (const auto& [name, value] : response.headers) out->insert(name, value);
  out->keep_alive(keepAlive);
  out->body() = std::move(response.body);
  out->prepare_payload();
  // Clearing follows prepare_payload so that a HEAD answer still carries the Content-Length of the
  // full body.
  if (_method == "HEAD") out->body().clear();
  if (_server.logRequests()) {
    // Paths only: query strings can carry tokens and keys.
    const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - _started).count();
    tk::Log::console("[http] {} {} {} {}B {:.1f}ms", _method.empty() ? "-" : _method, _path.empty() ? "-" : _path,
                     response.status, out->body().size(), elapsed);
  }
  auto self = std::static_pointer_cast<HttpSession>(shared_from_this());
  http::async_write(_stream, *out, [self, out, keepAlive](beast::error_code ec, std::size_t) {
    if (ec || !keepAlive) {
      beast::error_code ignored;
      self->_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
      return;
    }
    self->read();
  });
}

}  // namespace devbackend
