#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/encodable_value.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace tk {

// The host's side of platform views: the view types it can make, and a record of
// every view the app asked for with its decoded creation parameters.
class PlatformViewRegistry {
 public:
  struct View {
    std::int64_t id = 0;
    std::string viewType;
    EncodableValue creationParams;
    bool disposed = false;

    friend bool operator==(const View&, const View&) = default;
  };
  // Called when a view of its type is made; may throw PlatformException to refuse it.
  using Factory = std::function<void(const View& view)>;

  explicit PlatformViewRegistry(std::shared_ptr<BinaryMessenger> hostMessenger);
  PlatformViewRegistry(const PlatformViewRegistry&) = delete;
  PlatformViewRegistry& operator=(const PlatformViewRegistry&) = delete;
  ~PlatformViewRegistry();

  // False when the type already has a factory.
  bool registerViewFactory(std::string viewType, Factory factory = nullptr);

  // Every view made, in order, disposed ones marked.
  [[nodiscard]] const std::vector<View>& views() const;
  [[nodiscard]] std::optional<View> view(std::int64_t id) const;

 private:
  struct State;
  std::shared_ptr<State> _state;
  MethodChannel _channel;
};

}  // namespace tk
