#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "tl/expected.hpp"

namespace host {

struct PageServerOptions {
  // 0: a free port of 127.0.0.1.
  std::uint16_t port = 0;
  // The page's files, served at "/".
  std::filesystem::path webRoot;
  // More folders, by the path they are served under ("/assets" → the asset bundle).
  std::map<std::string, std::filesystem::path> mounts;
  // Single files by path ("/fonts/3.ttf" → a font file of the manifest).
  std::map<std::string, std::filesystem::path> files;
  // Generated documents by path ("/fonts/faces.json"), with their content type.
  std::map<std::string, std::pair<std::string, std::string>> documents;
  // Empty: a random one.
  std::string token;
};

// The page's server: static files and one kind of WebSocket ("/socket"), on
// 127.0.0.1, run by a thread of its own. The upgrade is refused unless the
// Origin is this server's own and the address carries the token, so no other
// page or program drives the app. Callbacks run on the server's thread; a
// caller that owns a loop posts from them.
class PageServer {
 public:
  struct Callbacks {
    std::function<void(std::uint64_t connection)> onOpen;
    std::function<void(std::uint64_t connection, std::string text)> onMessage;
    std::function<void(std::uint64_t connection)> onClose;
  };

  static tl::expected<std::unique_ptr<PageServer>, std::string> start(PageServerOptions options, Callbacks callbacks);
  virtual ~PageServer() = default;

  [[nodiscard]] virtual std::uint16_t port() const = 0;
  [[nodiscard]] virtual const std::string& token() const = 0;
  // "http://127.0.0.1:<port>", the one Origin accepted.
  [[nodiscard]] std::string origin() const;
  // The page's address, token included.
  [[nodiscard]] std::string pageUrl() const;

  // To one connection, or every one when `connection` is 0. Any thread.
  virtual void send(std::uint64_t connection, std::string text) = 0;
};

}  // namespace host
