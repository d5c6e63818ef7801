#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/async/completer.hpp"
#include "toolkit/image/image_loader.hpp"

namespace tk {

// A loader the test answers by hand: it records every request and keeps it
// pending until `complete` or `fail`.
class ManualImageLoader final : public ImageLoader {
 public:
  Future<std::vector<std::uint8_t>> load(const std::string& source) override;

  // Every source asked for, in order, answered or not.
  const std::vector<std::string>& requests() const { return _requests; }
  // Sources with a request still waiting, in order.
  std::vector<std::string> pending() const;
  // Answer every waiting request for `source`; false when there was none.
  bool complete(const std::string& source, std::vector<std::uint8_t> bytes);
  bool fail(const std::string& source, const std::string& message);

 private:
  std::vector<Completer<std::vector<std::uint8_t>>> take(const std::string& source);

  std::vector<std::string> _requests;
  std::vector<std::pair<std::string, Completer<std::vector<std::uint8_t>>>> _pending;
};

}  // namespace tk
