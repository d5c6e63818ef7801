#pragma once

#include <nlohmann/json_fwd.hpp>

namespace quorvel::tools {

// The app's vector animations: JSON documents of shape layers with key-framed
// transforms (the common "v", "fr", "ip", "op", "w", "h", "layers" schema),
// made from an entry's parameters ("motif": confetti, scroll, qr or steps).
class VectorAnimation {
 public:
  VectorAnimation() = delete;

  static nlohmann::json make(const nlohmann::json& make);
};

}  // namespace quorvel::tools
