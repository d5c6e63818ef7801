// The export screen on the widget tester: the chapters previewed, the
// actions sheet, a save that closes the screen with its banner or, cancelled,
// keeps it, and the error banner of a print or share that fails.
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_pdf_export/sheet_pdf_export.hpp"

#include <filesystem>

#include <gmock/gmock.h>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_pdf_export/sheet_pdf_export_services.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/test/domains/main/modules/sheets/navigables/sheet/sheet_view_fixture.hpp"
#include "platform/plugins/recording_print_service.hpp"
#include "platform/plugins/recording_save_dialog.hpp"
#include "platform/plugins/recording_share_sheet.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/nav/navigator.hpp"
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

TEST_F(SheetPdfExportScreenTest, ACancelledSaveKeepsTheScreenAndItsPreview) {
  showExport("## One\nbody\n");
  EXPECT_EQ(previewPages(), 1u);
  _dialog->cancel = true;
  save();
  EXPECT_EQ(_dialog->requests.size(), 1u);
  EXPECT_EQ(_closed, 0);
  EXPECT_EQ(previewPages(), 1u);
  EXPECT_THAT(bannerTexts(), ::testing::IsEmpty());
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

}  // namespace quorvel::sheet_pdf_export_screen_test
