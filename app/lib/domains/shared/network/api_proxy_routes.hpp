#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// Paths of the coach-conversation resources of the app API.
class ApiProxyRoutes {
 public:
  ApiProxyRoutes() = delete;

  static std::string coachConversation(std::string_view id) { return "/v2/coach/conversations/" + encodeComponent(id); }
  static std::string coachConversationMessages(std::string_view id) { return coachConversation(id) + "/messages"; }

  // Every byte outside the URI-unreserved set and !~*'() as %XX, as a URI
  // component encoder does, so an id cannot change the path.
  static std::string encodeComponent(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
      const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos;
      if (keep) {
        out += static_cast<char>(c);
      } else {
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
      }
    }
    return out;
  }
};

}  // namespace quorvel
