/*
 * Runs a complete backend inside the test process and talks to it over real HTTP. The constructor
 * prepares a data directory, seeds it, opens the port and then starts the serving thread; the
 * destructor undoes this in reverse. Requests are blocking libcurl calls on the test's thread, and
 * the session helpers are built on them. Work that touches the backend while it serves is posted
 * to the server's thread.
 */
#include "devbackend/test/test_server.hpp"

#include <future>
#include <stdexcept>

#include <boost/asio/post.hpp>
#include <curl/curl.h>
#include <gtest/gtest.h>

#include "devbackend/server.hpp"
#include "toolkit/base/crypto.hpp"

namespace devbackend::testing {

namespace {

// libcurl may deliver a body in several pieces, so each is appended. Returning any other number
// than the bytes received would abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// Called by libcurl once per header line. "Content-Type: image/jpeg\r\n" is stored as content-type
// with the value image/jpeg, so tests look names up in lower case. Lines without a colon, such as
// the status line, are skipped, and a repeated header keeps its last value.
std::size_t collectHeader(char* data, std::size_t size, std::size_t count, void* out) {
  std::string line(data, size * count);
  const auto colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ')) value.erase(0, 1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.pop_back();
    (*static_cast<std::map<std::string, std::string>*>(out))[name] = value;
  }
  return size * count;
}

}  // namespace

// The order matters: setup works on the backend directly, which needs no locking only because no
// other thread runs yet, and _port must be known before the first url().
TestServer::TestServer(std::function<void(Backend&)> setup, std::size_t maxObjectBytes)
    : _dir(std::filesystem::temp_directory_path() / ("devbackend-test-" + tk::uuidV4())) {
  BackendSettings settings;
  settings.dataDir = _dir;
  settings.auth.anonKey = kAnonKey;
  settings.auth.jwtSecret = "test-jwt-secret";
  settings.auth.idTokenKey = kIdTokenKey;
  settings.maxObjectBytes = maxObjectBytes;
  ServerSettings serverSettings;
  // Port 0 lets the system pick a free port, which listen() returns below.
  serverSettings.port = 0;
  serverSettings.logRequests = false;
  _server = std::make_unique<Server>(serverSettings, settings, _clock);
  if (setup) setup(_server->backend());
  _port = _server->listen();
  _thread = std::thread([this] { _server->run(); });
}

// The thread uses the server, so it must be joined before the server is destroyed. The directory
// goes last, and the error code overload keeps a failed removal from throwing out of the
// destructor.
TestServer::~TestServer() {
  _server->stop();
  _thread.join();
  _server.reset();
  std::error_code ignored;
  std::filesystem::remove_all(_dir, ignored);
}

std::string TestServer::url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }

// An HTTP error status is an ordinary reply; only a failed transfer throws. Default headers are
// added unless the caller gave their own, matched by a case-sensitive prefix.
Reply TestServer::request(const std::string& method, const std::string& path, const std::string& body,
                          const std::string& token, std::vector<std::string> headers) const {
  CURL* curl = curl_easy_init();
  if (curl == nullptr) throw std::runtime_error("curl_easy_init failed");
  Reply reply;
  curl_slist* list = nullptr;
  bool hasKey = false;
  bool hasType = false;
  for (const auto& header : headers) {
    if (header.rfind("apikey", 0) == 0) hasKey = true;
    if (header.rfind("Content-Type", 0) == 0) hasType = true;
    list = curl_slist_append(list, header.c_str());
  }
  if (!hasKey) list = curl_slist_append(list, (std::string{"apikey: "} + kAnonKey).c_str());
  if (!token.empty()) list = curl_slist_append(list, ("Authorization: Bearer " + token).c_str());
  if (!hasType) list = curl_slist_append(list, "Content-Type: application/json");
  // An empty Expect removes the "100-continue" that libcurl may add to larger uploads and then
  // wait on.
  list = curl_slist_append(list, "Expect:");
  const std::string target = url(path);
  curl_easy_setopt(curl, CURLOPT_URL, target.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  // Without this libcurl would wait for a body that a HEAD reply never carries.
  if (method == "HEAD") curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  // An empty POST, PATCH or PUT still takes this path so that it is sent with a length of zero.
  // libcurl does not copy the data, so body must outlive the transfer; the explicit size lets NUL
  // bytes through.
  if (!body.empty() || method == "POST" || method == "PATCH" || method == "PUT") {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  }
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collectHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
  const CURLcode code = curl_easy_perform(curl);
  if (code == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  curl_slist_free_all(list);
  curl_easy_cleanup(curl);
  // Thrown only after the handle and the list are freed.
  if (code != CURLE_OK) throw std::runtime_error(std::string{"request failed: "} + curl_easy_strerror(code));
  return reply;
}

Reply TestServer::rest(const std::string& method, const std::string& path, const nlohmann::json& body,
                       const Session& session, std::vector<std::string> headers) const {
  return request(method, "/rest/v1/" + path, body.is_null() ? std::string{} : body.dump(), session.accessToken,
                 std::move(headers));
}

Session TestServer::sessionOf(const Reply& reply) {
  const auto json = reply.json();
  // json() does not throw on malformed text but gives a discarded value, which fails the object
  // test here.
  if (reply.status != 200 || !json.is_object() || !json.contains("access_token")) {
    throw std::runtime_error("no session in: " + reply.body);
  }
  return Session{json["access_token"], json["refresh_token"], json["user"]["id"]};
}

// The lambda may capture by reference because this call blocks until it has run. An exception from
// the work is carried over and thrown again on the test's thread. Calling this from the server's
// thread would wait for itself.
void TestServer::onServerThread(const std::function<void(Backend&)>& work) {
  std::promise<void> done;
  boost::asio::post(_server->io(), [&] {
    try {
      work(_server->backend());
      done.set_value();
    } catch (...) {
      done.set_exception(std::current_exception());
    }
  });
  done.get_future().get();
}

Session TestServer::signUpAnonymously() const { return sessionOf(request("POST", "/auth/v1/signup", "{}")); }

Session TestServer::signUp(const std::string& email, const std::string& password) const {
  return sessionOf(request("POST", "/auth/v1/signup", nlohmann::json{{"email", email}, {"password", password}}.dump()));
}

}  // namespace devbackend::testing
