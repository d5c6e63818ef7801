// The local backend under load on loopback: select-by-id and insert through
// the REST layer with 8 concurrent keep-alive connections, beside a raw SQLite
// select-by-id loop as the reference.
//
//   bench_devbackend                 Google Benchmark figures
//   bench_devbackend --soak=60       holds the mixed load for 60 s, reports errors and memory
#include <benchmark/benchmark.h>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#include "devbackend/server.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/json.hpp"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using Json = nlohmann::json;

// The backend is configured with this key and each request carries it in the apikey header, so the
// two sides must share the one constant.
constexpr const char* kAnonKey = "bench-anon-key";
// Sheets inserted at set-up, and also the modulus of every id the loops ask for: id % kSheets + 1
// stays within 1 to 1000 (999 gives 1000, 1000 gives 1 again). Seeding fewer rows than this would
// make some selects look for ids that were not inserted here.
constexpr int kSheets = 1000;

// One keep-alive connection, as one client of the app would hold.
class Connection {
 public:
  explicit Connection(std::uint16_t port) : _socket(_io) {
    _socket.connect({asio::ip::make_address("127.0.0.1"), port});
  }

  // The status of the answer; the body in `body`.
  int send(http::verb verb, const std::string& target, const std::string& token, const std::string& payload,
           std::string* body = nullptr) {
    // 11 is Beast's way of writing HTTP/1.1.
    http::request<http::string_body> request{verb, target, 11};
    request.set(http::field::host, "127.0.0.1");
    request.set("apikey", kAnonKey);
    if (!token.empty()) request.set(http::field::authorization, "Bearer " + token);
    if (!payload.empty()) {
      request.set(http::field::content_type, "application/json");
      request.body() = payload;
    }
    request.keep_alive(true);
    // Sets the content length from the body, so it has to come after the body is filled in.
    request.prepare_payload();
    http::write(_socket, request);
    http::response<http::string_body> response;
    // The buffer is a member because a read may take in more bytes than one answer needs; they
    // must be there for the next read on the same socket.
    http::read(_socket, _buffer, response);
    if (body != nullptr) *body = std::move(response.body());
    return static_cast<int>(response.result_int());
  }

 private:
  asio::io_context _io;
  asio::ip::tcp::socket _socket;
  beast::flat_buffer _buffer;
};

// A backend running on its own thread in this process, over a fresh directory, with one signed-up
// user, one folder and kSheets sheets. The constructor seeds it through the REST layer like any
// client, so the token must be obtained before the inserts that send it.
class BenchBackend {
 public:
  BenchBackend() : _dir(std::filesystem::temp_directory_path() / ("devbackend-bench-" + tk::uuidV4())) {
    devbackend::BackendSettings settings;
    settings.dataDir = _dir;
    settings.auth.anonKey = kAnonKey;
    settings.auth.jwtSecret = tk::uuidV4();
    devbackend::ServerSettings serverSettings;
    // Port 0 lets the system pick a free port; listen() returns the one chosen. It is called
    // before the thread starts, so the port is known and open when the seeding connection is made.
    serverSettings.port = 0;
    serverSettings.logRequests = false;
    _server = std::make_unique<devbackend::Server>(serverSettings, settings, _clock);
    _port = _server->listen();
    _thread = std::thread([this] { _server->run(); });

    Connection connection(_port);
    std::string body;
    connection.send(http::verb::post, "/auth/v1/signup", "", "{}", &body);
    _token = Json::parse(body)["access_token"];
    connection.send(http::verb::post, "/rest/v1/review_sheet_folders?select=id", _token, R"({"name":"bench"})", &body);
    Json rows = Json::array();
    for (int i = 0; i < kSheets; ++i) {
      rows.push_back({{"name", "Sheet " + std::to_string(i)}, {"content", std::string(2000, 'x')}});
    }
    // All the sheets go in as one array in a single request, about 2 MB of content, so set-up
    // costs one round trip instead of a thousand.
    connection.send(http::verb::post, "/rest/v1/review_sheets", _token, rows.dump());
  }

  ~BenchBackend() {
    // The order matters: stop() lets run() return, the join waits for that, and only then is the
    // server destroyed. The directory goes last, once the server that works in it is gone; an
    // error while removing it is ignored.
    _server->stop();
    _thread.join();
    _server.reset();
    std::error_code ignored;
    std::filesystem::remove_all(_dir, ignored);
  }

  [[nodiscard]] std::uint16_t port() const { return _port; }
  [[nodiscard]] const std::string& token() const { return _token; }
  [[nodiscard]] std::filesystem::path database() const { return _dir / "devbackend.sqlite3"; }

 private:
  tk::SystemClock _clock;
  std::filesystem::path _dir;
  std::unique_ptr<devbackend::Server> _server;
  std::thread _thread;
  std::uint16_t _port = 0;
  std::string _token;
};

BenchBackend& backend() {
  // Built on first use and shared by all benchmarks. Initialisation of a local static is
  // thread-safe, so when eight benchmark threads arrive together one builds it and the others
  // wait.
  static BenchBackend instance;
  return instance;
}

void BM_RawSqliteSelectById(benchmark::State& state) {
  sqlite3* db = nullptr;
  // backend() is evaluated first, so the database is created and seeded before this second,
  // read-only connection opens it.
  sqlite3_open_v2(backend().database().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM review_sheets WHERE id = ?", -1, &stmt, nullptr);
  std::int64_t id = 0;
  for (auto _ : state) {
    sqlite3_bind_int64(stmt, 1, id++ % kSheets + 1);
    while (sqlite3_step(stmt) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(stmt, 0));
    // A statement that has been stepped must be reset before a new id can be bound to it.
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawSqliteSelectById);

void BM_RestSelectById(benchmark::State& state) {
  Connection connection(backend().port());
  // Each thread starts 97 ids after the previous one (0, 97, up to 679), so the eight connections
  // ask for different sheets at the start.
  std::int64_t id = state.thread_index() * 97;
  for (auto _ : state) {
    const auto status = connection.send(http::verb::get, "/rest/v1/review_sheets?id=eq." + std::to_string(id++ % kSheets + 1),
                                        backend().token(), "");
    if (status != 200) state.SkipWithError("select failed");
  }
  state.SetItemsProcessed(state.iterations());
}
// Rates use wall-clock time, because a client thread spends much of its time waiting for the
// answer, which its own CPU time would not show.
BENCHMARK(BM_RestSelectById)->Threads(8)->UseRealTime();

void BM_RestInsert(benchmark::State& state) {
  Connection connection(backend().port());
  for (auto _ : state) {
    const auto status = connection.send(http::verb::post, "/rest/v1/review_sheet_folders", backend().token(),
                                        R"({"name":"load","color":"evian","icon_name":"folder"})");
    if (status != 201) state.SkipWithError("insert failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RestInsert)->Threads(8)->UseRealTime();

// Resident memory of the whole process, so in a soak it covers server and clients together.
// Parsing starts after the six characters of "VmRSS:" and stops at the unit: "VmRSS:  5120 kB"
// gives 5120. Without such a line the result is 0.
long residentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

// Eight connections, each alternating select-by-id and insert, for `seconds`.
int soak(int seconds) {
  auto& server = backend();
  std::atomic<bool> running{true};
  std::atomic<long> requests{0};
  std::atomic<long> errors{0};
  std::vector<std::thread> clients;
  for (int t = 0; t < 8; ++t) {
    clients.emplace_back([&, t] {
      Connection connection(server.port());
      std::int64_t id = t * 97;
      while (running) {
        // One request in four is an insert, when id is a multiple of 4. As 97 % 4 is 1, the
        // threads start at different points of that cycle and their inserts do not all fall
        // together.
        const bool select = id % 4 != 0;
        const int status = select ? connection.send(http::verb::get, "/rest/v1/review_sheets?id=eq." + std::to_string(id % kSheets + 1),
                                                    server.token(), "")
                                  : connection.send(http::verb::post, "/rest/v1/review_sheet_folders", server.token(),
                                                    R"({"name":"soak"})");
        if (status != (select ? 200 : 201)) ++errors;
        ++requests;
        ++id;
      }
    });
  }
  const auto start = std::chrono::steady_clock::now();
  long warm = 0;
  long peak = 0;
  for (int second = 1; second <= seconds; ++second) {
    // Waiting for a point counted from the start, not for one second more, keeps the time taken by
    // sampling and printing from adding up.
    std::this_thread::sleep_until(start + std::chrono::seconds{second});
    const long rss = residentKiB();
    // The warmed-up size is taken at 10 s, or at the last second of a shorter run: with --soak=5,
    // at 5 s.
    if (second == std::min(10, seconds)) warm = rss;
    peak = std::max(peak, rss);
    if (second % 10 == 0) std::printf("%3d s: %ld requests, %ld errors, RSS %ld KiB\n", second, requests.load(), errors.load(), rss);
  }
  // Each client finishes the request it is in before it sees the flag; after the joins the totals
  // no longer change.
  running = false;
  for (auto& client : clients) client.join();
  const long end = residentKiB();
  std::printf("soak: %ld requests in %d s (%.0f/s), %ld errors, RSS after warm-up %ld KiB, peak %ld KiB, end %ld KiB\n",
              requests.load(), seconds, static_cast<double>(requests.load()) / seconds, errors.load(), warm, peak, end);
  // Growth beyond a quarter of the warmed-up size after warm-up counts as a leak.
  const bool grew = warm > 0 && end > warm + warm / 4;
  if (grew) std::printf("memory grew after warm-up\n");
  return errors.load() == 0 && !grew ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    // Handled before Google Benchmark sees the arguments, since it would report this option as
    // unrecognised. Text that is not a number reads as 0 and is raised to 1 second.
    if (std::strncmp(argv[i], "--soak=", 7) == 0) return soak(std::max(1, std::atoi(argv[i] + 7)));
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
