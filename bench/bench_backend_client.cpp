// What the backend client adds to a table read beside parsing the answer alone:
// building the request (filters, encoding, headers), the trip through the
// (fake) transport and the event loop, and reading the answer, for a 1 KB and a
// 1 MB JSON answer. Run by hand (./bench.sh); never part of the tests.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "platform/supabase/supabase_client.hpp"
#include "platform/testing/fake_http_client.hpp"
#include "platform/testing/fake_web_socket_connector.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/base/json_text_decoder.hpp"

namespace {

using nlohmann::json;
using platform::testing::FakeHttpClient;

// Rows shaped like sheet rows, until the text reaches `bytes`.
std::string rowsOfSize(std::size_t bytes) {
  json rows = json::array();
  std::string text;
  for (int i = 0; text.size() < bytes; ++i) {
    rows.push_back({{"id", i},
                    {"name", "Fiche " + std::to_string(i)},
                    {"folder_id", 3},
                    {"created_by", "6f1c2a8e-4d3b-4f7a-9c1e-2b5d8e0a7f13"},
                    {"created_at", "2025-01-06T10:15:30.123456+00:00"},
                    {"deleted_at", nullptr},
                    {"status", {{"metadata", 2}, {"content", 2}, {"training", 1}}},
                    {"content", "## Chapitre\nLa photosynthèse convertit l'énergie lumineuse en énergie chimique."}});
    text = rows.dump();
  }
  return text;
}

const std::string& payload(std::int64_t kb) {
  static std::map<std::int64_t, std::string> cache;
  auto& text = cache[kb];
  if (text.empty()) text = rowsOfSize(static_cast<std::size_t>(kb) * 1024);
  return text;
}

void BM_Reference_NlohmannParse(benchmark::State& state) {
  const auto& text = payload(state.range(0));
  for (auto _ : state) {
    auto parsed = json::parse(text);
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Reference_NlohmannParse)->Arg(1)->Arg(1024)->Unit(benchmark::kMicrosecond);

// The decoder the client reads answers with, alone.
void BM_Reference_ClientDecoder(benchmark::State& state) {
  const auto& text = payload(state.range(0));
  tk::JsonTextDecoder decoder;
  for (auto _ : state) {
    auto parsed = decoder.decode(text);
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Reference_ClientDecoder)->Arg(1)->Arg(1024)->Unit(benchmark::kMicrosecond);

struct ClientRig {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  std::shared_ptr<FakeHttpClient> http = std::make_shared<FakeHttpClient>();
  platform::supabase::SupabaseClient client{
      *platform::supabase::SupabaseSettings::make("https://project.test", "anon-key", false), http,
      std::make_shared<platform::testing::FakeWebSocketConnector>(),
      std::make_shared<tk::InMemoryPreferencesStore>()};

  explicit ClientRig(const std::string& body) {
    FakeHttpClient::Answer answer = FakeHttpClient::Answer::json(200, json::array());
    answer.chunks = {body};
    http->setRecording(false);
    http->setHandler([answer](const platform::HttpRequest&) { return std::optional<FakeHttpClient::Answer>(answer); });
  }

  tk::Future<platform::supabase::PostgrestResponse> read() {
    return client.from("review_sheets")
        .select()
        .eq("created_by", "6f1c2a8e-4d3b-4f7a-9c1e-2b5d8e0a7f13")
        .isNull("deleted_at")
        .order("created_at", {.ascending = false})
        .execute();
  }
};

void BM_Client_TableRead(benchmark::State& state) {
  const auto& text = payload(state.range(0));
  ClientRig rig(text);
  for (auto _ : state) {
    auto f = rig.read();
    rig.loop.runUntil([&] { return f.isDone(); });
    benchmark::DoNotOptimize(f.get().data);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Client_TableRead)->Arg(1)->Arg(1024)->Unit(benchmark::kMicrosecond);

// The fixed cost of one read: builder, request, transport, loop turn and
// coroutine, with an empty answer so no parse hides it.
void BM_Client_EmptyAnswer(benchmark::State& state) {
  ClientRig rig("");
  for (auto _ : state) {
    auto f = rig.read();
    rig.loop.runUntil([&] { return f.isDone(); });
    benchmark::DoNotOptimize(f.get().status);
  }
}
BENCHMARK(BM_Client_EmptyAnswer)->Unit(benchmark::kMicrosecond);

void BM_Client_BuildRequestOnly(benchmark::State& state) {
  ClientRig rig("[]");
  for (auto _ : state) {
    auto request = rig.client.from("review_sheets")
                       .select()
                       .eq("created_by", "6f1c2a8e-4d3b-4f7a-9c1e-2b5d8e0a7f13")
                       .isNull("deleted_at")
                       .order("created_at", {.ascending = false})
                       .buildRequest();
    benchmark::DoNotOptimize(request);
  }
}
BENCHMARK(BM_Client_BuildRequestOnly)->Unit(benchmark::kMicrosecond);

// The jobs taken in turns, so that all meet the same machine load: the figure
// to read on a busy machine. overhead_pct is the client's whole read beside
// nlohmann's parse alone; own_work_pct beside the client's decoder alone, which
// is its request, transport, loop and coroutine work. The fake transport's
// answers (the bytes a network would deliver) are made outside the timed part.
void BM_Paired_ClientOverParse(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  constexpr int kBatch = 8;
  const auto& text = payload(state.range(0));
  ClientRig rig(text);
  rig.http->setHandler(nullptr);
  FakeHttpClient::Answer answer = FakeHttpClient::Answer::json(200, json::array());
  answer.chunks = {text};
  tk::JsonTextDecoder decoder;
  Clock::duration parse{};
  Clock::duration decode{};
  Clock::duration client{};
  std::vector<std::string> received(kBatch);
  // Each side reads bodies delivered outside the timed part and releases each
  // after reading it, as the client does: the allocator's work on the bodies
  // weighs on all alike.
  const auto timeReads = [&](auto&& read) {
    for (auto& body : received) body = text;
    const auto start = Clock::now();
    for (auto& slot : received) {
      const std::string body = std::move(slot);
      auto parsed = read(body);
      benchmark::DoNotOptimize(parsed);
    }
    return Clock::now() - start;
  };
  for (auto _ : state) {
    parse += timeReads([](const std::string& body) { return json::parse(body); });
    decode += timeReads([&](const std::string& body) { return decoder.decode(body); });
    for (int i = 0; i < kBatch; ++i) rig.http->enqueue(answer);
    const auto start = Clock::now();
    for (int i = 0; i < kBatch; ++i) {
      auto f = rig.read();
      rig.loop.runUntil([&] { return f.isDone(); });
      benchmark::DoNotOptimize(f.get().data);
    }
    client += Clock::now() - start;
  }
  const auto perRead = [&](Clock::duration total) {
    return std::chrono::duration<double, std::micro>(total).count() / (state.iterations() * kBatch);
  };
  const double p = perRead(parse);
  const double d = perRead(decode);
  const double c = perRead(client);
  state.counters["parse_us"] = p;
  state.counters["decode_us"] = d;
  state.counters["client_us"] = c;
  state.counters["overhead_pct"] = 100.0 * (c - p) / p;
  state.counters["own_work_pct"] = 100.0 * (c - d) / d;
}
BENCHMARK(BM_Paired_ClientOverParse)->Arg(1)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
