/*
 * Keeps each analytics call in memory in place of sending it, so a test can run code against the
 * ProductAnalytics interface and then look at what was reported.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/analytics/product_analytics.hpp"

namespace platform {

// Test double: remembers every event and screen in call order.
class RecordingProductAnalytics final : public ProductAnalytics {
 public:
  struct Call {
    enum class Kind { event, screen };
    Kind kind;
    std::string name;
    std::optional<nlohmann::ordered_json> properties;
    // Compares kind, name and properties, so a call without properties differs from one with an
    // empty object.
    friend bool operator==(const Call&, const Call&) = default;
  };

  void capture(std::string event, std::optional<nlohmann::ordered_json> properties) override {
    _calls.push_back({Call::Kind::event, std::move(event), std::move(properties)});
  }
  void screen(std::string screenName, std::optional<nlohmann::ordered_json> properties) override {
    _calls.push_back({Call::Kind::screen, std::move(screenName), std::move(properties)});
  }

  [[nodiscard]] const std::vector<Call>& calls() const { return _calls; }
  // Screens are left out: after capture a, screen b, capture c the result is a, c.
  [[nodiscard]] std::vector<std::string> eventNames() const {
    std::vector<std::string> names;
    for (const auto& call : _calls) {
      if (call.kind == Call::Kind::event) names.push_back(call.name);
    }
    return names;
  }
  void clear() { _calls.clear(); }

 private:
  std::vector<Call> _calls;
};

}  // namespace platform
