#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/page_link.hpp"
#include "host/page_server.hpp"
#include "tl/expected.hpp"

namespace tk {
class WidgetsBinding;
}  // namespace tk

namespace host {

// The app in a browser page: serves the page (PageServer), sends it each frame
// the binding paints (FrameEncoder: after the first only what changed; a page
// that connects gets the whole frame), the accessible overlay and the focused
// field's input element, and runs what the page sends on the binding's loop:
// input, the screen's metrics, the lifecycle and the locales, and every other
// kind to the handler a host end set. A malformed message is answered with
// {"type": "error", "message", "about"?} and changes nothing.
class BrowserPage final : public PageLink {
 public:
  static tl::expected<std::unique_ptr<BrowserPage>, std::string> start(tk::WidgetsBinding& binding,
                                                                       PageServerOptions options);
  ~BrowserPage() override;
  BrowserPage(const BrowserPage&) = delete;
  BrowserPage& operator=(const BrowserPage&) = delete;

  [[nodiscard]] const PageServer& server() const;
  [[nodiscard]] std::size_t connectedPages() const;

  void send(const nlohmann::json& message) override;
  void setHandler(std::string type, Handler handler) override;
  void addConnectListener(std::function<void()> listener) override;
  void addInputListener(Handler listener) override;

 private:
  struct State;
  explicit BrowserPage(std::shared_ptr<State> state);
  std::shared_ptr<State> _state;
};

}  // namespace host
