/*
 * Connects browser pages to a widgets binding through a page server. Server callbacks arrive on
 * the server's thread and are queued to the binding's loop, where State handles connects,
 * disconnects and messages, so State needs no lock. Outward, each painted frame is encoded once
 * for all connected pages, followed by the semantics and text input messages if their text
 * changed. Inward, a message is parsed, checked and applied to the binding, or passed to a
 * handler; a failure becomes an error reply to the page that sent it. Queued work holds State
 * weakly and does nothing once State is gone.
 */
#include "host/browser_page.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "host/frame_encoder.hpp"
#include "host/page_input.hpp"
#include "host/page_semantics.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace host {

namespace browser_page_detail {

using nlohmann::json;

// A missing field, a non-number and a non-finite number all give nullopt, so a caller that treats
// a field as optional must test for its presence first.
std::optional<double> finite(const json& message, const char* name) {
  auto it = message.find(name);
  if (it == message.end() || !it->is_number()) return std::nullopt;
  const double value = it->get<double>();
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// The screen the page reports, on top of what the binding has; nullopt when malformed.
std::optional<tk::MediaQueryData> metricsFrom(const json& message, tk::MediaQueryData data) {
  // These three are required in every metrics message. Width 390, height 844 and dpr 3 pass; a dpr
  // of 9 or a width of 0 refuses the whole message.
  const auto width = finite(message, "width");
  const auto height = finite(message, "height");
  const auto dpr = finite(message, "dpr");
  if (!width || !height || !dpr || *width <= 0 || *height <= 0 || *width > 10000 || *height > 10000 || *dpr <= 0 ||
      *dpr > 8) {
    return std::nullopt;
  }
  // data is a copy, so a later nullopt discards these assignments and the binding keeps its old
  // metrics.
  data.size = {*width, *height};
  data.devicePixelRatio = *dpr;
  // The optional fields keep the binding's current value when absent, but refuse the message when
  // present and malformed. The contains test must come first: operator[] on a const json object
  // requires the key to exist.
  if (message.contains("safeArea")) {
    const auto& s = message["safeArea"];
    if (!s.is_array() || s.size() != 4) return std::nullopt;
    double v[4];
    for (std::size_t i = 0; i < 4; ++i) {
      if (!s[i].is_number() || !std::isfinite(s[i].get<double>()) || s[i].get<double>() < 0) return std::nullopt;
      v[i] = s[i].get<double>();
    }
    data = data.withSafeArea(tk::EdgeInsets{v[0], v[1], v[2], v[3]});
  }
  if (message.contains("brightness")) {
    const auto& b = message["brightness"];
    if (b == "dark") {
      data.platformBrightness = tk::Brightness::dark;
    } else if (b == "light") {
      data.platformBrightness = tk::Brightness::light;
    } else {
      return std::nullopt;
    }
  }
  if (message.contains("textScale")) {
    const auto scale = finite(message, "textScale");
    if (!scale || *scale < 0.5 || *scale > 4) return std::nullopt;
    data.textScaleFactor = *scale;
  }
  if (message.contains("reduceMotion")) {
    if (!message["reduceMotion"].is_boolean()) return std::nullopt;
    data.disableAnimations = message["reduceMotion"].get<bool>();
  }
  return data;
}

// Matches the text against tk::toString of the four listed states, so the accepted spellings
// follow the toolkit's. Other text gives nullopt.
std::optional<tk::AppLifecycleState> lifecycleFrom(const json& message) {
  auto it = message.find("state");
  if (it == message.end() || !it->is_string()) return std::nullopt;
  for (auto state : {tk::AppLifecycleState::resumed, tk::AppLifecycleState::inactive, tk::AppLifecycleState::hidden,
                     tk::AppLifecycleState::paused}) {
    if (it->get<std::string>() == tk::toString(state)) return state;
  }
  return std::nullopt;
}

// A non-string entry or more than 32 entries refuses the list, while a tag that does not parse is
// only skipped. Order is kept and repeats are dropped: if both tags parse, "fr", "en", "fr" gives
// fr, en. A list with nothing left is refused, so the binding is not handed an empty one.
std::optional<std::vector<tk::Locale>> localesFrom(const json& message) {
  auto it = message.find("locales");
  if (it == message.end() || !it->is_array() || it->size() > 32) return std::nullopt;
  std::vector<tk::Locale> out;
  for (const auto& tag : *it) {
    if (!tag.is_string()) return std::nullopt;
    if (auto locale = tk::Locale::parse(tag.get<std::string>())) {
      if (std::find(out.begin(), out.end(), *locale) == out.end()) out.push_back(*locale);
    }
  }
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace browser_page_detail

using browser_page_detail::json;

struct BrowserPage::State : std::enable_shared_from_this<State> {
  explicit State(tk::WidgetsBinding& b) : binding(b), input(b) {}

  tk::WidgetsBinding& binding;
  std::unique_ptr<PageServer> server;
  FrameEncoder encoder;
  PageInput input;
  // Ids of the connected pages. Id 0 is not a page: sendTo takes it as the address of all of them.
  std::set<std::uint64_t> pages;
  std::map<std::string, Handler, std::less<>> handlers;
  std::vector<std::function<void()>> connectListeners;
  std::vector<Handler> inputListeners;
  // The last semantics and text input messages as sent, kept as text so that afterFrame can skip
  // an unchanged one.
  std::string lastSemantics;
  std::string lastTextInput;

  void sendTo(std::uint64_t page, const json& message) {
    // A broadcast with no page connected is dropped, as is anything sent before the server is set.
    // The replace handler turns invalid UTF-8 into replacement characters, where the default would
    // throw.
    if (server && (page != 0 || !pages.empty())) server->send(page, message.dump(-1, ' ', false, json::error_handler_t::replace));
  }

  void error(std::uint64_t page, std::string message, const std::string& about) {
    json out = {{"type", "error"}, {"message", std::move(message)}};
    if (!about.empty()) out["about"] = about;
    sendTo(page, out);
  }

  void onFrame(const tk::DisplayList& list) {
    // Input is told of every frame, even when no page is there to receive it.
    input.frameDrawn();
    // Skipping the encoder here is harmless to later deltas, because opened resets it before the
    // next page gets a frame.
    if (pages.empty()) return;
    sendTo(0, encoder.encode(list));
    afterFrame(false);
  }

  // The overlay and the input element, when they changed.
  void afterFrame(bool force) {
    // Both messages are rebuilt from the element tree each time and compared in dumped form; force
    // sends them even when they are equal.
    auto semantics = semanticsMessage(binding.rootElement());
    auto text = semantics.dump(-1, ' ', false, json::error_handler_t::replace);
    if (force || text != lastSemantics) {
      lastSemantics = std::move(text);
      sendTo(0, semantics);
    }
    auto input = textInputMessage(focusedTextField(binding.rootElement()));
    auto inputText = input.dump(-1, ' ', false, json::error_handler_t::replace);
    if (force || inputText != lastTextInput) {
      lastTextInput = std::move(inputText);
      sendTo(0, input);
    }
  }

  // One encoder serves all pages, so its idea of what has been sent must hold for each of them. A
  // newcomer therefore causes a reset and a whole frame to everyone, and afterFrame is forced
  // because the newcomer has none of the earlier messages.
  void opened(std::uint64_t page) {
    pages.insert(page);
    // Every page starts again from a whole frame.
    encoder.reset();
    sendTo(0, encoder.encode(binding.displayList()));
    afterFrame(true);
    // Iterates over a copy, so a listener may add another without invalidating the loop; the new
    // one first runs at the next connect.
    for (const auto& listener : std::vector(connectListeners)) listener();
  }

  void closed(std::uint64_t page) {
    pages.erase(page);
    // Input is cancelled only when the last page leaves; while others remain, theirs goes on
    // undisturbed.
    if (pages.empty()) input.cancelAll();
  }

  void received(std::uint64_t page, const std::string& text) {
    // With exceptions turned off, bad JSON yields a discarded value, which the next test catches
    // together with a missing or non-string type.
    json message = json::parse(text, nullptr, false);
    if (message.is_discarded() || !message.is_object() || !message.contains("type") || !message["type"].is_string()) {
      return error(page, "a message is a JSON object with a \"type\"", "");
    }
    const std::string type = message["type"].get<std::string>();
    auto run = [&]() -> tl::expected<void, std::string> {
      if (type == "input") {
        auto handled = input.handle(message);
        // Listeners see only input that PageInput accepted, and after it was handled.
        if (handled) {
          for (const auto& listener : std::vector(inputListeners)) listener(message);
        }
        return handled;
      }
      if (type == "metrics") {
        auto metrics = browser_page_detail::metricsFrom(message, binding.metrics());
        if (!metrics) return tl::unexpected<std::string>("metrics need width, height and dpr in range");
        binding.setMetrics(*metrics);
        return {};
      }
      if (type == "lifecycle") {
        auto state = browser_page_detail::lifecycleFrom(message);
        if (!state) return tl::unexpected<std::string>("lifecycle needs a state");
        binding.handleAppLifecycleStateChanged(*state);
        return {};
      }
      if (type == "locales") {
        auto locales = browser_page_detail::localesFrom(message);
        if (!locales) return tl::unexpected<std::string>("locales need a list of language tags");
        binding.setDeviceLocales(std::move(*locales));
        return {};
      }
      // The built-in types have returned by now, so a handler registered under "input" or
      // "metrics" is not reached from here.
      auto it = handlers.find(type);
      if (it == handlers.end() || !it->second) return tl::unexpected("no handler for \"" + type + "\"");
      auto handler = it->second;  // may replace itself
      handler(message);
      return {};
    };
    tl::expected<void, std::string> done;
    // An exception from a handler, a listener or a json conversion becomes an error reply and does
    // not unwind into the event loop.
    try {
      done = run();
    } catch (const std::exception& e) {
      done = tl::unexpected(std::string(e.what()));
    }
    if (!done) error(page, done.error(), type);
  }
};

BrowserPage::BrowserPage(std::shared_ptr<State> state) : _state(std::move(state)) {}

tl::expected<std::unique_ptr<BrowserPage>, std::string> BrowserPage::start(tk::WidgetsBinding& binding,
                                                                           PageServerOptions options) {
  auto state = std::make_shared<State>(binding);
  std::weak_ptr<State> weak = state;
  tk::EventLoop* loop = &binding.loop();
  // The server's thread reaches the loop only through its queue.
  auto post = [weak, loop](auto work) {
    // The lock is taken on the loop when the work runs, and keeps State alive until that work
    // ends, even if the work destroys the BrowserPage.
    loop->postFromAnyThread([weak, work = std::move(work)]() mutable {
      if (auto s = weak.lock()) work(*s);
    });
  };
  PageServer::Callbacks callbacks;
  callbacks.onOpen = [post](std::uint64_t page) { post([page](State& s) { s.opened(page); }); };
  callbacks.onClose = [post](std::uint64_t page) { post([page](State& s) { s.closed(page); }); };
  callbacks.onMessage = [post](std::uint64_t page, std::string text) {
    post([page, text = std::move(text)](State& s) { s.received(page, text); });
  };
  auto server = PageServer::start(std::move(options), std::move(callbacks));
  // Returning here leaves the binding untouched, since the display listener is set only once the
  // server runs.
  if (!server) return tl::unexpected(server.error());
  state->server = std::move(*server);
  binding.setDisplayListener([weak](const tk::DisplayList& list) {
    if (auto s = weak.lock()) s->onFrame(list);
  });
  return std::unique_ptr<BrowserPage>(new BrowserPage(std::move(state)));
}

BrowserPage::~BrowserPage() {
  // The binding can outlive this object, so its listener is removed first.
  _state->binding.setDisplayListener({});
  // The server's thread ends before the state it posts to goes.
  _state->server.reset();
}

// Valid for the object's whole life: start assigns the server before constructing the BrowserPage,
// and only the destructor resets it.
const PageServer& BrowserPage::server() const { return *_state->server; }

std::size_t BrowserPage::connectedPages() const { return _state->pages.size(); }

// Reaches the pages connected now; one that connects later does not get it, which is what connect
// listeners are for.
void BrowserPage::send(const nlohmann::json& message) { _state->sendTo(0, message); }

// Replaces the handler for the type; an empty handler removes it.
void BrowserPage::setHandler(std::string type, Handler handler) {
  if (handler) {
    _state->handlers[std::move(type)] = std::move(handler);
  } else {
    _state->handlers.erase(type);
  }
}

void BrowserPage::addConnectListener(std::function<void()> listener) {
  _state->connectListeners.push_back(std::move(listener));
}

void BrowserPage::addInputListener(Handler listener) { _state->inputListeners.push_back(std::move(listener)); }

}  // namespace host
