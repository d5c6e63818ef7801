#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/page_link.hpp"

namespace host::testing {

// A page for the host's ends: records what they send while connected and
// delivers the page's messages to the handler of their type.
class FakePageLink final : public PageLink {
 public:
  void send(const nlohmann::json& message) override {
    if (connected) sent.push_back(message);
  }
  void setHandler(std::string type, Handler handler) override {
    if (handler) {
      _handlers[std::move(type)] = std::move(handler);
    } else {
      _handlers.erase(type);
    }
  }
  void addConnectListener(std::function<void()> listener) override { _listeners.push_back(std::move(listener)); }
  void addInputListener(Handler listener) override { _inputListeners.push_back(std::move(listener)); }

  // The page core ran an "input" message: its listeners hear it.
  void input(const nlohmann::json& message) {
    for (const auto& listener : std::vector(_inputListeners)) listener(message);
  }

  // The page sends `message`; false when no end handles its type.
  bool deliver(const nlohmann::json& message) {
    const auto it = _handlers.find(message.value("type", std::string()));
    if (it == _handlers.end()) return false;
    it->second(message);
    return true;
  }
  // A page connects (again).
  void connect() {
    connected = true;
    for (const auto& listener : _listeners) listener();
  }
  [[nodiscard]] bool handles(std::string_view type) const { return _handlers.contains(std::string(type)); }

  // The messages of `type` sent so far, in order.
  [[nodiscard]] std::vector<nlohmann::json> sentOf(std::string_view type) const {
    std::vector<nlohmann::json> out;
    for (const auto& message : sent) {
      if (message.value("type", std::string()) == type) out.push_back(message);
    }
    return out;
  }
  // The last message of `type`; null when none was sent.
  [[nodiscard]] nlohmann::json lastOf(std::string_view type) const {
    auto all = sentOf(type);
    return all.empty() ? nlohmann::json() : all.back();
  }

  bool connected = true;
  std::vector<nlohmann::json> sent;

 private:
  std::map<std::string, Handler, std::less<>> _handlers;
  std::vector<std::function<void()>> _listeners;
  std::vector<Handler> _inputListeners;
};

}  // namespace host::testing
