#pragma once

#include <string>
#include <vector>

#include "toolkit/base/json.hpp"

namespace tk {

// One call from the toolkit to the platform (haptics, keyboard).
struct PlatformCall {
  std::string channel;
  std::string method;
  nlohmann::json arguments;
  friend bool operator==(const PlatformCall&, const PlatformCall&) = default;
};

// Where the toolkit's own platform calls go. The method-channel layer replaces
// the default, which only records, with one that reaches the host.
class PlatformMessenger {
 public:
  virtual ~PlatformMessenger() = default;
  virtual void send(const PlatformCall& call) = 0;
};

class RecordingPlatformMessenger final : public PlatformMessenger {
 public:
  void send(const PlatformCall& call) override { _calls.push_back(call); }
  const std::vector<PlatformCall>& calls() const noexcept { return _calls; }
  void clear() { _calls.clear(); }

 private:
  std::vector<PlatformCall> _calls;
};

inline constexpr const char* kSystemChannel = "tk/system";

}  // namespace tk
