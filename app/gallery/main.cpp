// quorvel-gallery: every component of the design system in every state, one at
// a time, as the toolkit builds and paints it.
//
//   quorvel-gallery --list
//   quorvel-gallery --show NAME [--theme light|dark] [--size WxH] [--json]
//                   [--png FILE [--ratio R]] [--at MS] [--assets DIR] [--fonts MANIFEST]
//                   [--maths-worker SCRIPT] [--node-modules DIR]
//
// Without --png it prints the render tree (as JSON with --json); with --png it
// writes the frame as the cairo backend paints it, text in the app's fonts and
// pictures from the staged assets (by default the bundle the build stages
// beside the program, with its font manifest) and formulas typeset by the
// app's maths worker (found from the repository root by default). --at lets that many milliseconds of the fake
// clock pass first (to see an animation under way).
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/gallery/gallery_entries.hpp"
#include "app/gallery/gallery_frame.hpp"
#include "app/lib/domains/shared/ui/theme/app_icons.hpp"
#include "platform/maths/mathjax_typesetter.hpp"
#include "platform/maths/node_math_worker.hpp"
#include "toolkit/async/clock.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/image/asset_image_loader.hpp"
#include "toolkit/image/image_cache.hpp"
#include "toolkit/l10n/locale.hpp"
#include "toolkit/l10n/localizations.hpp"
#include "toolkit/l10n/translation_file_loader.hpp"
#include "toolkit/paint/cairo_rasterizer.hpp"
#include "toolkit/paint/font_text_painter.hpp"
#include "toolkit/paint/raster_image.hpp"
#include "toolkit/text/font_collection.hpp"
#include "toolkit/text/pango_text_measurer.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace {

using quorvel::gallery::GalleryEntry;

struct Arguments {
  bool list = false;
  std::string show;
  tk::Brightness brightness = tk::Brightness::light;
  tk::Size size{390, 844};
  bool json = false;
  std::optional<std::filesystem::path> png;
  double ratio = 2;
  int atMs = 0;
  std::optional<std::filesystem::path> assets;
  std::optional<std::filesystem::path> fonts;
  std::optional<std::filesystem::path> mathsWorker;
  std::optional<std::filesystem::path> nodeModules;
  tk::Locale locale{"en"};
};

constexpr std::string_view kUsage =
    "usage: quorvel-gallery --list\n"
    "       quorvel-gallery --show NAME [--theme light|dark] [--size WxH] [--json]\n"
    "                       [--png FILE [--ratio R]] [--at MS] [--assets DIR] [--fonts MANIFEST]\n"
    "                       [--maths-worker SCRIPT] [--node-modules DIR] [--locale TAG]\n";

[[noreturn]] void usage(const std::string& problem) {
  std::cerr << "quorvel-gallery: " << problem << "\n" << kUsage;
  std::exit(2);
}

double positiveNumber(const std::string& text, const std::string& what) {
  try {
    std::size_t used = 0;
    const double value = std::stod(text, &used);
    if (used == text.size() && value > 0) return value;
  } catch (const std::exception&) {
  }
  usage("bad " + what + ": " + text);
}

tk::Size sizeFrom(const std::string& text) {
  const auto x = text.find('x');
  if (x == std::string::npos) usage("bad size (WxH): " + text);
  return {positiveNumber(text.substr(0, x), "width"), positiveNumber(text.substr(x + 1), "height")};
}

std::optional<std::filesystem::path> fromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::filesystem::path(value);
}

constexpr std::string_view kStagedFontManifest = "lib/domains/shared/assets/fonts/font_manifest.json";

// The build stages the asset bundle beside the app's programs (build/<preset>/assets).
std::optional<std::filesystem::path> besideTheProgram(const std::filesystem::path& relative) {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  const auto path = (self.parent_path() / relative).lexically_normal();
  return std::filesystem::is_directory(path, error) ? std::optional(path) : std::nullopt;
}

std::optional<std::filesystem::path> existing(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(path, error) ? std::optional(std::filesystem::absolute(path)) : std::nullopt;
}

Arguments parse(int argc, char** argv) {
  Arguments a;
  const std::vector<std::string> args(argv + 1, argv + argc);
  auto value = [&](std::size_t& i) -> const std::string& {
    if (i + 1 >= args.size()) usage(args[i] + " needs a value");
    return args[++i];
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--list") {
      a.list = true;
    } else if (arg == "--show") {
      a.show = value(i);
    } else if (arg == "--theme") {
      const auto& theme = value(i);
      if (theme != "light" && theme != "dark") usage("the theme is light or dark, not " + theme);
      a.brightness = theme == "dark" ? tk::Brightness::dark : tk::Brightness::light;
    } else if (arg == "--size") {
      a.size = sizeFrom(value(i));
    } else if (arg == "--locale") {
      const auto locale = tk::Locale::parse(value(i));
      if (!locale) usage("--locale takes a tag such as fr-FR");
      a.locale = *locale;
    } else if (arg == "--json") {
      a.json = true;
    } else if (arg == "--png") {
      a.png = value(i);
    } else if (arg == "--ratio") {
      a.ratio = positiveNumber(value(i), "pixel ratio");
    } else if (arg == "--at") {
      a.atMs = static_cast<int>(positiveNumber(value(i), "time"));
    } else if (arg == "--assets") {
      a.assets = value(i);
    } else if (arg == "--fonts") {
      a.fonts = value(i);
    } else if (arg == "--maths-worker") {
      a.mathsWorker = value(i);
    } else if (arg == "--node-modules") {
      a.nodeModules = value(i);
    } else if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      std::exit(0);
    } else {
      usage("unknown argument " + arg);
    }
  }
  if (a.list && !a.show.empty()) usage("--list takes no --show");
  if (!a.list && a.show.empty()) usage("--list or --show NAME");
  if (!a.assets) a.assets = fromEnvironment("QUORVEL_ASSET_ROOT");
  if (!a.assets) a.assets = besideTheProgram("../assets");
  if (!a.fonts) a.fonts = fromEnvironment("QUORVEL_FONT_MANIFEST");
  if (!a.fonts && a.assets) {
    // The staged bundle carries the fonts and their manifest.
    const auto staged = *a.assets / kStagedFontManifest;
    if (std::filesystem::exists(staged)) a.fonts = staged;
  }
  if (!a.mathsWorker) a.mathsWorker = fromEnvironment("QUORVEL_MATHS_WORKER");
  if (!a.mathsWorker) a.mathsWorker = existing("platform/maths/mathjax_worker.cjs");
  if (!a.nodeModules) a.nodeModules = fromEnvironment("QUORVEL_NODE_MODULES");
  if (!a.nodeModules) a.nodeModules = existing("node_modules");
  return a;
}

// Builds, lays out and paints the entry; waits for its pictures to decode.
class Stage {
 public:
  Stage(const Arguments& a, std::shared_ptr<const tk::FontCollection> fonts) : _fonts(std::move(fonts)) {
    _binding.setErrorHandler([this](std::exception_ptr e) { _errors.push_back(e); });
    _loop.setUncaughtErrorHandler([this](std::exception_ptr e) { _errors.push_back(e); });
    tk::MediaQueryData metrics;
    metrics.size = a.size;
    metrics.devicePixelRatio = a.ratio;
    metrics.platformBrightness = a.brightness;
    _binding.setMetrics(metrics);
    if (_fonts) _binding.pipeline().setTextMeasurer(std::make_shared<tk::PangoTextMeasurer>(_fonts));
    _binding.pipeline().setIcons(quorvel::AppIcons::set());
    if (a.assets) {
      _loader = std::make_unique<tk::AssetImageLoader>(*a.assets);
      _images = std::make_unique<tk::ImageCache>(*_loader);
      _binding.pipeline().setImageCache(_images.get());
    }
    if (a.assets) {
      // Texts in the locale asked for, from the staged translation files.
      _l10n = tk::Localizations::create(
          {.supportedLocales = {tk::Locale("fr", "FR"), tk::Locale("fr", "CH"), tk::Locale("en"), tk::Locale("es"),
                                tk::Locale("de"), tk::Locale("nl")},
           .fallbackLocale = tk::Locale("en")},
          std::make_shared<tk::TranslationFileLoader>(*a.assets / "lib/domains/shared/assets/translations"),
          std::make_shared<tk::InMemoryPreferencesStore>());
      auto loaded = _l10n->init({a.locale});
      _loop.runUntil([&] { return loaded.isDone(); });
      if (loaded.hasError()) std::cerr << "quorvel-gallery: no translations for " << a.locale.toLanguageTag() << "\n";
    }
    if (a.mathsWorker && a.nodeModules) {
      _maths = std::make_unique<platform::MathJaxTypesetter>(platform::MathJaxTypesetterOptions{
          .launcher = platform::NodeMathWorker::launcher(
              {.script = a.mathsWorker->string(), .nodeModules = a.nodeModules->string()})});
      _binding.pipeline().setMathTypesetter(_maths.get());
    }
  }
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;
  ~Stage() {
    // The tree goes before the loop and the cache it reads.
    _binding.runApp(nullptr);
    frame();
  }

  void show(tk::WidgetPtr app, int atMs) {
    _binding.runApp(std::move(app));
    frame();
    if (atMs > 0) _clock.advance(std::chrono::milliseconds(atMs));
    frame();
    // Decoded pictures and typeset formulas lay their nodes out again; a few
    // rounds cover those that only show once others have arrived. Endless
    // animations keep asking for frames, so the rounds are bounded.
    for (int round = 0; round < 8; ++round) {
      _loop.runUntil([] { return false; });
      if (!_binding.scheduler().hasScheduledFrame()) break;
      frame();
    }
  }

  const std::vector<std::exception_ptr>& errors() const { return _errors; }
  const std::shared_ptr<tk::Localizations>& localizations() const { return _l10n; }
  tk::WidgetsBinding& binding() { return _binding; }

 private:
  void frame() {
    _loop.runUntilIdle();
    _binding.scheduler().handleFrame();
    _loop.runUntilIdle();
  }

  std::shared_ptr<const tk::FontCollection> _fonts;
  tk::FakeClock _clock;
  tk::EventLoop _loop{_clock};
  std::unique_ptr<tk::AssetImageLoader> _loader;
  std::unique_ptr<tk::ImageCache> _images;
  std::unique_ptr<platform::MathJaxTypesetter> _maths;
  std::shared_ptr<tk::Localizations> _l10n;
  tk::WidgetsBinding _binding{_loop};
  std::vector<std::exception_ptr> _errors;
};

std::string describe(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "unknown error";
  }
}

int run(const Arguments& a) {
  const auto entries = quorvel::gallery::allEntries();
  if (a.list) {
    for (const auto& entry : entries) std::cout << entry.name << "\n";
    return 0;
  }
  const GalleryEntry* entry = nullptr;
  for (const auto& e : entries) {
    if (e.name == a.show) entry = &e;
  }
  if (entry == nullptr) {
    std::cerr << "quorvel-gallery: no entry named \"" << a.show << "\" (see --list)\n";
    return 2;
  }

  std::shared_ptr<const tk::FontCollection> fonts;
  if (a.fonts) {
    // Faces named by their place in the bundle load from the asset root.
    fonts = tk::FontCollection::fromManifest(*a.fonts, a.assets.value_or(std::filesystem::path()));
  } else if (a.png) {
    std::cerr << "quorvel-gallery: --png needs the font manifest (--fonts or QUORVEL_FONT_MANIFEST)\n";
    return 2;
  }
  if (a.png && !a.assets) {
    std::cerr << "quorvel-gallery: no asset root (--assets or QUORVEL_ASSET_ROOT): pictures are left out\n";
  }

  Stage stage(a, fonts);
  stage.show(quorvel::gallery::galleryFrame(*entry, a.brightness, stage.localizations()), a.atMs);
  for (const auto& e : stage.errors()) std::cerr << "quorvel-gallery: " << entry->name << ": " << describe(e) << "\n";
  if (!stage.errors().empty()) return 1;

  if (a.png) {
    tk::CairoRasterizer rasterizer(tk::fontTextPainter(fonts));
    const auto written = tk::writePng(rasterizer.rasterize(stage.binding().displayList(), a.ratio), *a.png);
    if (!written) {
      std::cerr << "quorvel-gallery: " << written.error() << "\n";
      return 1;
    }
    return 0;
  }
  const tk::RenderNode tree = stage.binding().renderTree();
  std::cout << (a.json ? tree.toJson().dump(2) : tree.dump()) << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(parse(argc, argv));
  } catch (const std::exception& error) {
    std::cerr << "quorvel-gallery: " << error.what() << "\n";
    return 1;
  }
}
