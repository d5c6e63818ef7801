#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/http/http_client.hpp"
#include "platform/http/http_error.hpp"
#include "toolkit/async/completer.hpp"
#include "toolkit/async/stream_controller.hpp"
#include "toolkit/base/json.hpp"

namespace platform::testing {

// A scripted HttpClient for tests. Every request is logged. Answers come, in
// this order of preference, from the handler, from the queue of scripted
// answers (in order), or fail with "no scripted answer". Scripted answers are
// delivered on a later loop turn, as a real transport's are; a deferred one
// waits until the test gives it. Streamed answers deliver their body in the
// scripted chunks, so a test chooses every byte boundary.
class FakeHttpClient final : public HttpClient {
 public:
  struct Answer {
    int status = 200;
    std::string reason;  // the standard phrase when empty
    HttpHeaders headers;
    std::vector<std::string> chunks;  // the body: joined for send(), one event each for sendStreamed()
    std::optional<HttpError> failure;  // instead of an answer
    std::optional<HttpError> bodyFailure;  // streamed: after the chunks, instead of the end

    static Answer json(int status, const nlohmann::json& body, HttpHeaders headers = {});
    static Answer text(int status, std::string body, std::string contentType = "text/plain");
    static Answer empty(int status, HttpHeaders headers = {});
    static Answer chunked(int status, HttpHeaders headers, std::vector<std::string> chunks);
    static Answer fail(HttpError error);
    std::string body() const;
  };

  // A request whose answer the test gives later (see deferNext()).
  class Exchange {
   public:
    const HttpRequest& request() const { return _request; }
    bool isAnswered() const { return _answered; }
    // Buffered or streamed alike: the whole scripted answer.
    void respond(Answer answer);
    // Streamed requests, piece by piece.
    void respondHead(int status, HttpHeaders headers = {});
    void push(std::string chunk);
    void finish();
    void failBody(const HttpError& error);
    // The listener cancelled the body (the transfer would stop).
    bool isCancelled() const { return _cancelled; }

   private:
    friend class FakeHttpClient;
    HttpRequest _request;
    bool _streamed = false;
    bool _answered = false;
    bool _cancelled = false;
    std::optional<tk::Completer<HttpResponse>> _whole;
    std::optional<tk::Completer<HttpStreamedResponse>> _head;
    std::optional<tk::StreamController<std::string>> _body;
  };

  using Handler = std::function<std::optional<Answer>(const HttpRequest&)>;

  FakeHttpClient() = default;

  tk::Future<HttpResponse> send(HttpRequest request) override;
  tk::Future<HttpStreamedResponse> sendStreamed(HttpRequest request) override;

  // Asked first for every request; nothing means "not mine".
  void setHandler(Handler handler) { _handler = std::move(handler); }
  void enqueue(Answer answer) { _queue.emplace_back(std::move(answer)); }
  // The next request that the queue answers waits for the test instead.
  void deferNext() { _queue.emplace_back(Deferred{}); }

  // Off: requests are not kept (benchmarks that send many).
  void setRecording(bool on) { _recording = on; }

  const std::vector<HttpRequest>& requests() const { return _requests; }
  const HttpRequest& lastRequest() const { return _requests.back(); }
  // Deferred requests, oldest first; answered ones stay listed.
  const std::vector<std::shared_ptr<Exchange>>& exchanges() const { return _exchanges; }
  std::shared_ptr<Exchange> pendingExchange() const;  // the oldest unanswered one
  void clearLog() { _requests.clear(); }

 private:
  struct Deferred {};
  std::shared_ptr<Exchange> open(HttpRequest request, bool streamed);
  std::optional<std::variant<Answer, Deferred>> next(const HttpRequest& request);

  Handler _handler;
  std::deque<std::variant<Answer, Deferred>> _queue;
  std::vector<HttpRequest> _requests;
  std::vector<std::shared_ptr<Exchange>> _exchanges;
  bool _recording = true;
};

// `text` cut at the given offsets (ascending): {"ab", "cd"} for ("abcd", {2}).
std::vector<std::string> splitAt(const std::string& text, const std::vector<std::size_t>& offsets);

}  // namespace platform::testing
