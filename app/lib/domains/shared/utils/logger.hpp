#pragma once

#include <string>

namespace tk {
class BuildContext;
}

namespace quorvel {

class Logger {
 public:
  Logger() = delete;

  // Shows `message` (already translated) in an error banner; nothing when the
  // view is gone.
  static void errorWithBanner(tk::BuildContext& context, std::string message);
};

}  // namespace quorvel
