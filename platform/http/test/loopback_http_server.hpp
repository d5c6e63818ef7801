/*
 * An accept thread gives each connection a thread of its own, which reads a request, asks the
 * handler for a reply and writes it, until the client leaves or the reply's mode ends the
 * connection. Connection threads share the handler, the request counter and the list of open
 * sockets, so a handler must cope with calls from several threads at once. The news that a client
 * has left travels as a task to the event loop, where tests read the flag.
 */
#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for the transport tests: one thread per
// connection, blocking I/O, answers scripted by a handler.
#include <sys/socket.h>

#include <boost/asio.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/http/http_headers.hpp"
#include "toolkit/async/event_loop.hpp"

namespace platform::testing {

// The port is listening when the constructor returns, so url() can be used at once. A loop passed
// in must outlive the server, because connection threads post to it.
class LoopbackHttpServer {
 public:
  struct Request {
    std::string method;
    std::string target;
    HttpHeaders headers;
    std::string body;
  };
  // The defaults make a "200 OK" with an empty body.
  struct Reply {
    enum class Mode {
      normal,   // the chunks, then the end
      hang,     // never answers; waits for the client to go
      endless,  // head, then chunks until the client goes away
    };
    int status = 200;
    std::string reason = "OK";
    // serve() adds Content-Length or Transfer-Encoding itself, so these should hold neither.
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::string> chunks;  // one Content-Length body unless chunked
    bool chunked = false;
    Mode mode = Mode::normal;
  };
  using Handler = std::function<Reply(const Request&)>;

  // `loop`: told (from the server's thread) when an endless or hanging answer
  // sees its client leave; the server holds a keep-alive on it meanwhile.
  explicit LoopbackHttpServer(Handler handler, tk::EventLoop* loop = nullptr)
      : _handler(std::move(handler)), _loop(loop), _acceptor(_ioc) {
    namespace ip = boost::asio::ip;
    ip::tcp::endpoint endpoint(ip::make_address("127.0.0.1"), 0);
    _acceptor.open(endpoint.protocol());
    _acceptor.set_option(ip::tcp::acceptor::reuse_address(true));
    _acceptor.bind(endpoint);
    _acceptor.listen();
    _port = _acceptor.local_endpoint().port();
    // Started last, when the port is known and the acceptor listens.
    _acceptThread = std::thread([this] { acceptLoop(); });
  }

  // The threads hold a pointer to this object, so it must stay where it is.
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  ~LoopbackHttpServer() {
    // Set before the connect below, so that acceptLoop() sees it as soon as accept returns.
    _stopping = true;
    {
      // Wake the blocking accept.
      boost::asio::io_context ioc;
      boost::asio::ip::tcp::socket s(ioc);
      boost::system::error_code ec;
      s.connect({boost::asio::ip::make_address("127.0.0.1"), _port}, ec);
    }
    // After this nobody adds connections or sockets, so the steps below see the final lists.
    _acceptThread.join();
    {
      std::lock_guard lock(_mutex);
      // Shutting down wakes a thread blocked in a read or write but leaves the descriptor open;
      // its own thread closes it.
      for (int fd : _openSockets) ::shutdown(fd, SHUT_RDWR);
    }
    // Joined without the lock, since each serve() needs the mutex to finish.
    for (auto& t : _connections) t.join();
  }

  std::string url(const std::string& target) const { return "http://127.0.0.1:" + std::to_string(_port) + target; }
  unsigned short port() const { return _port; }
  int requestCount() const { return _requests.load(); }
  // Set (on the loop) when an endless or hanging answer saw its client leave.
  bool clientLeft() const { return _clientLeft; }

 private:
  using Socket = boost::asio::ip::tcp::socket;

  void acceptLoop() {
    for (;;) {
      auto socket = std::make_unique<Socket>(_ioc);
      boost::system::error_code ec;
      _acceptor.accept(*socket, ec);
      if (_stopping || ec) return;
      {
        std::lock_guard lock(_mutex);
        // Listed before its thread starts, so serve() always finds the entry it removes at the
        // end.
        _openSockets.push_back(socket->native_handle());
      }
      // The socket moves into the thread's function, which owns it until serve() returns.
      _connections.emplace_back([this, s = std::move(socket)]() mutable { serve(*s); });
    }
  }

  // Reads one request and returns false when the client has closed or a read fails. The buffer is
  // kept between calls, because bytes of the next request may already be in it.
  static bool readRequest(Socket& s, std::string& buffer, Request& out) {
    boost::system::error_code ec;
    // May read beyond the blank line; headEnd counts only up to and including it, so the erase
    // below leaves the start of the body.
    const auto headEnd = boost::asio::read_until(s, boost::asio::dynamic_buffer(buffer), "\r\n\r\n", ec);
    if (ec) return false;
    std::string head = buffer.substr(0, headEnd);
    buffer.erase(0, headEnd);
    std::size_t pos = head.find("\r\n");
    const std::string line = head.substr(0, pos);
    // For "GET /x HTTP/1.1" the spaces are at 3 and 6, which gives the method "GET" and a target
    // of 6 - 3 - 1 = 2 characters, "/x".
    const auto sp1 = line.find(' ');
    const auto sp2 = line.find(' ', sp1 + 1);
    out = Request{};
    out.method = line.substr(0, sp1);
    out.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    std::size_t length = 0;
    // pos stands on the line break before the next field, hence the + 2. The empty field of the
    // blank line ends the loop.
    while (pos + 2 < head.size()) {
      const auto next = head.find("\r\n", pos + 2);
      const std::string field = head.substr(pos + 2, next - pos - 2);
      pos = next;
      if (field.empty()) break;
      const auto colon = field.find(':');
      std::string name = field.substr(0, colon);
      std::string value = field.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      if (headerNameEquals(name, "Content-Length")) length = std::stoul(value);
      out.headers.add(std::move(name), std::move(value));
    }
    // Part of the body may have come with the head: with a length of 10 and 4 bytes buffered, 6
    // more are read. Without a Content-Length the body is empty.
    if (buffer.size() < length) {
      boost::asio::read(s, boost::asio::dynamic_buffer(buffer), boost::asio::transfer_exactly(length - buffer.size()),
                        ec);
      if (ec) return false;
    }
    out.body = buffer.substr(0, length);
    buffer.erase(0, length);
    return true;
  }

  void serve(Socket& s) {
    std::string buffer;
    Request request;
    boost::system::error_code ec;
    while (readRequest(s, buffer, request)) {
      ++_requests;
      const Reply reply = _handler(request);
      if (reply.mode == Reply::Mode::hang) {
        // Taken before blocking, so that the loop is held for the whole wait.
        auto keep = keepAlive();
        char byte;
        s.read_some(boost::asio::buffer(&byte, 1), ec);  // until the client goes
        tellClientLeft(std::move(keep));
        break;
      }
      std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
      for (const auto& [n, v] : reply.headers) head += n + ": " + v + "\r\n";
      // An endless body has no length to announce, so it must be chunked.
      const bool chunked = reply.chunked || reply.mode == Reply::Mode::endless;
      std::string body;
      for (const auto& c : reply.chunks) body += c;
      head += chunked ? "Transfer-Encoding: chunked\r\n" : "Content-Length: " + std::to_string(body.size()) + "\r\n";
      head += "\r\n";
      boost::asio::write(s, boost::asio::buffer(head), ec);
      if (ec) break;
      auto writeChunk = [&](const std::string& c) {
        char size[32];
        // The size goes out in hex: 4096 bytes become "1000".
        std::snprintf(size, sizeof size, "%zx\r\n", c.size());
        std::string framed = size + c + "\r\n";
        boost::asio::write(s, boost::asio::buffer(framed), ec);
      };
      if (reply.mode == Reply::Mode::endless) {
        auto keep = keepAlive();
        // Only the first chunk is repeated. It must not be empty, because a chunk of size 0 marks
        // the end of a chunked body.
        const std::string chunk = reply.chunks.empty() ? std::string("data: tick\n\n") : reply.chunks.front();
        // Blocks once the client stops reading; fails once it has gone.
        while (!ec) writeChunk(chunk);
        tellClientLeft(std::move(keep));
        break;
      }
      if (chunked) {
        for (const auto& c : reply.chunks) writeChunk(c);
        // The zero-size chunk ends the body; without it the client would wait for more.
        boost::asio::write(s, boost::asio::buffer(std::string("0\r\n\r\n")), ec);
      } else {
        boost::asio::write(s, boost::asio::buffer(body), ec);
      }
      if (ec) break;
    }
    // The entry goes before the descriptor is closed, under one lock. Otherwise the destructor
    // could shut down a number that the system has since given to another socket.
    std::lock_guard lock(_mutex);
    std::erase(_openSockets, s.native_handle());
    s.close(ec);
  }

  std::optional<tk::EventLoop::KeepAlive> keepAlive() {
    std::optional<tk::EventLoop::KeepAlive> keep;
    if (_loop != nullptr) keep.emplace(*_loop);
    return keep;
  }

  void tellClientLeft(std::optional<tk::EventLoop::KeepAlive> keep) {
    if (_loop == nullptr) return;
    // The keep-alive travels inside the task, so it is not released before the flag is set. The
    // task uses this, so the server must still exist when the loop runs it.
    _loop->postFromAnyThread([this, k = std::move(keep)] { _clientLeft = true; });
  }

  Handler _handler;
  tk::EventLoop* _loop;
  boost::asio::io_context _ioc;
  boost::asio::ip::tcp::acceptor _acceptor;
  unsigned short _port = 0;
  std::atomic<bool> _stopping{false};
  std::atomic<int> _requests{0};
  bool _clientLeft = false;  // loop thread
  std::thread _acceptThread;
  std::vector<std::thread> _connections;  // accept thread, then the destructor
  std::mutex _mutex;
  // Descriptors owned by the connection threads, guarded by _mutex.
  std::vector<int> _openSockets;
};

}  // namespace platform::testing
