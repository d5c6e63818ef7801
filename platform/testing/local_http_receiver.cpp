/*
 * Runs a real httplib server on a thread of its own, so that tests can exercise actual HTTP
 * transfers. The server's handlers record each request and pick the scripted answer for its path,
 * while the test sets scripts and reads requests from its own thread; one mutex guards both. The
 * constructor returns once the server is running, and the destructor stops it and joins the
 * thread.
 */
#include "platform/testing/local_http_receiver.hpp"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace platform::testing {

struct LocalHttpReceiver::State {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  mutable std::mutex mutex;
  std::vector<Request> requests;
  std::map<std::string, std::deque<Answer>> scripts;

  // The caller must hold the mutex. Answers are used up until one is left, which stays: a script
  // of A, B gives A, B, B and so on. An empty script counts as none.
  Answer answerFor(const std::string& path) {
    auto it = scripts.find(path);
    if (it == scripts.end() || it->second.empty()) return {200, "", "text/plain"};
    Answer answer = it->second.front();
    if (it->second.size() > 1) it->second.pop_front();
    return answer;
  }

  void handle(const httplib::Request& in, httplib::Response& out) {
    Request request;
    request.method = in.method;
    request.path = in.path;
    for (const auto& [name, value] : in.headers) {
      std::string lower = name;
      // The cast to unsigned char matters: tolower() is undefined for negative char values.
      std::transform(lower.begin(), lower.end(), lower.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      // A header sent more than once keeps only the last value seen.
      request.headers[lower] = value;
    }
    if (in.is_multipart_form_data()) {
      for (const auto& [name, file] : in.files) {
        request.parts.push_back({file.name, file.filename, file.content_type, file.content});
      }
    } else {
      request.body = in.body;
    }
    Answer answer;
    {
      // Recording and choosing under one lock keeps them in step: the order of the recorded
      // requests to a path is the order in which its answers were given out.
      std::lock_guard lock(mutex);
      requests.push_back(std::move(request));
      // Uses the path of the incoming request, because the recorded one has just been moved away.
      answer = answerFor(in.path);
    }
    out.status = answer.status;
    out.set_content(answer.body, answer.contentType.c_str());
  }
};

// The name must be given in lower case. A missing header and an empty one both give an empty
// string.
std::string LocalHttpReceiver::Request::header(const std::string& lowerName) const {
  auto it = headers.find(lowerName);
  return it == headers.end() ? std::string() : it->second;
}

LocalHttpReceiver::LocalHttpReceiver() : _state(std::make_shared<State>()) {
  // The handlers hold a plain pointer: a shared one, stored in the server inside the state, would
  // keep the state alive forever.
  auto* state = _state.get();
  const auto handler = [state](const httplib::Request& in, httplib::Response& out) { state->handle(in, out); };
  state->server.Get(".*", handler);
  state->server.Post(".*", handler);
  state->server.Put(".*", handler);
  state->server.Delete(".*", handler);
  // Bound before the thread starts, so the port is known here and a failure can be thrown while
  // there is no thread to join.
  state->port = state->server.bind_to_any_port("127.0.0.1");
  if (state->port <= 0) throw std::runtime_error("local receiver: no port");
  state->thread = std::thread([state] { state->server.listen_after_bind(); });
  // stop() only reaches a server whose accept loop runs.
  while (!state->server.is_running()) std::this_thread::yield();
}

LocalHttpReceiver::~LocalHttpReceiver() {
  _state->server.stop();
  // The thread uses the state, so it must end first; destroying a thread that is still joinable
  // would also terminate the program.
  if (_state->thread.joinable()) _state->thread.join();
}

int LocalHttpReceiver::port() const { return _state->port; }

std::string LocalHttpReceiver::baseUrl() const { return "http://127.0.0.1:" + std::to_string(_state->port); }

void LocalHttpReceiver::script(const std::string& path, std::vector<Answer> answers) {
  std::lock_guard lock(_state->mutex);
  // Replaces the path's earlier script, including answers not yet used; recorded requests stay.
  _state->scripts[path] = std::deque<Answer>(answers.begin(), answers.end());
}

std::vector<LocalHttpReceiver::Request> LocalHttpReceiver::requests() const {
  std::lock_guard lock(_state->mutex);
  // A copy, so the test can read it while the server goes on recording.
  return _state->requests;
}

std::vector<LocalHttpReceiver::Request> LocalHttpReceiver::requestsTo(const std::string& path) const {
  std::lock_guard lock(_state->mutex);
  std::vector<Request> matching;
  for (const auto& request : _state->requests) {
    if (request.path == path) matching.push_back(request);
  }
  return matching;
}

}  // namespace platform::testing
