#pragma once

// Private to the server's sources: the HTTP side of one connection. Reading a
// request and writing its answer are compiled in two units (http_session.cpp,
// http_session_write.cpp): Beast's operations take long to instantiate.

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <chrono>
#include <optional>
#include <string>

#include "devbackend/session.hpp"

namespace devbackend {

struct HttpResponse;

class HttpSession final : public Session {
 public:
  HttpSession(boost::asio::ip::tcp::socket socket, Server& server);

  void start();
  void close() override;

 private:
  void read();
  void onHeader(boost::beast::error_code ec);
  void onRead(boost::beast::error_code ec);
  void reply(HttpResponse response, bool keepAlive);
  static HttpResponse tooLarge();

  boost::beast::tcp_stream _stream;
  Server& _server;
  boost::beast::flat_buffer _buffer;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> _parser;
  std::string _remote;
  std::string _method;
  std::string _path;
  std::chrono::steady_clock::time_point _started{};
};

}  // namespace devbackend
