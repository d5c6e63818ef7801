#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/async/future.hpp"

namespace tk {
class BuildContext;
}

namespace quorvel {

// Offers a file through the system share sheet, anchored on what `context`
// shows; read from the view tree by the document preview. Never fails.
class SheetAttachmentsFileSharer {
 public:
  virtual ~SheetAttachmentsFileSharer() = default;
  virtual tk::Future<void> shareFile(tk::BuildContext& context, std::vector<std::uint8_t> bytes,
                                     std::string fileName) = 0;
};

}  // namespace quorvel
