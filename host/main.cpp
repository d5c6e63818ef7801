// quorvel: the host app stand-in. Runs the app module on the UI loop, serves
// the host ends of its channels and shows the app in a browser page on
// 127.0.0.1 (the address, with its token, is printed at start).
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/lib/app_environment.hpp"
#include "app/lib/domains/shared/ui/theme/app_icons.hpp"
#include "app/lib/main.hpp"
#include "host/browser_page.hpp"
#include "host/embedded_backend.hpp"
#include "host/host_services.hpp"
#include "host/page_files.hpp"
#include "platform/http/curl_http_client.hpp"
#include "platform/maths/mathjax_typesetter.hpp"
#include "platform/maths/node_math_worker.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/base/process_allocator.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/image/asset_image_loader.hpp"
#include "toolkit/image/image_cache.hpp"
#include "toolkit/text/font_collection.hpp"
#include "toolkit/text/pango_text_measurer.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace {

constexpr std::string_view kFontManifest = "lib/domains/shared/assets/fonts/font_manifest.json";
constexpr std::string_view kDemoSeed = "devbackend/seed/demo.json";

// An empty optional means the option was not given, which lets main() fall back to the environment
// or a search.
struct Options {
  std::uint16_t port = 0;
  std::filesystem::path dataDirectory;
  std::vector<std::string> links;
  std::optional<std::string> backendUrl;
  std::optional<std::string> anonKey;
  std::optional<std::filesystem::path> settingsFile;
  std::optional<std::filesystem::path> webRoot;
  std::optional<std::filesystem::path> assetDirectory;
  std::optional<std::filesystem::path> seed;
};

// Ends the process with status 2, so callers can treat a value they have checked as good from
// there on. Failures to start the backend or the page give status 1 instead.
[[noreturn]] void usage(const std::string& problem) {
  std::cerr << "quorvel: " << problem << "\n"
            << "usage: quorvel [--port N] [--data-dir DIR] [--link URL]... [--backend URL --anon-key KEY]\n"
            << "               [--settings FILE] [--web-root DIR] [--assets DIR] [--seed FILE]\n"
            << "Without --backend (or a backend in the settings file) the local backend runs in-process\n"
            << "with the demo data set.\n";
  std::exit(2);
}

// A variable set to nothing counts as unset: with XDG_DATA_HOME= the data directory falls through
// to HOME.
std::optional<std::filesystem::path> fromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::filesystem::path(value);
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Moves `i` onto the value, so the loop's own step passes it. With "--port 8080" at 1 and 2,
    // `i` becomes 2 here and 3 next. The value is taken as it stands, even if it begins with
    // dashes.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--port") {
      const std::string v = value();
      char* end = nullptr;
      const long port = std::strtol(v.c_str(), &end, 10);
      // Rejects an empty value (nothing consumed), trailing text such as "80x", and anything that
      // would not survive the cast to 16 bits. strtol clamps huge numbers, so they fail the range
      // test too.
      if (end == v.c_str() || *end != '\0' || port < 0 || port > 65535) usage("--port takes 0 to 65535");
      o.port = static_cast<std::uint16_t>(port);
    } else if (arg == "--data-dir") {
      o.dataDirectory = value();
    } else if (arg == "--link") {
      // Repeated links add up in order; for the other options the last one given wins.
      o.links.push_back(value());
    } else if (arg == "--backend") {
      o.backendUrl = value();
    } else if (arg == "--anon-key") {
      o.anonKey = value();
    } else if (arg == "--settings") {
      o.settingsFile = value();
    } else if (arg == "--web-root") {
      o.webRoot = value();
    } else if (arg == "--assets") {
      o.assetDirectory = value();
    } else if (arg == "--seed") {
      o.seed = value();
    } else if (arg == "--help" || arg == "-h") {
      usage("the app in a browser page");
    } else {
      usage("unknown option " + arg);
    }
  }
  // Compares presence only, so it fails when exactly one of the two is given. A pair split between
  // the environment and the settings file is not seen here; main() checks the merged settings.
  if (o.backendUrl.has_value() != o.anonKey.has_value()) usage("--backend and --anon-key go together");
  if (o.dataDirectory.empty()) {
    if (auto xdg = fromEnvironment("XDG_DATA_HOME")) {
      o.dataDirectory = *xdg / "quorvel";
    } else if (auto home = fromEnvironment("HOME")) {
      o.dataDirectory = *home / ".local/share/quorvel";
    } else {
      usage("--data-dir is needed (no HOME)");
    }
  }
  return o;
}

// Follows the link Linux keeps to the running executable, so the result doesn't depend on the
// folder the program was started from. If it can't be read, the working folder stands in.
std::filesystem::path programDirectory() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::current_path() : self.parent_path();
}

// `relative` in the first folder up from the program (or the working folder) that has it.
std::optional<std::filesystem::path> findUpwards(const std::filesystem::path& relative) {
  std::error_code error;
  // The program's whole chain of parents is tried before the working folder's, so a match above
  // the program wins even if the working folder has one closer.
  for (auto start : {programDirectory(), std::filesystem::current_path()}) {
    for (auto dir = start; !dir.empty(); dir = dir.parent_path()) {
      if (std::filesystem::exists(dir / relative, error)) return dir / relative;
      // The parent of "/" is "/" itself, so without this stop the walk would never end.
      if (dir == dir.parent_path()) break;
    }
  }
  return std::nullopt;
}

// Run settings: the environment's QUORVEL_* values, then the settings file (a
// JSON object of names to strings), then the command line.
std::map<std::string, std::string, std::less<>> settingsOf(const Options& o) {
  std::map<std::string, std::string, std::less<>> out;
  for (char** env = environ; *env != nullptr; ++env) {
    const std::string entry = *env;
    const auto eq = entry.find('=');
    // Splits at the first '=', so QUORVEL_X=a=b gives the name QUORVEL_X and the value "a=b". The
    // rfind from position 0 is a prefix test.
    if (entry.rfind("QUORVEL_", 0) == 0 && eq != std::string::npos) out[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  if (o.settingsFile) {
    std::ifstream in(*o.settingsFile);
    // Parsing without exceptions yields a discarded value on bad input, which is not an object. A
    // missing, empty or malformed file therefore ends in the same message as a JSON array.
    const auto file = nlohmann::json::parse(in, nullptr, false);
    if (!file.is_object()) usage("the settings file " + o.settingsFile->string() + " is not a JSON object");
    for (const auto& [name, value] : file.items()) {
      if (!value.is_string()) usage("setting " + name + " is not a string");
      out[name] = value.get<std::string>();
    }
  }
  // Written last so that the command line overrides both earlier sources.
  if (o.backendUrl) out["QUORVEL_BACKEND_URL"] = *o.backendUrl;
  if (o.anonKey) out["QUORVEL_ANON_KEY"] = *o.anonKey;
  return out;
}

// The demo account of the seed, for the start-up message.
std::optional<std::pair<std::string, std::string>> demoLogin(const std::filesystem::path& seed) {
  std::ifstream in(seed);
  const auto json = nlohmann::json::parse(in, nullptr, false);
  // An unreadable seed or one with no users only costs the login line at start-up. Otherwise the
  // first user is the one shown.
  if (!json.is_object() || !json.contains("users") || !json["users"].is_array() || json["users"].empty()) {
    return std::nullopt;
  }
  const auto& user = json["users"][0];
  if (!user.contains("email") || !user.contains("password")) return std::nullopt;
  return std::pair{user["email"].get<std::string>(), user["password"].get<std::string>()};
}

// SIGINT and SIGTERM end the loop: a thread waits for them (blocked everywhere else).
std::thread signalWaiter(tk::EventLoop& loop, sigset_t signals) {
  // The signal set is copied into the thread, but the loop is held by reference, so the thread has
  // to be joined before the loop goes away. It handles one signal and then finishes.
  return std::thread([&loop, signals] {
    int received = 0;
    sigwait(&signals, &received);
    loop.quit();
  });
}

// An image at an address: the bytes of a 2xx answer, anything else an error
// the image shows as its placeholder.
tk::Future<std::vector<std::uint8_t>> fetchImage(std::shared_ptr<platform::HttpClient> http, std::string url) {
  // `http` and `url` are taken by value so that they live in the coroutine's frame; a reference
  // could dangle once the caller returns while the request is pending.
  platform::HttpRequest request;
  request.url = std::move(url);
  auto response = co_await http->send(request);
  if (!response.ok()) throw std::runtime_error("image answered " + std::to_string(response.status));
  co_return std::vector<std::uint8_t>(response.body.begin(), response.body.end());
}

}  // namespace

int main(int argc, char** argv) {
  tk::configureProcessAllocator();
  const Options options = parse(argc, argv);
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // Blocked before the waiter starts because new threads inherit the mask. In a thread that left
  // them unblocked, the default action would end the process before sigwait() could take the
  // signal.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  std::error_code error;
  std::filesystem::create_directories(options.dataDirectory, error);
  if (error) usage("cannot create " + options.dataDirectory.string() + ": " + error.message());

  auto settings = settingsOf(options);
  std::unique_ptr<host::EmbeddedBackend> backend;
  std::optional<std::pair<std::string, std::string>> login;
  // Only the presence of the name is tested. When it is absent the in-process backend supplies
  // both values, replacing an anon key that was set without an address.
  if (!settings.contains("QUORVEL_BACKEND_URL")) {
    const auto seed = options.seed ? std::optional(*options.seed) : findUpwards(kDemoSeed);
    if (!seed) usage("no demo seed found (" + std::string(kDemoSeed) + "); give --seed or --backend");
    auto started = host::EmbeddedBackend::start(options.dataDirectory / "backend", *seed);
    if (!started) {
      std::cerr << "quorvel: " << started.error() << "\n";
      return 1;
    }
    backend = std::move(*started);
    settings["QUORVEL_BACKEND_URL"] = backend->url();
    settings["QUORVEL_ANON_KEY"] = backend->anonKey();
    login = demoLogin(*seed);
  } else if (!settings.contains("QUORVEL_ANON_KEY")) {
    usage("a backend needs its anon key (--anon-key or QUORVEL_ANON_KEY)");
  }

  // Order: --assets, QUORVEL_ASSET_ROOT, then the folder beside the program's own, so /opt/q/bin
  // gives /opt/q/assets. The variable is read from the environment itself; the same name in the
  // settings file doesn't change this path.
  std::filesystem::path assets = options.assetDirectory.value_or(
      fromEnvironment("QUORVEL_ASSET_ROOT").value_or((programDirectory() / "../assets").lexically_normal()));
  std::filesystem::path fontManifest = assets / kFontManifest;
  // In a source tree the manifest may be found under app/ instead. Only the manifest path changes
  // then; `assets` stays as chosen above.
  if (!std::filesystem::exists(fontManifest, error)) {
    if (auto source = findUpwards(std::filesystem::path("app") / kFontManifest)) fontManifest = *source;
  }
  std::optional<std::filesystem::path> webRoot = options.webRoot;
  if (!webRoot) webRoot = fromEnvironment("QUORVEL_WEB_ROOT");
  if (!webRoot) webRoot = findUpwards("host/web");
  // The check covers an explicit folder too: a wrong --web-root stops the program instead of
  // falling back to the search.
  if (!webRoot || !std::filesystem::exists(*webRoot / "index.html", error)) usage("no page files (--web-root)");

  // Declared outside the block below so that it outlives the binding, the services and the waiter,
  // which all refer to it.
  tk::EventLoop loop;
  std::thread waiter = signalWaiter(loop, signals);
  int status = 0;
  {
    tk::WidgetsBinding binding(loop);
    // Text is measured with the faces the page draws it with.
    std::shared_ptr<const tk::FontCollection> fonts;
    try {
      fonts = tk::FontCollection::fromManifest(fontManifest, assets);
      binding.pipeline().setTextMeasurer(std::make_shared<tk::PangoTextMeasurer>(fonts));
    } catch (const std::exception& e) {
      std::cerr << "quorvel: fonts not loaded (" << e.what() << "); text is measured with fixed advances\n";
    }
    binding.pipeline().setIcons(quorvel::AppIcons::set());
    // Addresses (signed storage links, avatars) are fetched as a device would.
    auto imageHttp = std::make_shared<platform::CurlHttpClient>();
    // Each call passes its own copy of the shared client, so a fetch in progress keeps the client
    // alive by itself.
    tk::AssetImageLoader imageLoader(assets, [imageHttp](std::string url) { return fetchImage(imageHttp, std::move(url)); });
    tk::ImageCache images(imageLoader);
    binding.pipeline().setImageCache(&images);
    // Formulas are typeset by a worker over the page's packages; without
    // them a formula shows its source.
    std::unique_ptr<platform::MathJaxTypesetter> maths;
    const auto mathsWorker = findUpwards("platform/maths/mathjax_worker.cjs");
    const auto nodeModules = findUpwards("node_modules/mathjax-full");
    if (mathsWorker && nodeModules) {
      // The search finds the package folder, while the worker wants the node_modules folder that
      // holds it, hence parent_path().
      maths = std::make_unique<platform::MathJaxTypesetter>(platform::MathJaxTypesetterOptions{
          .launcher = platform::NodeMathWorker::launcher(
              {.script = mathsWorker->string(), .nodeModules = nodeModules->parent_path().string()})});
      binding.pipeline().setMathTypesetter(maths.get());
    } else {
      std::cerr << "quorvel: no maths worker found; formulas show their source\n";
    }
    host::PageServerOptions pageOptions;
    pageOptions.port = options.port;
    pageOptions.webRoot = *webRoot;
    host::addPageFiles(pageOptions, fontManifest, assets);
    auto page = host::BrowserPage::start(binding, std::move(pageOptions));
    if (!page) {
      std::cerr << "quorvel: " << page.error() << "\n";
      status = 1;
    } else {
      // The bridge joins the two sides of the channels: the services answer on host(), the app
      // talks through app(). It is declared before the services, so it is destroyed after them.
      tk::MessengerBridge bridge;
      host::HostServices services(loop, bridge.host(), **page,
                                  {.dataDirectory = options.dataDirectory / "host", .launchLinks = options.links});
      quorvel::AppEnvironment env;
      env.loop = &loop;
      env.binding = &binding;
      env.messenger = bridge.app();
      env.dataDirectory = options.dataDirectory / "app";
      env.assetDirectory = assets;
      env.settings = settings;
      std::filesystem::create_directories(env.dataDirectory, error);

      std::cout << "Quorvel:    " << (*page)->server().pageUrl() << "\n";
      if (backend) std::cout << "Backend:    " << backend->url() << " (in-process, demo data)\n";
      if (login) std::cout << "Demo login: " << login->first << " / " << login->second << "\n";
      // endl flushes, so the address is visible before run() blocks, even when output goes to a
      // pipe.
      std::cout << "Ctrl-C stops it." << std::endl;

      // The app's main is a task on this loop, so it is spawned before run(), which then holds
      // this thread until quit().
      tk::spawn(quorvel::main(std::move(env)));
      loop.run();
      quorvel::shutdown();
      // Gives work that shutdown left on the loop its turn while the services, bridge and page
      // still exist.
      loop.runUntilIdle();
    }
    // The cache is declared after the binding and so is destroyed before it; the pipeline must not
    // keep the raw pointer past that point.
    binding.pipeline().setImageCache(nullptr);
  }
  loop.quit();
  // Wakes the waiter if no signal has arrived, as when the page failed to start. The join is
  // required: destroying a joinable std::thread terminates the process, and the thread still
  // refers to `loop`.
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  return status;
}
