// The sheet PDF export: a generated sheet (chapters of headings, lists, bold,
// a table over a page break, code and inline maths that reads as Unicode)
// exported to document.pdf without preview, beside cairo writing the same
// text line by line with cairo_show_text (no layout) in the same run. Each
// export runs in a child process of its own so that its peak memory is its
// own. A second case reports the share of 20 formulas drawn by the maths
// typesetter, when its worker is installed.
#include <cairo-pdf.h>
#include <cairo.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_latex.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_pdf_export/sheet_pdf_export_pipeline.hpp"
#include "platform/maths/mathjax_typesetter.hpp"
#include "platform/maths/node_math_worker.hpp"
#include "platform/pdf/pdf_rasterizer.hpp"
#include "toolkit/async/event_loop.hpp"

namespace {

struct Run {
  double seconds = 0;
  long peakKb = 0;
  int pages = 0;
  bool ok = false;
};

// The work runs in a child; it writes its page count and seconds to a pipe.
template <class F>
Run inChild(F&& work) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const auto [pages, seconds] = work();
    const std::string line = std::to_string(pages) + " " + std::to_string(seconds);
    const auto written = write(fds[1], line.data(), line.size());
    _exit(written > 0 && pages > 0 ? 0 : 1);
  }
  close(fds[1]);
  std::string answer;
  char buffer[128];
  ssize_t n = 0;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) answer.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Run run;
  std::istringstream in(answer);
  in >> run.pages >> run.seconds;
  run.peakKb = usage.ru_maxrss;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

std::string sheet(int chapters, int formulas = 0) {
  std::string out = "A generated sheet for the export benchmark.\n";
  for (int c = 1; c <= chapters; ++c) {
    out += "## Chapter " + std::to_string(c) + "\n";
    for (int p = 0; p < 5; ++p) {
      out += "This paragraph explains **an important idea** of chapter " + std::to_string(c) +
             " with inline maths $x^2 + y_1$ and more words about energy, forces and the way they add up "
             "when several bodies meet; it wraps over a few lines like real notes do.\n\n";
    }
    out += "- first point with **bold**\n- second point $a^n$\n- third point\n\n### Details\n\n";
    out += "| Quantity | Symbol | Unit |\n|---|---|---|\n";
    for (int r = 0; r < 28; ++r) out += "| row " + std::to_string(r) + " | q" + std::to_string(r) + " | kg |\n";
    out += "\n```\nint main() {\n  for (int i = 0; i < 10; ++i) {\n    total += i * i;\n  }\n  return total;\n}\n```\n\n";
  }
  for (int f = 0; f < formulas; ++f) {
    out += "$$\\frac{a_" + std::to_string(f) + "}{b + " + std::to_string(f) + "} + \\sqrt{x_" + std::to_string(f) +
           "}$$\n\n";
  }
  return out;
}

// With `worker` (node modules, script) the formulas are drawn by the maths
// typesetter, which goes before its loop.
// The document is copied to `keep` and its pages counted by the parent, so
// that loading it for the count is not part of the export's peak memory.
std::pair<int, double> exportSheet(const std::string& content, const std::filesystem::path& keep,
                                   std::optional<std::pair<std::string, std::string>> worker = std::nullopt) {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  std::unique_ptr<platform::MathJaxTypesetter> typesetter;
  std::shared_ptr<quorvel::SheetPdfTypesetterTexRenderer> renderer;
  if (worker) {
    typesetter = std::make_unique<platform::MathJaxTypesetter>(platform::MathJaxTypesetterOptions{
        .launcher = platform::NodeMathWorker::launcher({.script = worker->second, .nodeModules = worker->first})});
    renderer = std::make_shared<quorvel::SheetPdfTypesetterTexRenderer>(*typesetter);
  }
  const auto root = std::filesystem::temp_directory_path() / ("bench_pdf_export_" + std::to_string(getpid()));
  quorvel::SheetPdfExportDependencies dependencies;
  dependencies.temporaryRoot = root;
  dependencies.nowMillis = [] { return std::int64_t{1}; };
  dependencies.renderer = renderer;
  auto pipeline = std::make_shared<quorvel::SheetPdfExportPipeline>(
      quorvel::SheetPdfBuildBundle::forFolder(quorvel::FolderColor::evian), dependencies);
  const auto start = std::chrono::steady_clock::now();
  auto done = pipeline->start(content);
  loop.runUntil([&] { return done.isDone(); });
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  int pages = 0;
  std::error_code error;
  if (pipeline->isReady() && std::filesystem::copy_file(pipeline->store()->mergedFile(), keep,
                                                        std::filesystem::copy_options::overwrite_existing, error)) {
    pages = 1;
  }
  pipeline->dispose();
  pipeline.reset();
  renderer.reset();
  typesetter.reset();
  std::filesystem::remove_all(root);
  return {pages, seconds};
}

cairo_status_t discard(void*, const unsigned char*, unsigned int) { return CAIRO_STATUS_SUCCESS; }

// The same text, one line of cairo_show_text per Markdown line, 50 per page.
std::pair<int, double> reference(const std::string& content) {
  const auto start = std::chrono::steady_clock::now();
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(discard, nullptr, 595.2756, 841.8898);
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "Manrope", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 15);
  std::istringstream lines(content);
  std::string line;
  int pages = 1;
  int onPage = 0;
  while (std::getline(lines, line)) {
    // Long lines as the export wraps them: about 80 characters a line.
    for (std::size_t at = 0; at == 0 || at < line.size(); at += 80) {
      if (onPage == 50) {
        cairo_show_page(cr);
        ++pages;
        onPage = 0;
      }
      cairo_move_to(cr, 14, 30 + 16 * onPage++);
      cairo_show_text(cr, line.substr(at, 80).c_str());
    }
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return {pages, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

// The pages of a document the child kept, which is then removed.
Run counted(Run run, const std::filesystem::path& document) {
  std::ifstream in(document, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto pdf = platform::pdf::PdfRasterizer::load(std::move(bytes));
  run.pages = pdf ? pdf->pageCount() : 0;
  run.ok = run.ok && run.pages > 0;
  std::filesystem::remove(document);
  return run;
}

void print(const char* what, const Run& run) {
  std::printf("%-34s %s pages %4d  %7.3f s  %8.1f pages/s  peak RSS %7.1f MB\n", what, run.ok ? "ok  " : "FAIL",
              run.pages, run.seconds, run.seconds > 0 ? run.pages / run.seconds : 0.0, run.peakKb / 1024.0);
}

}  // namespace

int main() {
  const std::string sheet30 = sheet(10);
  const std::string sheet120 = sheet(40);
  const auto kept = std::filesystem::temp_directory_path() / ("bench_pdf_export_" + std::to_string(getpid()) + ".pdf");
  const Run export30 = counted(inChild([&] { return exportSheet(sheet30, kept); }), kept);
  const Run reference30 = inChild([&] { return reference(sheet30); });
  const Run export120 = counted(inChild([&] { return exportSheet(sheet120, kept); }), kept);
  print("export, 10 chapters", export30);
  print("cairo_show_text, same text", reference30);
  print("export, 40 chapters", export120);
  const double rate = export30.seconds > 0 ? export30.pages / export30.seconds : 0;
  const double referenceRate = reference30.seconds > 0 ? reference30.pages / reference30.seconds : 0;
  if (rate > 0) {
    const double ratio = referenceRate / rate;
    std::printf("pages/s: cairo_show_text / export = %.2f (target at most 10.0: %s)\n", ratio,
                ratio <= 10.0 ? "met" : "NOT MET");
  }
  if (export30.peakKb > 0) {
    const double memory = static_cast<double>(export120.peakKb) / static_cast<double>(export30.peakKb);
    std::printf("peak RSS: 40 chapters / 10 chapters = %.2f (target at most 1.5: %s)\n", memory,
                memory <= 1.5 ? "met" : "NOT MET");
  }

  const char* modules = std::getenv("QUORVEL_NODE_MODULES");
  const char* script = std::getenv("QUORVEL_MATHS_WORKER");
  if (modules == nullptr || script == nullptr) {
    std::printf("formulas: set QUORVEL_NODE_MODULES and QUORVEL_MATHS_WORKER to measure them\n");
    return 0;
  }
  const std::string withFormulas = sheet(1, 20);
  const Run plain = counted(inChild([&] { return exportSheet(withFormulas, kept); }), kept);
  const Run drawn = counted(
      inChild([&] { return exportSheet(withFormulas, kept, std::pair{std::string(modules), std::string(script)}); }),
      kept);
  print("1 chapter + 20 formulas as text", plain);
  print("1 chapter + 20 formulas drawn", drawn);
  if (drawn.seconds > 0) {
    std::printf("formulas: %.0f %% of the export drawing them\n", 100.0 * (drawn.seconds - plain.seconds) / drawn.seconds);
  }
  return 0;
}
