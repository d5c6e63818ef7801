/*
 * Takes a connection from a URL to an open WebSocket. start() resolves the host, onResolve()
 * connects, onConnect() adds the TLS handshake when Secure, and handshake() upgrades to WebSocket
 * and starts the read loop. Each step begins in the previous one's handler, and a failure at any
 * of them goes through fail(), whose error kind tells which sort of step broke.
 */
#pragma once

// Connection's members that open it: resolve, connect, TLS and WebSocket
// handshakes. Only the units that instantiate them include this.

#include <boost/asio/ssl/error.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "platform/http/detail/beast_connection.hpp"

namespace platform::beast_detail {

namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
using tcp = boost::asio::ip::tcp;

template <bool Secure>
Connection<Secure>::Connection(BeastWebSocketConnector::Impl& impl, Url url, WebSocketRequest request,
                               tk::EventLoop& loop, std::weak_ptr<BeastWebSocket> owner)
    : _ws(makeStream(impl)),
      _resolver(impl.ioc),
      _url(std::move(url)),
      _request(std::move(request)),
      _loop(&loop),
      _keepAlive(std::in_place, loop),
      _owner(std::move(owner)) {}

template <bool Secure>
websocket::stream<typename Connection<Secure>::Next> Connection<Secure>::makeStream(
    BeastWebSocketConnector::Impl& impl) {
  // The arguments are passed on to the layer below, and only ssl_stream takes a context, so the
  // branch must be chosen at compile time.
  if constexpr (Secure) {
    return websocket::stream<Next>(impl.ioc, impl.tlsContext());
  } else {
    return websocket::stream<Next>(impl.ioc);
  }
}

template <bool Secure>
void Connection<Secure>::start() {
  _resolver.async_resolve(_url.host, _url.port,
                          [self = this->shared_from_this()](beast::error_code ec, tcp::resolver::results_type r) {
                            self->onResolve(ec, std::move(r));
                          });
}

template <bool Secure>
void Connection<Secure>::onResolve(beast::error_code ec, tcp::resolver::results_type results) {
  if (ec) return fail(HttpError::Kind::connection, "resolve", ec);
  // Closing the socket doesn't stop a running resolve, so a close() made meanwhile is noticed
  // here, before a connect would open the socket again.
  if (_closing) return end(std::make_exception_ptr(HttpError(HttpError::Kind::cancelled, where() + ": closed")));
  // One deadline, counted from here, covers both the TCP connect and the TLS handshake; it is
  // lifted in handshake().
  beast::get_lowest_layer(_ws).expires_after(_request.timeout);
  beast::get_lowest_layer(_ws).async_connect(
      results, [self = this->shared_from_this()](beast::error_code e, const tcp::endpoint&) { self->onConnect(e); });
}

template <bool Secure>
void Connection<Secure>::onConnect(beast::error_code ec) {
  if (ec) {
    // The stream reports its own expired deadline as beast::error::timeout; anything else, such as
    // a refused connection, is a connection error.
    const auto kind = ec == beast::error::timeout ? HttpError::Kind::timeout : HttpError::Kind::connection;
    return fail(kind, "connect", ec);
  }
  if constexpr (Secure) {
    auto& tlsStream = _ws.next_layer();
    // The name travels in the first TLS message, so it must be set before the handshake; a server
    // with several hosts picks its certificate by it.
    if (!SSL_set_tlsext_host_name(tlsStream.native_handle(), _url.host.c_str())) {
      return fail(HttpError::Kind::tls, "server name",
                  beast::error_code(static_cast<int>(::ERR_get_error()), net::error::get_ssl_category()));
    }
    // Checks that the certificate was issued for this host, not merely that its chain is valid.
    // The callback runs during the handshake, so it too has to be in place first.
    tlsStream.set_verify_callback(ssl::host_name_verification(_url.host));
    tlsStream.async_handshake(ssl::stream_base::client, [self = this->shared_from_this()](beast::error_code e) {
      if (e) return self->fail(HttpError::Kind::tls, "TLS handshake", e);
      self->handshake();
    });
  } else {
    handshake();
  }
}

template <bool Secure>
void Connection<Secure>::handshake() {
  // The WebSocket stream has timeouts of its own, and the TCP deadline left running would cut off
  // the open connection later.
  beast::get_lowest_layer(_ws).expires_never();
  websocket::stream_base::timeout timeouts{};
  timeouts.handshake_timeout = _request.timeout;
  // A quiet connection may stay open indefinitely; only the handshake is limited in time.
  timeouts.idle_timeout = websocket::stream_base::none();
  timeouts.keep_alive_pings = false;
  _ws.set_option(timeouts);
  // Runs after Beast has filled in the upgrade request, and set() replaces a field of the same
  // name instead of adding a second.
  _ws.set_option(websocket::stream_base::decorator([headers = _request.headers](websocket::request_type& req) {
    for (const auto& [name, value] : headers) req.set(name, value);
  }));
  // Builds the Host value: the port is left out when it is the scheme's default, and an IPv6
  // address gets brackets so its colons can't be taken for the port's. Secure with example.com and
  // 443 gives "example.com", with 8443 "example.com:8443"; ::1 with 8080 gives "[::1]:8080".
  const bool defaultPort = (_url.port == (Secure ? "443" : "80"));
  const bool v6 = _url.host.find(':') != std::string::npos;
  std::string host = v6 ? "[" + _url.host + "]" : _url.host;
  if (!defaultPort) host += ":" + _url.port;
  _ws.async_handshake(host, _url.target(), [self = this->shared_from_this()](beast::error_code ec) {
    if (ec) {
      const auto kind = ec == beast::error::timeout ? HttpError::Kind::timeout : HttpError::Kind::protocol;
      return self->fail(kind, "handshake", ec);
    }
    self->_open = true;
    // Posted before the first read starts, so the opening is queued ahead of any message.
    self->_loop->postFromAnyThread([owner = self->_owner] { notifyOpened(owner); });
    if (self->_closing) {
      self->sendClose();
      return;
    }
    self->read();
  });
}

}  // namespace platform::beast_detail
