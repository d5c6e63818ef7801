/*
 * Runs HTTP transfers on a curl thread and completes them on the event loop the client was made
 * on. A request is checked, its completers are filed under a fresh id, and a transfer is queued
 * for the engine. The curl thread drives its transfers through one multi handle and posts heads,
 * body chunks and results to the loop, where the id finds the entry again; if the entry is gone,
 * the post does nothing. Destruction joins the curl thread first and then fails whatever is still
 * pending.
 */
#include "platform/http/curl_http_client.hpp"

#include <curl/curl.h>

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/http/http_error.hpp"
#include "platform/http/url.hpp"
#include "toolkit/async/completer.hpp"
#include "toolkit/async/stream_controller.hpp"

namespace platform {

namespace {

// A local static is initialised once even when several threads arrive together, so further clients
// don't run curl's global set-up again.
void globalInit() {
  static const bool done = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return true;
  }();
  (void)done;
}

struct Head {
  int status = 0;
  std::string reason;
  HttpHeaders headers;
};

// The result is a view into the caller's characters and must not outlive them. The casts matter
// because isspace is undefined for negative char values.
std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())) != 0) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())) != 0) s.remove_suffix(1);
  return s;
}

// Sorts curl's codes into the kinds callers can act on; a code not listed stays "other". The text
// in where must already be redacted, as it goes into the message unchanged.
HttpError errorFor(CURLcode code, const std::string& where, const char* detail) {
  using Kind = HttpError::Kind;
  Kind kind = Kind::other;
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
      kind = Kind::connection;
      break;
    case CURLE_OPERATION_TIMEDOUT:
      kind = Kind::timeout;
      break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
      kind = Kind::tls;
      break;
    case CURLE_PARTIAL_FILE:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_BAD_CONTENT_ENCODING:
      kind = Kind::protocol;
      break;
    default:
      break;
  }
  std::string message = where + ": " + curl_easy_strerror(code);
  // curl's detail text can quote the address it tried; keep only what has no query.
  if (detail != nullptr && *detail != '\0' && std::string_view(detail).find('?') == std::string_view::npos) {
    message += " (" + std::string(trim(detail)) + ")";
  }
  return HttpError(kind, message);
}

}  // namespace

// Loop side: the completers and body streams of the transfers in flight, by id.
// Touched only on the loop's thread.
struct CurlHttpClient::Pending {
  // A plain send fills whole; a streamed one fills head and body. Head is emptied when the
  // response head is delivered, so one still filled at the end means that none came.
  struct Entry {
    std::optional<tk::Completer<HttpResponse>> whole;
    std::optional<tk::Completer<HttpStreamedResponse>> head;
    std::optional<tk::StreamController<std::string>> body;
  };
  std::unordered_map<std::uint64_t, Entry> entries;
};

// The curl thread. Commands reach it through a locked queue and a multi wakeup;
// it answers only by posting to the loop, and never touches loop-side objects.
class CurlHttpClient::Engine {
 public:
  // Built on the loop's thread, then handed over to the curl thread. curl keeps its address as
  // callback data, so it can't be copied and must stay where it is while the handle is in use.
  struct Transfer {
    std::uint64_t id = 0;
    bool streamed = false;
    HttpRequest request;
    std::string where;  // method and redacted address, for messages
    // Null until add() runs, so a transfer still waiting in the queue can be destroyed without
    // touching curl.
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    curl_mime* mime = nullptr;
    // curl writes its detail text here, so the buffer must live as long as the easy handle.
    char errorText[CURL_ERROR_SIZE] = {};
    Head head;
    bool headPosted = false;
    std::string body;
    tk::EventLoop* loop = nullptr;
    // Keeps the loop alive while an answer is still due.
    std::optional<tk::EventLoop::KeepAlive> keepAlive;
    std::weak_ptr<Pending> pending;

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    // The easy handle goes first because it refers to the header list and the mime data. It must
    // already be out of the multi handle, as drop(), finish() and the engine's destructor see to.
    ~Transfer() {
      if (easy != nullptr) curl_easy_cleanup(easy);
      if (headerList != nullptr) curl_slist_free_all(headerList);
      if (mime != nullptr) curl_mime_free(mime);
    }

    template <class F>
    void post(F fn) {
      // The pending table is held weakly, so a post that runs after the client is gone does
      // nothing.
      loop->postFromAnyThread([weak = pending, fn = std::move(fn)]() mutable {
        if (auto p = weak.lock()) fn(*p);
      });
    }
    // The last post of a transfer carries its keep-alive, so the loop knows
    // nothing more comes once it has run.
    template <class F>
    void postLast(F fn) {
      loop->postFromAnyThread([weak = pending, fn = std::move(fn), keep = std::move(keepAlive)]() mutable {
        if (auto p = weak.lock()) fn(*p);
      });
      // Moving from an optional leaves it engaged, so the emptied value is cleared explicitly.
      keepAlive.reset();
    }
  };

  // The thread starts last, since run() uses the multi handle at once.
  explicit Engine(Options options) : _options(std::move(options)) {
    globalInit();
    _multi = curl_multi_init();
    curl_multi_setopt(_multi, CURLMOPT_MAX_HOST_CONNECTIONS, _options.maxConnectionsPerHost);
    _thread = std::thread([this] { run(); });
  }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The flag is set under the lock and the wakeup cuts a waiting poll short. Only after the join
  // may this thread touch the multi handle; each easy handle leaves it before being cleaned up.
  // Transfers still in the queue are destroyed with it.
  ~Engine() {
    {
      std::lock_guard lock(_mutex);
      _stopping = true;
    }
    curl_multi_wakeup(_multi);
    _thread.join();
    for (auto& [id, t] : _transfers) curl_multi_remove_handle(_multi, t->easy);
    _transfers.clear();
    curl_multi_cleanup(_multi);
  }

  void start(std::unique_ptr<Transfer> transfer) {
    {
      std::lock_guard lock(_mutex);
      _commands.emplace_back(std::move(transfer));
    }
    // A wakeup sent while the curl thread isn't polling makes its next poll return at once, so the
    // command isn't left waiting.
    curl_multi_wakeup(_multi);
  }

  // Commands keep their order, so a cancel can't overtake the start of its transfer. If the
  // transfer has already finished, drop() finds nothing and returns.
  void cancel(std::uint64_t id) {
    {
      std::lock_guard lock(_mutex);
      _commands.emplace_back(id);
    }
    curl_multi_wakeup(_multi);
  }

 private:
  using Command = std::variant<std::unique_ptr<Transfer>, std::uint64_t>;

  void run() {
    for (;;) {
      std::vector<Command> commands;
      {
        std::lock_guard lock(_mutex);
        if (_stopping) return;
        // The whole batch is swapped out, so the lock isn't held while curl works and callers on
        // the loop hardly wait.
        commands.swap(_commands);
      }
      for (auto& c : commands) {
        if (auto* t = std::get_if<std::unique_ptr<Transfer>>(&c)) {
          add(std::move(*t));
        } else {
          drop(std::get<std::uint64_t>(c));
        }
      }
      int running = 0;
      curl_multi_perform(_multi, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(_multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* raw = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
        // The result is passed by value because finish() removes the handle, after which curl's
        // message is no longer valid.
        finish(raw->id, msg->data.result);
      }
      // Sleeps until a socket is ready, one of curl's timers is due or a wakeup comes, for a
      // second at most.
      curl_multi_poll(_multi, nullptr, 0, 1000, nullptr);
    }
  }

  // Everything set here runs on the curl thread. Pointers into the transfer stay valid because
  // moving the unique_ptr into the map doesn't move the transfer itself.
  void add(std::unique_ptr<Transfer> t) {
    CURL* e = curl_easy_init();
    t->easy = e;
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(e, CURLOPT_URL, t->request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps curl from using signals for its timeouts, which don't work well in a program with
    // several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!_options.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, _options.caFile.c_str());
    const long ms = static_cast<long>(t->request.timeout.count());
    // A limit on the total time would cut off a long stream that is still flowing, so a streamed
    // transfer limits only the connecting and the silence.
    if (t->streamed) {
      curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, ms);
      // A body that stays silent longer than the timeout is given up.
      curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
      // curl counts this in whole seconds, so the timeout is rounded up: 1500 ms gives 2499 / 1000
      // = 2. A timeout of 0 still gives 1 second.
      curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, (ms + 999) / 1000));
    } else {
      // Covers the whole transfer, from connecting to the last byte; curl takes 0 as no limit.
      curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, ms);
    }
    const auto& method = t->request.method;
    // Parts take precedence: when there are some, the request's body is not sent.
    if (!t->request.parts.empty()) {
      // curl copies each part's data and writes the boundary and part heads.
      t->mime = curl_mime_init(e);
      for (const auto& part : t->request.parts) {
        curl_mimepart* field = curl_mime_addpart(t->mime);
        curl_mime_name(field, part.name.c_str());
        curl_mime_data(field, part.data.data(), part.data.size());
        if (part.fileName) curl_mime_filename(field, part.fileName->c_str());
        if (part.contentType) curl_mime_type(field, part.contentType->c_str());
      }
      curl_easy_setopt(e, CURLOPT_MIMEPOST, t->mime);
      // Mime data makes curl send a POST; this only replaces the method's name, so a PUT with
      // parts keeps its multipart body.
      if (method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
    } else if (method == "HEAD") {
      // Tells curl not to wait for a body, which an answer to HEAD doesn't have even when it
      // states a length.
      curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (method == "GET" && t->request.body.empty()) {
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else {
      curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
      // POST, PUT and PATCH send a body even when it is empty, so a length of zero is stated; a
      // DELETE without a body sends none.
      if (!t->request.body.empty() || method == "POST" || method == "PUT" || method == "PATCH") {
        // curl reads these bytes in place rather than copying them, so the request's body must
        // stay unchanged in the transfer. The explicit size lets it contain zero bytes.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->request.body.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->request.body.size()));
      }
    }
    for (const auto& [name, value] : t->request.headers) {
      // curl drops a header written as "Name:" with nothing after it; "Name;" is its form for
      // sending one with an empty value.
      const std::string line = value.empty() ? name + ";" : name + ": " + value;
      t->headerList = curl_slist_append(t->headerList, line.c_str());
    }
    // No "Expect: 100-continue" round trip before bodies.
    t->headerList = curl_slist_append(t->headerList, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Engine::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Engine::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    const auto id = t->id;
    curl_multi_add_handle(_multi, e);
    _transfers.emplace(id, std::move(t));
  }

  // Cancelled on the loop side: stop without telling anyone.
  void drop(std::uint64_t id) {
    // A missing id means that the transfer finished before the cancel arrived. Otherwise the
    // handle must leave the multi handle before the erase destroys it.
    auto it = _transfers.find(id);
    if (it == _transfers.end()) return;
    curl_multi_remove_handle(_multi, it->second->easy);
    _transfers.erase(it);
  }

  // curl calls this with one complete header line at a time, not zero-terminated. Returning
  // anything but the full length would abort the transfer.
  static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    const auto line = trim(std::string_view(data, n));
    if (line.starts_with("HTTP/")) {
      // A new status line starts a new head (after a 100 Continue, say).
      t.head = Head{};
      // "HTTP/1.1 404 Not Found" gives status 404 and reason "Not Found". "HTTP/2 200" has no
      // second space, so the code runs to the end of the line and the reason is looked up below.
      const auto sp = line.find(' ');
      if (sp != std::string_view::npos) {
        auto rest = line.substr(sp + 1);
        const auto sp2 = rest.find(' ');
        const auto code = rest.substr(0, sp2);
        int status = 0;
        for (char c : code) {
          if (c < '0' || c > '9') break;
          status = status * 10 + (c - '0');
        }
        t.head.status = status;
        if (sp2 != std::string_view::npos) t.head.reason = std::string(trim(rest.substr(sp2 + 1)));
      }
      if (t.head.reason.empty()) t.head.reason = std::string(reasonPhraseFor(t.head.status));
    } else if (line.empty()) {
      // A blank line ends a head. One with a status below 200 is interim and is not reported,
      // since the real head follows.
      if (t.streamed && t.head.status >= 200 && !t.headPosted) postHead(t);
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
      t.head.headers.add(std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1))));
    }
    return n;
  }

  static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (!t.streamed) {
      // A plain transfer collects its body here, on the curl thread, and posts it whole in
      // finish().
      t.body.append(data, n);
      return n;
    }
    if (!t.headPosted) postHead(t);
    // The chunk is copied because curl's buffer is valid only during this call. If the listener
    // has cancelled meanwhile, the entry is gone and the chunk is dropped.
    t.post([id = t.id, chunk = std::string(data, n)](Pending& p) mutable {
      auto it = p.entries.find(id);
      if (it != p.entries.end() && it->second.body) it->second.body->add(std::move(chunk));
    });
    return n;
  }

  static void postHead(Transfer& t) {
    t.headPosted = true;
    t.post([id = t.id, head = t.head](Pending& p) mutable {
      auto it = p.entries.find(id);
      if (it == p.entries.end() || !it->second.head) return;
      // Taken out and cleared before completing, so that finish()'s last post sees the head as
      // delivered and sends a later error to the body.
      auto completer = std::move(*it->second.head);
      it->second.head.reset();
      completer.complete(HttpStreamedResponse{head.status, std::move(head.reason), std::move(head.headers),
                                              it->second.body->stream()});
    });
  }

  void finish(std::uint64_t id, CURLcode code) {
    auto it = _transfers.find(id);
    if (it == _transfers.end()) return;
    // Owned locally from here, so the transfer and its handle are destroyed on return, after the
    // handle has left the multi handle and the error text has been read.
    auto t = std::move(it->second);
    _transfers.erase(it);
    curl_multi_remove_handle(_multi, t->easy);
    std::optional<HttpError> error;
    if (code != CURLE_OK) error = errorFor(code, t->where, t->errorText);
    if (!t->streamed) {
      HttpResponse response{t->head.status, std::move(t->head.reason), std::move(t->head.headers), std::move(t->body)};
      t->postLast([id, response = std::move(response), error = std::move(error)](Pending& p) mutable {
        // The entry leaves the table before its completer runs, so code that the completion sets
        // off can start new requests without disturbing it.
        auto node = p.entries.extract(id);
        if (node.empty() || !node.mapped().whole) return;
        if (error) {
          node.mapped().whole->completeError(std::move(*error));
        } else {
          node.mapped().whole->complete(std::move(response));
        }
      });
      return;
    }
    // A transfer that succeeded without its head being reported gets it posted now. Posts run in
    // order, so the last one below then finds the head delivered.
    if (!error && !t->headPosted) postHead(*t);
    t->postLast([id, error = std::move(error)](Pending& p) mutable {
      auto node = p.entries.extract(id);
      if (node.empty()) return;
      auto& entry = node.mapped();
      if (entry.head) {
        // Failed before the head came.
        entry.head->completeError(error ? std::move(*error) : HttpError(HttpError::Kind::protocol, "no answer"));
        return;
      }
      // The head has been delivered, so a failure now can only reach the reader through the body,
      // ahead of its close.
      if (error) entry.body->addError(std::make_exception_ptr(std::move(*error)));
      entry.body->close();
    });
  }

  Options _options;
  CURLM* _multi = nullptr;
  std::mutex _mutex;
  // This queue and the stop flag are shared between the threads and are touched only under the
  // mutex.
  std::vector<Command> _commands;
  bool _stopping = false;
  std::unordered_map<std::uint64_t, std::unique_ptr<Transfer>> _transfers;  // curl thread only
  std::thread _thread;
};

namespace {
// Shared by every client in the process and atomic, as clients may live on different loops.
// Counting starts at 1, so the default id 0 is not given out first.
std::atomic<std::uint64_t> nextTransferId{1};
}  // namespace

CurlHttpClient::CurlHttpClient() : CurlHttpClient(Options{}) {}

// The loop current at construction is the one all answers are posted to, so the client must be
// made on that loop's thread.
CurlHttpClient::CurlHttpClient(Options options)
    : _loop(tk::EventLoop::current()),
      _pending(std::make_shared<Pending>()),
      _engine(std::make_shared<Engine>(std::move(options))) {}

CurlHttpClient::~CurlHttpClient() {
  _engine.reset();  // joins the curl thread: nothing more is posted after this
  // Emptied and dropped before anyone is told: posts still waiting on the loop then find no table,
  // and neither does a body's cancel callback set off by the errors below.
  auto entries = std::move(_pending->entries);
  _pending.reset();
  const HttpError closed(HttpError::Kind::cancelled, "HTTP client closed");
  for (auto& [id, entry] : entries) {
    if (entry.whole) entry.whole->completeError(closed);
    if (entry.head) entry.head->completeError(closed);
    // A streamed transfer whose head was delivered has only its body left to fail; otherwise its
    // head completer is failed as well.
    if (entry.body && !entry.body->isClosed()) {
      entry.body->addError(std::make_exception_ptr(closed));
      entry.body->close();
    }
  }
}

namespace {
// Returns the reason to refuse a request, or nothing if it may be sent. It runs on the loop's
// side, so a bad request fails at once without reaching the engine.
std::optional<HttpError> validate(const HttpRequest& request) {
  auto url = Url::parse(request.url);
  if (!url) return HttpError(HttpError::Kind::invalidRequest, "invalid address: " + url.error());
  if (url->scheme != "http" && url->scheme != "https") {
    return HttpError(HttpError::Kind::invalidRequest, "not an HTTP address: " + url->redacted());
  }
  for (const auto& [name, value] : request.headers) {
    // A line break in a name or value would end the header line early and turn the rest into
    // another field.
    const auto bad = [](std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; };
    // A colon inside a name would move the point where the name ends and the value begins.
    if (name.empty() || bad(name) || bad(value) || name.find(':') != std::string::npos) {
      return HttpError(HttpError::Kind::invalidRequest, "malformed header field");
    }
  }
  for (const auto& part : request.parts) {
    // Names and file names go into part heads: no line breaks, no quotes.
    const auto bad = [](std::string_view s) { return s.find_first_of("\r\n\"") != std::string_view::npos; };
    if (part.name.empty() || bad(part.name) || (part.fileName && bad(*part.fileName)) ||
        (part.contentType && bad(*part.contentType))) {
      return HttpError(HttpError::Kind::invalidRequest, "malformed multipart part");
    }
  }
  return std::nullopt;
}
}  // namespace

tk::Future<HttpResponse> CurlHttpClient::send(HttpRequest request) {
  if (auto error = validate(request)) return tk::Future<HttpResponse>::error(std::move(*error));
  auto t = std::make_unique<Engine::Transfer>();
  t->id = nextTransferId++;
  // Composed before the request is moved away, from the redacted address, as it ends up in error
  // messages.
  t->where = request.method + " " + redactUrl(request.url);
  t->request = std::move(request);
  t->loop = &_loop;
  t->keepAlive.emplace(_loop);
  t->pending = _pending;
  tk::Completer<HttpResponse> completer;
  auto future = completer.future();
  // Filed before the transfer starts, so that even an immediate failure finds its entry.
  _pending->entries[t->id].whole.emplace(std::move(completer));
  _engine->start(std::move(t));
  return future;
}

tk::Future<HttpStreamedResponse> CurlHttpClient::sendStreamed(HttpRequest request) {
  if (auto error = validate(request)) return tk::Future<HttpStreamedResponse>::error(std::move(*error));
  auto t = std::make_unique<Engine::Transfer>();
  // Kept in a local because the cancel callback needs it after the transfer has been handed to the
  // engine.
  const auto id = nextTransferId++;
  t->id = id;
  t->streamed = true;
  t->where = request.method + " " + redactUrl(request.url);
  t->request = std::move(request);
  t->loop = &_loop;
  t->keepAlive.emplace(_loop);
  t->pending = _pending;
  tk::Completer<HttpStreamedResponse> completer;
  auto future = completer.future();
  auto& entry = _pending->entries[id];
  entry.head.emplace(std::move(completer));
  entry.body.emplace();
  // The listener went away: stop the transfer and forget it.
  entry.body->setOnCancel([engine = std::weak_ptr<Engine>(_engine), pending = std::weak_ptr<Pending>(_pending), id] {
    // Both references are weak: the callback is stored in a body that the table owns, so a strong
    // one would keep the table alive through itself.
    if (auto p = pending.lock()) {
      auto it = p->entries.find(id);
      if (it == p->entries.end()) return;
      // This runs inside the controller: keep it alive until the call returns.
      tk::EventLoop::current().post([controller = std::move(it->second.body)] {});
      // Chunks already posted for this id now find no entry and are dropped, even before the
      // engine has acted on the cancel.
      p->entries.erase(it);
      if (auto e = engine.lock()) e->cancel(id);
    }
  });
  _engine->start(std::move(t));
  return future;
}

}  // namespace platform
