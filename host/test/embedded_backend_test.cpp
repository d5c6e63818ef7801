// The local backend run inside the host, reached over loopback as the app reaches it.
#include "host/embedded_backend.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/http/curl_http_client.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/crypto.hpp"

namespace host::embedded_backend_test {
namespace {

namespace fs = std::filesystem;

// An unset variable gives an empty path, which the test reports as a failed assertion. The null
// check is needed because a path cannot be built from a null pointer.
fs::path demoSeed() {
  const char* directory = std::getenv("DEVBACKEND_SEED_DIR");
  return directory == nullptr ? fs::path() : fs::path(directory) / "demo.json";
}

// Each test has a folder of its own, named by a UUID, so keys kept by one run cannot reach another
// test. The folder is not created here.
struct EmbeddedBackendTest : ::testing::Test {
  const fs::path data = fs::temp_directory_path() / ("quorvel-embedded-backend-" + tk::uuidV4());
  tk::EventLoop loop;
  platform::CurlHttpClient http;

  // remove_all accepts a path that does not exist, so a test that failed early is cleaned up as
  // well.
  ~EmbeddedBackendTest() override { fs::remove_all(data); }

  platform::HttpResponse request(const EmbeddedBackend& backend, std::string method, const std::string& path,
                                 std::string body = {}) {
    platform::HttpRequest request;
    request.method = std::move(method);
    request.url = backend.url() + path;
    request.headers.set("apikey", backend.anonKey());
    request.headers.set("Content-Type", "application/json");
    request.body = std::move(body);
    auto response = http.send(std::move(request));
    // The response completes while the loop runs, so the loop is driven until it is there and the
    // caller gets a plain value.
    EXPECT_TRUE(loop.runUntil([&] { return response.isDone(); }));
    return response.get();
  }
};

TEST_F(EmbeddedBackendTest, ServesTheDemoSeedOnLoopbackAndKeepsItsKeysAcrossRuns) {
  ASSERT_FALSE(demoSeed().empty()) << "DEVBACKEND_SEED_DIR is not set";
  std::string firstKey;
  // Both passes use the same data folder. The backend of the first is destroyed at the end of its
  // pass, so the second starts from what was left on disk and must come up with the same key.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    auto started = EmbeddedBackend::start(data, demoSeed());
    ASSERT_TRUE(started.has_value()) << started.error();
    const auto& backend = **started;
    EXPECT_TRUE(backend.url().starts_with("http://127.0.0.1:"));
    if (run == 0) firstKey = backend.anonKey();
    EXPECT_EQ(backend.anonKey(), firstKey);

    const struct {
      const char* what;
      const char* method;
      const char* path;
      std::string body;
      int status;
    } cases[] = {
        {"health", "GET", "/health", {}, 200},
        {"demo password grant", "POST", "/auth/v1/token?grant_type=password",
         R"({"email":"demo@quorvel.local","password":"quorvel-demo-2025"})", 200},
        {"wrong password", "POST", "/auth/v1/token?grant_type=password",
         R"({"email":"demo@quorvel.local","password":"guess"})", 400},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      const auto response = request(backend, c.method, c.path, c.body);
      EXPECT_EQ(response.status, c.status) << response.body;
      // Compared as text: two char pointers would be compared by address.
      if (std::string_view(c.what) == "demo password grant") {
        // With exceptions off, a body that is not JSON gives a discarded value, which is_object()
        // turns into a failed assertion.
        const auto session = nlohmann::json::parse(response.body, nullptr, false);
        ASSERT_TRUE(session.is_object());
        EXPECT_TRUE(session.contains("access_token"));
        EXPECT_EQ(session["user"]["email"], "demo@quorvel.local");
      }
    }
  }
  EXPECT_TRUE(fs::exists(data / "keys.json"));
}

TEST_F(EmbeddedBackendTest, StartFailuresAreReportedNotThrown) {
  // A data directory that is a file, and a seed that is missing.
  fs::create_directories(data);
  // A regular file where a folder is expected, so nothing can be stored beneath it.
  std::ofstream(data / "file") << "x";
  const auto inFile = EmbeddedBackend::start(data / "file", {});
  EXPECT_FALSE(inFile.has_value());

  const auto noSeed = EmbeddedBackend::start(data / "backend", data / "missing.json");
  // Must hold before error() is read below, which is valid only without a value.
  ASSERT_FALSE(noSeed.has_value());
  EXPECT_NE(noSeed.error().find("missing.json"), std::string::npos) << noSeed.error();
}

}  // namespace
}  // namespace host::embedded_backend_test
