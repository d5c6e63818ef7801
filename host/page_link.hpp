#pragma once

#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace host {

// The host's line to the browser page, used on the UI loop only. Every message
// is a JSON object {"type": "<kind>", ...}. The kinds "frame", "semantics",
// "textInput" (host to page) and "input", "metrics", "lifecycle", "locales"
// (page to host) belong to the page core; each host end owns the kinds named
// after it ("connectivity", "links", "share", ...), in both directions.
class PageLink {
 public:
  using Handler = std::function<void(const nlohmann::json& message)>;

  virtual ~PageLink() = default;
  // To every connected page; dropped when none is.
  virtual void send(const nlohmann::json& message) = 0;
  // Messages of `type` from a page; one handler per type, null removes it.
  virtual void setHandler(std::string type, Handler handler) = 0;
  // Called when a page connects, after it got the whole frame: an end sends the
  // state the page must show (the connectivity switch, pending banners).
  virtual void addConnectListener(std::function<void()> listener) = 0;
  // Called with each "input" message once the page core ran it (an end that
  // mirrors the person's input elsewhere); a page without input never calls.
  virtual void addInputListener(Handler listener) { (void)listener; }
};

}  // namespace host
