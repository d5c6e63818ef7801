#pragma once

#include <string>

namespace tk {
class BuildContext;
}

namespace quorvel {

// Opens the system share sheet with a link alone, anchored on what `context`
// shows. The result of the sheet is not reported.
class UrlSharer {
 public:
  virtual ~UrlSharer() = default;
  virtual void shareUrl(tk::BuildContext& context, std::string url) = 0;
};

}  // namespace quorvel
