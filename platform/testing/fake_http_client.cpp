/*
 * Plays a scripted server behind the HttpClient interface. send() and sendStreamed() log the
 * request and ask next() for an answer, then fail, park an Exchange for the test, or post the
 * delivery to the current event loop. A buffered exchange completes one future with the whole
 * response; a streamed one completes its head first and then feeds the body through a stream
 * controller. Scripted answers arrive only when the loop runs.
 */
#include "platform/testing/fake_http_client.hpp"

#include "platform/http/url.hpp"

namespace platform::testing {

FakeHttpClient::Answer FakeHttpClient::Answer::json(int status, const nlohmann::json& body, HttpHeaders headers) {
  // A content type given by the caller wins over the default.
  if (!headers.contains("Content-Type")) headers.set("Content-Type", "application/json; charset=utf-8");
  return Answer{.status = status, .headers = std::move(headers), .chunks = {body.dump()}};
}

FakeHttpClient::Answer FakeHttpClient::Answer::text(int status, std::string body, std::string contentType) {
  return Answer{.status = status, .headers = {{"Content-Type", std::move(contentType)}}, .chunks = {std::move(body)}};
}

FakeHttpClient::Answer FakeHttpClient::Answer::empty(int status, HttpHeaders headers) {
  return Answer{.status = status, .headers = std::move(headers)};
}

FakeHttpClient::Answer FakeHttpClient::Answer::chunked(int status, HttpHeaders headers,
                                                       std::vector<std::string> chunks) {
  return Answer{.status = status, .headers = std::move(headers), .chunks = std::move(chunks)};
}

FakeHttpClient::Answer FakeHttpClient::Answer::fail(HttpError error) { return Answer{.failure = std::move(error)}; }

std::string FakeHttpClient::Answer::body() const {
  std::string out;
  for (const auto& c : chunks) out += c;
  return out;
}

namespace {
// An answer without a reason gets the standard phrase of its status, such as "OK" for 200.
std::string reasonOf(const FakeHttpClient::Answer& a) {
  return a.reason.empty() ? std::string(reasonPhraseFor(a.status)) : a.reason;
}
}  // namespace

// Answers the exchange in one go and throws if it was answered before. That includes a streamed
// exchange whose head went out through respondHead(): it must be continued with push() and
// finish() or failBody().
void FakeHttpClient::Exchange::respond(Answer answer) {
  if (_answered) throw std::logic_error("exchange already answered");
  if (answer.failure) {
    _answered = true;
    // open() made just one of the two completers, depending on the kind of request, so one of
    // these lines applies.
    if (_whole) _whole->completeError(*answer.failure);
    if (_head) _head->completeError(*answer.failure);
    return;
  }
  if (!_streamed) {
    _answered = true;
    // A single chunk is moved out instead of copied; otherwise the chunks are joined, so {"ab",
    // "cd"} gives "abcd" and no chunks give an empty body.
    auto body = answer.chunks.size() == 1 ? std::move(answer.chunks[0]) : answer.body();
    _whole->complete(HttpResponse{answer.status, reasonOf(answer), std::move(answer.headers), std::move(body)});
    return;
  }
  // The head has to come first: it hands the caller the stream on which the chunks then arrive.
  respondHead(answer.status, answer.headers);
  for (const auto& c : answer.chunks) push(c);
  if (answer.bodyFailure) {
    failBody(*answer.bodyFailure);
  } else {
    finish();
  }
}

void FakeHttpClient::Exchange::respondHead(int status, HttpHeaders headers) {
  if (!_streamed || _answered) throw std::logic_error("not a streamed exchange waiting for its head");
  _answered = true;
  _head->complete(HttpStreamedResponse{status, std::string(reasonPhraseFor(status)), std::move(headers),
                                       _body->stream()});
}

void FakeHttpClient::Exchange::push(std::string chunk) {
  // Chunks after a cancel or a close are dropped silently, so a test may go on pushing. Like
  // finish() and failBody(), this needs a streamed exchange, because only those have a body
  // controller.
  if (_cancelled || _body->isClosed()) return;
  _body->add(std::move(chunk));
}

void FakeHttpClient::Exchange::finish() {
  if (!_cancelled) _body->close();
}

void FakeHttpClient::Exchange::failBody(const HttpError& error) {
  if (_cancelled) return;
  // The error goes in before the close, so the listener sees the failure and then the end.
  _body->addError(std::make_exception_ptr(error));
  _body->close();
}

// Sets up only the parts that the kind of request needs: a head completer and a body controller
// when streamed, otherwise one completer for the whole response.
std::shared_ptr<FakeHttpClient::Exchange> FakeHttpClient::open(HttpRequest request, bool streamed) {
  auto exchange = std::make_shared<Exchange>();
  exchange->_request = std::move(request);
  exchange->_streamed = streamed;
  if (streamed) {
    exchange->_head.emplace();
    exchange->_body.emplace();
    // The exchange owns the controller and the controller owns this callback; a strong pointer
    // here would form a cycle and the exchange would never be freed.
    exchange->_body->setOnCancel([weak = std::weak_ptr<Exchange>(exchange)] {
      if (auto e = weak.lock()) {
        // A cancel after the body has closed does not count, so isCancelled() means that the
        // listener left early.
        if (!e->_body->isClosed()) e->_cancelled = true;
      }
    });
  } else {
    exchange->_whole.emplace();
  }
  return exchange;
}

// Consults the handler first; when it passes, the front of the queue is taken. A request that the
// handler answers leaves the queue untouched, so queued answers wait for the requests it declines.
std::optional<std::variant<FakeHttpClient::Answer, FakeHttpClient::Deferred>> FakeHttpClient::next(
    const HttpRequest& request) {
  if (_handler) {
    if (auto answer = _handler(request)) return std::move(*answer);
  }
  if (_queue.empty()) return std::nullopt;
  auto front = std::move(_queue.front());
  _queue.pop_front();
  return front;
}

tk::Future<HttpResponse> FakeHttpClient::send(HttpRequest request) {
  // Logged before an answer is sought, so requests without a script show up too. A copy is kept
  // because the request may be moved into an exchange below.
  if (_recording) _requests.push_back(request);
  auto scripted = next(request);
  if (!scripted) {
    return tk::Future<HttpResponse>::error(
        HttpError(HttpError::Kind::other, "no scripted answer for " + request.method + " " + request.url));
  }
  if (std::holds_alternative<Deferred>(*scripted)) {
    auto exchange = open(std::move(request), false);
    // The list shares ownership, which lets the test find the exchange and answer it after this
    // call has returned.
    _exchanges.push_back(exchange);
    return exchange->_whole->future();
  }
  tk::Completer<HttpResponse> completer;
  auto future = completer.future();
  auto& answer = std::get<Answer>(*scripted);
  if (answer.failure) {
    // The failure is copied into the task, since the scripted answer is a local that is gone when
    // the task runs.
    tk::EventLoop::current().post(
        [completer = std::move(completer), failure = *answer.failure]() mutable { completer.completeError(failure); });
    return future;
  }
  // The answer is made now and delivered on a later turn, as a network would.
  auto body = answer.chunks.size() == 1 ? std::move(answer.chunks[0]) : answer.body();
  auto response = std::make_unique<HttpResponse>(
      HttpResponse{answer.status, reasonOf(answer), std::move(answer.headers), std::move(body)});
  tk::EventLoop::current().post([completer = std::move(completer), response = std::move(response)]() mutable {
    completer.complete(std::move(*response));
  });
  return future;
}

tk::Future<HttpStreamedResponse> FakeHttpClient::sendStreamed(HttpRequest request) {
  if (_recording) _requests.push_back(request);
  auto scripted = next(request);
  if (!scripted) {
    return tk::Future<HttpStreamedResponse>::error(
        HttpError(HttpError::Kind::other, "no scripted answer for " + request.method + " " + request.url));
  }
  // Scripted streams go through an exchange as well, so respond() delivers both kinds in the same
  // way.
  auto exchange = open(std::move(request), true);
  auto future = exchange->_head->future();
  if (std::holds_alternative<Deferred>(*scripted)) {
    _exchanges.push_back(exchange);
  } else {
    // The task holds the exchange alive until its turn. It is not added to the list, so
    // exchanges() and pendingExchange() show deferred requests only.
    tk::EventLoop::current().post(
        [exchange, answer = std::get<Answer>(std::move(*scripted))]() mutable { exchange->respond(std::move(answer)); });
  }
  return future;
}

// Exchanges are appended as requests arrive, so the first unanswered one is the oldest. Gives null
// when none is waiting.
std::shared_ptr<FakeHttpClient::Exchange> FakeHttpClient::pendingExchange() const {
  for (const auto& e : _exchanges) {
    if (!e->isAnswered()) return e;
  }
  return nullptr;
}

// Offsets count from the start of the text, must not pass its end, and give one piece more than
// there are offsets. A repeated offset gives an empty piece: "abcd" cut at {2, 2} is "ab", "",
// "cd".
std::vector<std::string> splitAt(const std::string& text, const std::vector<std::size_t>& offsets) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (auto at : offsets) {
    out.push_back(text.substr(from, at - from));
    from = at;
  }
  out.push_back(text.substr(from));
  return out;
}

}  // namespace platform::testing
