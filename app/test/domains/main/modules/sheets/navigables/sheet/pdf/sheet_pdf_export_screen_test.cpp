// The export screen on the widget tester: the chapters previewed, the
// actions sheet, a save that closes the screen with its banner or, not made,
// keeps it, the error banner of a print or share that fails, the progress
// banner, and a screen closed while a formula is typeset.
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_pdf_export/sheet_pdf_export.hpp"

#include <filesystem>

#include <gmock/gmock.h>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_pdf_export/sheet_pdf_export_services.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/test/domains/main/modules/sheets/navigables/sheet/sheet_view_fixture.hpp"
#include "platform/plugins/recording_print_service.hpp"
#include "platform/plugins/recording_save_dialog.hpp"
#include "platform/plugins/recording_share_sheet.hpp"
#include "toolkit/async/completer.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/ui/math_typesetter.hpp"
#include "toolkit/ui/provider/provider_scope.hpp"
#include "toolkit/ui/widgets/image.hpp"

namespace quorvel::sheet_pdf_export_screen_test {

namespace find = tk::find;

class SheetPdfExportScreenTest : public testing::SheetViewFixture {
 protected:
  void SetUp() override {
    SheetViewFixture::SetUp();
    _root = std::filesystem::temp_directory_path() /
            (std::string("sheet_pdf_screen_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
             tk::uuidV4());
    std::filesystem::remove_all(_root);
    _dialog = std::make_shared<platform::plugins::RecordingSaveDialog>(_root / "saved");
    _services = std::make_shared<SheetPdfExportServices>();
    _services->temporaryRoot = _root;
    _services->saveDialog = _dialog;
  }
  void TearDown() override {
    showPage(tk::SizedBox::shrink());
    std::filesystem::remove_all(_root);
    SheetViewFixture::TearDown();
  }

  void showExport(const std::string& content) {
    tk::WidgetPtr screen = tk::ProviderScope({tk::Provide<SheetPdfExportServices>::value(_services)},
                                             SheetPdfExport(sheetWith(7, 3, content), [this] { ++_closed; }));
    // A navigator of its own for the actions sheet and the banners.
    showPage(tk::SizedBox({.height = 800},
                          tk::Navigator({.home = [screen](tk::BuildContext&) { return screen; }})));
    for (int i = 0; i < 20; ++i) {
      tester.idle();
      tester.pump();
    }
  }
  std::size_t previewPages() { return tester.count(find::byType<tk::RawImage>()); }
  void save() { act(CustomImages::iconFileDownload()); }
  // Taps one row of the actions sheet.
  void act(const std::string& icon) {
    ASSERT_TRUE(tester.tap(find::byIcon(CustomImages::iconMenuHorizontal())));
    tester.pump();
    tester.pump(std::chrono::milliseconds(300));
    ASSERT_TRUE(tester.tap(find::byIcon(icon)));
    for (int i = 0; i < 20; ++i) {
      tester.idle();
      tester.pump();
    }
  }

  std::filesystem::path _root;
  std::shared_ptr<platform::plugins::RecordingSaveDialog> _dialog;
  std::shared_ptr<SheetPdfExportServices> _services;
  int _closed = 0;
};

TEST_F(SheetPdfExportScreenTest, PreviewsTheChaptersAndSavesTheDocument) {
  showExport("Intro\n## One\nbody one\n## Two\nbody two\n");
  // The list builds the pages it shows.
  EXPECT_GE(previewPages(), 1u);
  save();
  ASSERT_EQ(_dialog->requests.size(), 1u);
  EXPECT_EQ(_dialog->requests[0].fileName, "La Révolution française.pdf");
  EXPECT_TRUE(std::filesystem::exists(_root / "saved" / "La Révolution française.pdf"));
  EXPECT_THAT(bannerTexts(), ::testing::ElementsAre("sheet_pdf_export_save_success"));
  EXPECT_EQ(_closed, 1);
}

// Cancelled: no banner; failed: the error banner. Either way the screen and
// its preview stay.
TEST_F(SheetPdfExportScreenTest, ASaveNotMadeKeepsTheScreenAndItsPreview) {
  for (const bool cancelled : {true, false}) {
    SCOPED_TRACE(cancelled ? "cancelled" : "failed");
    _dialog->requests.clear();
    _dialog->cancel = cancelled;
    if (!cancelled) _dialog->error = "disk full";
    showExport("## One\nbody\n");
    EXPECT_EQ(previewPages(), 1u);
    save();
    EXPECT_EQ(_dialog->requests.size(), 1u);
    EXPECT_EQ(_closed, 0);
    EXPECT_EQ(previewPages(), 1u);
    if (cancelled) {
      EXPECT_THAT(bannerTexts(), ::testing::IsEmpty());
    } else {
      EXPECT_THAT(bannerTexts(), ::testing::ElementsAre("sheet_pdf_export_save_error"));
    }
    showPage(tk::SizedBox::shrink());
    tester.pump(std::chrono::seconds(10));  // the banner goes
  }
}

TEST_F(SheetPdfExportScreenTest, AFailedOrMissingPrintOrShareShowsTheErrorBanner) {
  struct Case {
    const char* name;
    bool provided;  // the service exists, and fails
    bool print;
  };
  for (const Case& c : {Case{"print fails", true, true}, Case{"share fails", true, false},
                        Case{"no printer", false, true}, Case{"no share sheet", false, false}}) {
    SCOPED_TRACE(c.name);
    auto printer = std::make_shared<platform::plugins::RecordingPrintService>();
    printer->answer = tl::unexpected(std::string("no printer"));
    auto share = std::make_shared<platform::plugins::RecordingShareSheet>();
    share->fail("no sheet");
    _services->print = c.provided && c.print ? printer : nullptr;
    _services->share = c.provided && !c.print ? share : nullptr;
    showExport("## One\nbody\n");
    act(c.print ? CustomImages::iconPdf() : CustomImages::iconShare());
    EXPECT_THAT(bannerTexts(), ::testing::ElementsAre("sheet_pdf_export_save_error"));
    EXPECT_EQ(_closed, 0);
    showPage(tk::SizedBox::shrink());
    tester.pump(std::chrono::seconds(10));  // the banner goes
  }
}

// Holds every formula until the test answers it: the app's typesetter,
// which outlives the screen.
class PendingTypesetter final : public tk::MathTypesetter {
 public:
  tk::Future<tk::TypesetMath> typeset(const tk::MathRequest&) override {
    pending.emplace_back();
    return pending.back().future();
  }
  std::vector<tk::Completer<tk::TypesetMath>> pending;
};

// The screen closes while a formula is being typeset: its late answer lands
// in a live renderer, the chapter's other formulas are not sent to the app's
// typesetter, nothing is written and the folder is gone.
TEST_F(SheetPdfExportScreenTest, ClosedWhileAFormulaIsTypeset) {
  PendingTypesetter typesetter;
  _services->typesetter = &typesetter;
  showExport("## One\n$$\\overline{a}$$\n\n$$\\overline{b}$$\n## Two\nbody\n");
  ASSERT_EQ(typesetter.pending.size(), 1u);
  showPage(tk::SizedBox::shrink());
  typesetter.pending[0].completeError(tk::MathTypesetError("no answer"));
  for (int i = 0; i < 10; ++i) {
    tester.idle();
    tester.pump();
  }
  EXPECT_EQ(typesetter.pending.size(), 1u);
  EXPECT_EQ(_closed, 0);
  EXPECT_TRUE(!std::filesystem::exists(_root) || std::filesystem::is_empty(_root));
}

// Answers when the test says so.
class PendingSaveDialog final : public platform::plugins::SaveDialog {
 public:
  using Result = tl::expected<std::optional<std::string>, std::string>;
  tk::Future<Result> saveFile(platform::plugins::SaveDialogRequest) override { return answer.future(); }
  tk::Completer<Result> answer;
};

// The banner names the chapter being made, then the save that runs; the
// actions stay closed until the document is ready and while an action runs.
TEST_F(SheetPdfExportScreenTest, TheBannerFollowsTheExportAndTheSave) {
  PendingTypesetter typesetter;
  _services->typesetter = &typesetter;
  auto dialog = std::make_shared<PendingSaveDialog>();
  _services->saveDialog = dialog;
  showExport("## One\n$$\\overline{a}$$\n## Two\nbody\n");
  ASSERT_EQ(typesetter.pending.size(), 1u);
  EXPECT_EQ(tester.count(find::byText("sheet_pdf_export_chapter_generating")), 1u);
  const auto actionsOpen = [this] {
    tester.tap(find::byIcon(CustomImages::iconMenuHorizontal()));
    tester.pump();
    tester.pump(std::chrono::milliseconds(300));
    const bool open = tester.count(find::byIcon(CustomImages::iconFileDownload())) > 0;
    if (open) {
      tester.tapAt({5, 5});  // outside the sheet
      tester.pump(std::chrono::milliseconds(300));
    }
    return open;
  };
  EXPECT_FALSE(actionsOpen());

  for (std::size_t i = 0; i < typesetter.pending.size() && i < 8; ++i) {
    typesetter.pending[i].completeError(tk::MathTypesetError("no answer"));
    for (int k = 0; k < 10; ++k) {
      tester.idle();
      tester.pump();
    }
  }
  EXPECT_EQ(tester.count(find::byText("sheet_pdf_export_chapter_generating")), 0u);
  EXPECT_EQ(tester.count(find::byText("sheet_pdf_export_merging")), 0u);

  save();
  EXPECT_EQ(tester.count(find::byText("sheet_pdf_export_merging")), 1u);
  EXPECT_FALSE(actionsOpen());
  dialog->answer.complete(PendingSaveDialog::Result(std::nullopt));
  for (int k = 0; k < 10; ++k) {
    tester.idle();
    tester.pump();
  }
  EXPECT_EQ(tester.count(find::byText("sheet_pdf_export_merging")), 0u);
  EXPECT_TRUE(actionsOpen());
}

}  // namespace quorvel::sheet_pdf_export_screen_test
