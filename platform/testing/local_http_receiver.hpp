#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::testing {

// A real HTTP server for tests, on 127.0.0.1 at a free port, on a thread of its
// own: it records every request (multipart parts included) and answers each
// path from a script. Thread-safe.
class LocalHttpReceiver {
 public:
  struct Part {
    std::string name;
    std::string fileName;
    std::string contentType;
    std::string bytes;
  };
  struct Request {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;                            // empty for multipart bodies
    std::vector<Part> parts;                     // ordered by name
    [[nodiscard]] std::string header(const std::string& lowerName) const;
  };
  struct Answer {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
  };

  LocalHttpReceiver();
  LocalHttpReceiver(const LocalHttpReceiver&) = delete;
  LocalHttpReceiver& operator=(const LocalHttpReceiver&) = delete;
  ~LocalHttpReceiver();

  [[nodiscard]] int port() const;
  // "http://127.0.0.1:<port>"
  [[nodiscard]] std::string baseUrl() const;

  // Answers for `path`, one per request in order; the last one repeats. A path
  // without a script gets 200 with an empty body.
  void script(const std::string& path, std::vector<Answer> answers);
  [[nodiscard]] std::vector<Request> requests() const;
  [[nodiscard]] std::vector<Request> requestsTo(const std::string& path) const;

 private:
  struct State;
  std::shared_ptr<State> _state;
};

}  // namespace platform::testing
