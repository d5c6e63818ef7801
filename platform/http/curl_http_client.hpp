#pragma once

#include <memory>
#include <string>

#include "platform/http/http_client.hpp"
#include "toolkit/async/event_loop.hpp"

namespace platform {

// HttpClient over libcurl. Transfers run on one thread of the client's own
// (a curl multi handle); heads, chunks and results are posted back to the loop
// that made the request. TLS peers are always verified. Create and destroy it
// on the loop's thread, before the loop goes away; requests still running when
// it is destroyed fail with HttpError::Kind::cancelled.
class CurlHttpClient final : public HttpClient {
 public:
  struct Options {
    // Certificate bundle; empty uses the system's.
    std::string caFile;
    long maxConnectionsPerHost = 6;
  };

  CurlHttpClient();
  explicit CurlHttpClient(Options options);
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;
  ~CurlHttpClient() override;

  tk::Future<HttpResponse> send(HttpRequest request) override;
  tk::Future<HttpStreamedResponse> sendStreamed(HttpRequest request) override;

  class Engine;
  struct Pending;

 private:
  tk::EventLoop& _loop;
  std::shared_ptr<Pending> _pending;  // loop side: who waits for what
  std::shared_ptr<Engine> _engine;    // the curl thread
};

}  // namespace platform
