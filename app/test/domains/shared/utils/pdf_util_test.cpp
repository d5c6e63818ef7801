// Text extraction from a PDF written here with cairo.
#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/lib/domains/shared/utils/pdf_util.hpp"
#include "toolkit/async/clock.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/text/testing/fontconfig_release.hpp"

namespace quorvel::pdf_util_test {
namespace {

// cairo's text goes through fontconfig, whose configuration must be released
// for the leak checker.
[[maybe_unused]] const bool fontconfigReleased = tk::testing::releaseFontconfigAfterTests();

// Gives a test its own directory to write PDFs into, and a loop to wait on for the extraction.
struct PdfUtilTest : ::testing::Test {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  // The process id keeps test processes running side by side apart, and the fixture's address
  // separates fixtures alive in one process.
  std::filesystem::path directory = std::filesystem::temp_directory_path() /
                                    ("quorvel-pdf-util-" + std::to_string(::getpid()) + "-" +
                                     std::to_string(reinterpret_cast<std::uintptr_t>(this)));

  void SetUp() override { std::filesystem::create_directories(directory); }
  void TearDown() override { std::filesystem::remove_all(directory); }

  // One A4 page per text.
  std::filesystem::path writePdf(const std::string& name, const std::vector<std::string>& pages) {
    const auto path = directory / name;
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 595, 842);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "Manrope", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 18);
    for (const auto& text : pages) {
      cairo_move_to(cr, 60, 100);
      cairo_show_text(cr, text.c_str());
      // Emits the page and goes on to a blank one. The font and size stay set in the context, so
      // the loop repeats just the position and the text.
      cairo_show_page(cr);
    }
    cairo_destroy(cr);
    // Finishing writes out the rest of the file, so the status read next covers write errors too.
    // The surface must stay referenced until that check.
    cairo_surface_finish(surface);
    EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
    return path;
  }

  // Runs the loop until the future is done, so a caller can use get() at once. A failed extraction
  // counts as done as well, and get() then rethrows its error.
  tk::Future<std::string> extract(const std::filesystem::path& path) {
    auto future = PdfUtil::extractTextFromPdf(path);
    EXPECT_TRUE(loop.runUntil([&] { return future.isDone(); }));
    return future;
  }
};

TEST_F(PdfUtilTest, ReadsEveryPageInOrder) {
  const auto text = extract(writePdf("cours.pdf", {"Première page du cours", "Seconde page : révisions"})).get();
  const auto first = text.find("Première page du cours");
  const auto second = text.find("Seconde page : révisions");
  // npos is the largest size_t, so a missing second text would pass the order check below. Both
  // positions are therefore asserted first.
  ASSERT_NE(first, std::string::npos) << text;
  ASSERT_NE(second, std::string::npos) << text;
  EXPECT_LT(first, second);
  EXPECT_NE(text.find('\n', first), std::string::npos);  // the pages are apart
}

TEST_F(PdfUtilTest, FailsForAMissingFileOrOneThatIsNoPdf) {
  EXPECT_THROW(extract(directory / "absent.pdf").get(), std::runtime_error);
  const auto notPdf = directory / "notes.pdf";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // extraction opens the file.
  std::ofstream(notPdf) << "ceci n'est pas un PDF";
  EXPECT_THROW(extract(notPdf).get(), std::runtime_error);
  std::ofstream(directory / "empty.pdf").flush();
  EXPECT_THROW(extract(directory / "empty.pdf").get(), std::runtime_error);
}

}  // namespace
}  // namespace quorvel::pdf_util_test
