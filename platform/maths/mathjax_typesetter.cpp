/*
 * Answers each request from the first place that has something for it: a kept drawing, a kept
 * worker answer redrawn at the new size, a remembered refusal, or else a job for the worker.
 * pump() moves one job at a time from the queue to inFlight, starting a worker if none is there
 * and arming the deadline. A line, an exit or a timeout then ends that job through finish() or
 * fail() and calls pump() again for the next. The cache and the refusals are each a list in order
 * of age plus an index of iterators into it, and the two must change together.
 */
#include "platform/maths/mathjax_typesetter.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "toolkit/async/completer.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/async/timer.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/json.hpp"

namespace platform {

namespace {

constexpr std::size_t kMaximumRefusals = 256;

// A worker's answer, in ems of the formula's font size.
struct WorkerAnswer {
  std::string svg;  // the root element without size
  double width = 0;
  double height = 0;
  double ascent = 0;
};

// Cache keys: a drawing at its size and colour, and the worker's answer for a formula.
std::string requestKey(const tk::MathRequest& r) {
  char head[64];
  // The size is printed in hexadecimal floating point, which is exact, so sizes that differ only
  // in the last bit do not share a drawing. The source comes last, so nothing in it can pass for a
  // size or colour.
  std::snprintf(head, sizeof head, "F%c%a#%08x\n", r.display ? 'D' : 'I', r.fontSize, r.color.value);
  return head + r.source;
}

// The leading A keeps these keys apart from the F of requestKey. Both kinds live in one cache, and
// typeset() reads `formula` or `answer` of a hit without checking which is set.
std::string formulaKey(const std::string& source, bool display) { return (display ? "AD\n" : "AI\n") + source; }

std::string decimal(double v) {
  char out[32];
  std::snprintf(out, sizeof out, "%.3f", v);
  return out;
}

// An event attribute (` onload=`) anywhere in the markup.
bool hasEventAttribute(const std::string& svg) {
  // A match needs at least one letter after " on" and an equals sign straight after the letters: "
  // onload=" counts, the words " on top" do not.
  for (auto at = svg.find(" on"); at != std::string::npos; at = svg.find(" on", at + 1)) {
    auto end = at + 3;
    while (end < svg.size() && std::isalpha(static_cast<unsigned char>(svg[end]))) ++end;
    if (end > at + 3 && end < svg.size() && svg[end] == '=') return true;
  }
  return false;
}

bool containsNoCase(const std::string& text, const char* needle) {
  const auto n = std::strlen(needle);
  return std::search(text.begin(), text.end(), needle, needle + n, [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         }) != text.end();
}

// The SVG at the request's size and colour (the drawing uses currentColor),
// also as a data address for the browser page.
tk::TypesetMath sizedFormula(const WorkerAnswer& a, const tk::MathRequest& r) {
  const double em = r.fontSize;
  const tk::Size size{a.width * em, a.height * em};
  const auto& c = r.color;
  // The new attributes go in behind a fresh opening of the root tag, and substr(4) drops the
  // worker's own, keeping the space after it. This relies on the start that readAnswer checks. A
  // width of 0.8 em at font size 20 is written as 16.000.
  std::string svg = "<svg width=\"" + decimal(size.width) + "\" height=\"" + decimal(size.height) + "\" color=\"rgba(" +
                    std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue()) + "," +
                    decimal(c.opacity()) + ")\"" + a.svg.substr(4);
  auto image = std::make_shared<tk::ImageData>();
  image->source = "data:image/svg+xml;base64," + tk::base64Encode(svg);
  image->naturalSize = size;
  image->svg = std::move(svg);
  return {std::move(image), size, a.ascent * em};
}

// The answer, or why there is none. Only MathJax's own drawing passes:
// the root must be an svg element and nothing in it may script or embed.
std::variant<WorkerAnswer, std::string> readAnswer(const nlohmann::json& j) {
  if (const auto error = j.find("error"); error != j.end()) {
    return error->is_string() ? error->get<std::string>() : std::string("refused");
  }
  const auto svg = j.find("svg");
  if (svg == j.end() || !svg->is_string()) return std::string("no drawing in the answer");
  WorkerAnswer a;
  a.svg = svg->get<std::string>();
  // Each of the three must be present, numeric and finite. The ascent may be zero or negative;
  // width and height must also be above zero, which is checked last.
  for (auto [name, field] : {std::pair{"width", &a.width}, {"height", &a.height}, {"ascent", &a.ascent}}) {
    const auto v = j.find(name);
    if (v == j.end() || !v->is_number() || !std::isfinite(v->get<double>())) return std::string("no size in the answer");
    *field = v->get<double>();
  }
  if (a.svg.rfind("<svg ", 0) != 0 || containsNoCase(a.svg, "<script") || containsNoCase(a.svg, "<foreignobject") ||
      containsNoCase(a.svg, "javascript:") || hasEventAttribute(a.svg)) {
    return std::string("unexpected drawing");
  }
  if (a.width <= 0 || a.height <= 0) return std::string("empty formula");
  return a;
}

}  // namespace

struct MathJaxTypesetter::Impl {
  struct Waiter {
    tk::MathRequest request;
    tk::Completer<tk::TypesetMath> completer;
  };
  // One formula for the worker, and every request waiting for it.
  struct Job {
    std::string source;
    bool display = false;
    std::int64_t id = 0;
    std::vector<Waiter> waiters;
  };
  // A drawing for one request, or a worker's answer from which drawings at
  // other sizes and colours are made without asking again.
  struct CacheEntry {
    std::string key;
    std::optional<tk::TypesetMath> formula;
    std::optional<WorkerAnswer> answer;
    std::size_t bytes = 0;
  };

  explicit Impl(MathJaxTypesetterOptions o) : options(std::move(o)) {}
  ~Impl() {
    // The worker first: nothing may report into a half-destroyed typesetter.
    worker.reset();
    deadline.cancel();
  }

  tk::Future<tk::TypesetMath> typeset(const tk::MathRequest& request) {
    const auto key = requestKey(request);
    if (auto* hit = lookUp(key)) return tk::Future<tk::TypesetMath>::value(*hit->formula);
    if (request.source.size() > options.maximumSourceBytes) {
      return tk::Future<tk::TypesetMath>::error(tk::MathTypesetError("formula too long"));
    }
    const auto formula = formulaKey(request.source, request.display);
    if (auto* answered = lookUp(formula)) {
      // Drawn before keep() runs, because making room for the drawing may drop the very answer
      // that `answered` points to.
      auto drawing = sizedFormula(*answered->answer, request);
      keep({key, drawing, std::nullopt});
      return tk::Future<tk::TypesetMath>::value(std::move(drawing));
    }
    if (auto refused = refusalIndex.find(formula); refused != refusalIndex.end()) {
      return tk::Future<tk::TypesetMath>::error(tk::MathTypesetError(refused->second->second));
    }
    Waiter waiter{request, {}};
    auto future = waiter.completer.future();
    auto sameFormula = [&](const Job& j) { return j.source == request.source && j.display == request.display; };
    if (inFlight && sameFormula(*inFlight)) {
      inFlight->waiters.push_back(std::move(waiter));
      return future;
    }
    auto queued = std::find_if(queue.begin(), queue.end(), [&](const Job& j) { return sameFormula(j); });
    if (queued == queue.end()) queued = queue.insert(queue.end(), Job{request.source, request.display, 0, {}});
    queued->waiters.push_back(std::move(waiter));
    pump();
    return future;
  }

  // Sends the next formula when none is out.
  void pump() {
    // A loop, because a failed start ends its job on the spot. The next queued formula then gets a
    // start of its own, until one goes out or the queue is empty.
    while (!inFlight && !queue.empty()) {
      inFlight = std::move(queue.front());
      queue.pop_front();
      inFlight->id = ++lastId;
      if (!worker) {
        try {
          worker = options.launcher({[this](std::string line) { onLine(line); }, [this] { onExit(); }});
          ++started;
        } catch (const std::exception& e) {
          worker.reset();
          fail(std::string("cannot start the typesetter: ") + e.what());
          continue;
        }
      }
      busy.emplace(tk::EventLoop::current());
      deadline = tk::Timer::once(options.timeout, [this] { onTimeout(); });
      const nlohmann::json line{{"id", inFlight->id}, {"tex", inFlight->source}, {"display", inFlight->display}};
      // JSON escapes line breaks inside the TeX, which keeps the request on one line as send()
      // expects. Bytes that are not valid UTF-8 are replaced; the default handler would throw.
      worker->send(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
  }

  void onLine(const std::string& line) {
    if (!inFlight) return;
    const auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
      restart("unreadable answer from the typesetter");
      return;
    }
    if (const auto id = j.find("id"); id == j.end() || !id->is_number_integer() || id->get<std::int64_t>() != inFlight->id) {
      return;  // not the formula out now
    }
    auto answer = readAnswer(j);
    if (auto* refusal = std::get_if<std::string>(&answer)) {
      // Whatever readAnswer turns down is remembered. Exits, timeouts and unreadable lines go
      // through fail() alone, so the same source can be tried again. This must come before fail(),
      // which empties inFlight.
      remember(formulaKey(inFlight->source, inFlight->display), *refusal);
      fail(*refusal);
    } else {
      finish(std::get<WorkerAnswer>(answer));
    }
    pump();
  }

  void onExit() {
    worker.reset();
    if (inFlight) fail("the typesetter stopped");
    pump();
  }

  void onTimeout() { restart("no answer from the typesetter in time"); }

  // Stops the worker and fails the formula out; the next one starts a new worker.
  void restart(const std::string& why) {
    // Destroying the worker ends its events, so nothing late from it can reach the next formula.
    // With an empty queue no new worker starts until the next request.
    worker.reset();
    if (inFlight) fail(why);
    pump();
  }

  void finish(const WorkerAnswer& answer) {
    // The job leaves inFlight before its waiters are completed. The answer is kept ahead of the
    // drawings, so it starts out as the older entry and goes before them when room is short.
    auto job = endJob();
    keep({formulaKey(job.source, job.display), std::nullopt, answer});
    for (auto& w : job.waiters) {
      auto formula = sizedFormula(answer, w.request);
      keep({requestKey(w.request), formula, std::nullopt});
      w.completer.complete(std::move(formula));
    }
  }

  void fail(const std::string& why) {
    auto job = endJob();
    for (auto& w : job.waiters) w.completer.completeError(tk::MathTypesetError(why));
  }

  Job endJob() {
    deadline.cancel();
    busy.reset();
    Job job = std::move(*inFlight);
    inFlight.reset();
    return job;
  }

  // The entry under `key`, now the most recently used.
  CacheEntry* lookUp(const std::string& key) {
    auto hit = cacheIndex.find(key);
    if (hit == cacheIndex.end()) return nullptr;
    // Splicing moves the node without copying it, so the iterators in cacheIndex stay valid.
    cache.splice(cache.begin(), cache, hit->second);
    return &*hit->second;
  }

  void keep(CacheEntry entry) {
    // A drawing holds its markup twice, the second time in base64, which is a third longer: 300
    // bytes of SVG count as 300 + 400, plus the address prefix, the key and this flat 128.
    entry.bytes = entry.key.size() + 128;
    if (entry.formula) entry.bytes += entry.formula->image->svg.size() + entry.formula->image->source.size();
    if (entry.answer) entry.bytes += entry.answer->svg.size();
    // An entry larger than the whole allowance would push out everything else and then itself. A
    // key already held stays as it is.
    if (entry.bytes > options.maximumBytes || cacheIndex.contains(entry.key)) return;
    bytesHeld += entry.bytes;
    cache.push_front(std::move(entry));
    cacheIndex.emplace(cache.front().key, cache.begin());
    // The new entry is at the front and fits by itself, so the loop stops before reaching it.
    while (bytesHeld > options.maximumBytes && !cache.empty()) {
      bytesHeld -= cache.back().bytes;
      cacheIndex.erase(cache.back().key);
      cache.pop_back();
    }
  }

  void remember(std::string formula, const std::string& why) {
    if (refusalIndex.contains(formula)) return;
    refusals.emplace_front(formula, why);
    refusalIndex.emplace(std::move(formula), refusals.begin());
    // One refusal is added at a time, so dropping one restores the limit. The oldest goes, even if
    // it was asked for recently.
    if (refusals.size() > kMaximumRefusals) {
      refusalIndex.erase(refusals.back().first);
      refusals.pop_back();
    }
  }

  MathJaxTypesetterOptions options;
  std::list<CacheEntry> cache;  // most recently used first
  std::unordered_map<std::string, std::list<CacheEntry>::iterator> cacheIndex;
  std::size_t bytesHeld = 0;
  std::list<std::pair<std::string, std::string>> refusals;  // formula, why
  std::unordered_map<std::string, std::list<std::pair<std::string, std::string>>::iterator> refusalIndex;
  std::deque<Job> queue;
  std::optional<Job> inFlight;
  std::int64_t lastId = 0;
  int started = 0;
  tk::Timer deadline;
  std::optional<tk::EventLoop::KeepAlive> busy;  // an answer may still come from the worker's thread
  std::unique_ptr<MathWorker> worker;
};

MathJaxTypesetter::MathJaxTypesetter(MathJaxTypesetterOptions options)
    : _impl(std::make_unique<Impl>(std::move(options))) {}

MathJaxTypesetter::~MathJaxTypesetter() = default;

tk::Future<tk::TypesetMath> MathJaxTypesetter::typeset(const tk::MathRequest& request) {
  return _impl->typeset(request);
}

std::size_t MathJaxTypesetter::currentBytes() const noexcept { return _impl->bytesHeld; }

bool MathJaxTypesetter::idle() const noexcept { return !_impl->inFlight && _impl->queue.empty(); }

int MathJaxTypesetter::workersStarted() const noexcept { return _impl->started; }

}  // namespace platform
