/*
 * Shows the user's pictures of a sheet and lets them add or delete one. The state holds addresses
 * signed from the sheet's paths; while it has none it draws a call-to-action, otherwise a
 * horizontal row of tiles that ends in an add tile. Adding goes through picking, compressing,
 * writing a temporary file, uploading and removing that file. Neither adding nor deleting changes
 * the addresses itself: both go to the sheets manager, and the reload comes when this widget is
 * updated with a sheet that has another number of paths.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_attachments/sheet_attachments_add_images.hpp"

#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_attachments/sheet_attachments_image_tile.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/managers/banner_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "app/lib/domains/shared/utils/image_compressor.hpp"
#include "app/lib/domains/shared/utils/app_temporary_directory.hpp"
#include "platform/plugins/image_picker.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/atomic_file.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/ui/haptic_feedback.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/progress.hpp"
#include "toolkit/ui/widgets/scroll_view.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace sheet_attachments_add_images_detail {

// Loads the whole file into memory in binary mode, so no byte is translated. A file that cannot be
// opened throws, which pickAndUploadImage turns into its error banner.
std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("the picked image cannot be read: " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The dashed box of the call-to-action and of the add tile.
tk::BoxOptions dashedBox(tk::BuildContext& context) {
  return {.color = CustomTokens::layoutDeep(context),
          .dashedOutline =
              tk::DashedOutline{
                  .color = CustomTokens::borderMedium(context), .strokeWidth = 1, .dashLength = 8, .gapLength = 8},
          .borderRadius = tk::BorderRadius::circular(16),
          .alignment = tk::Alignment::center()};
}

// `size` applies to the plus alone; the spinner stays 24 by 24, also in the add tile, which asks
// for a plus of 28.
tk::WidgetPtr plusOrSpinner(tk::BuildContext& context, bool uploading, double size) {
  if (uploading) return tk::SizedBox({.width = 24, .height = 24}, tk::CircularProgressIndicator({.strokeWidth = 2}));
  return tk::SvgPicture::asset(CustomImages::iconPlus(),
                               {.width = size, .height = size, .color = CustomTokens::iconNormal(context)});
}

// `uploading` is the value at build time, so the handler relies on the rebuild that setState
// brings. pickAndUploadImage tests the live flag again before it opens the picker.
tk::WidgetPtr tappable(bool uploading, tk::VoidCallback onAdd, tk::WidgetPtr child) {
  return tk::GestureDetector({.onTap =
                                  [uploading, onAdd] {
                                    // One upload at a time.
                                    if (uploading) return;
                                    tk::HapticFeedback::lightImpact();
                                    if (onAdd) onAdd();
                                  },
                              .behavior = tk::HitTestBehavior::opaque},
                             std::move(child));
}

class SheetAttachmentsAddImagesState final : public tk::State<SheetAttachmentsAddImages> {
 protected:
  // The coroutines here are static and take a shared pointer from retain(this), so the state
  // object outlives their awaits even if the view is removed meanwhile.
  void initState() override { loadUserImageUrls(retain(this)).ignore(); }

  void didUpdateWidget(const SheetAttachmentsAddImages& old) override {
    // Comparing the counts keeps a rebuild with as many paths as before from asking for signed
    // addresses again.
    if (old.sheet().userImagePaths().size() != widget().sheet().userImagePaths().size()) {
      loadUserImageUrls(retain(this)).ignore();
    }
  }

  tk::WidgetPtr build(tk::BuildContext& context) override {
    auto onAdd = [this] { pickAndUploadImage(retain(this)).ignore(); };
    // The choice goes by the loaded addresses, not the paths, so the call-to-action also shows
    // while the first load is under way.
    if (_addresses.empty()) {
      auto box = dashedBox(context);
      box.width = tk::kInfinity;
      box.padding = tk::EdgeInsets::all(24);
      return tappable(
          _uploading, onAdd,
          tk::Box(box, tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::center,
                                   .mainAxisSize = tk::MainAxisSize::min},
                                  {plusOrSpinner(context, _uploading, 24), tk::SizedBox({.height = 12}),
                                   tk::Text(tk::tr(context, "sheet_attachments_add_images_title"),
                                            CustomTextStyles::body({.color = CustomTokens::textNormal(context),
                                                                    .fontSize = BodyFontSizeHelper::M_bold}),
                                            {.textAlign = tk::TextAlign::center}),
                                   tk::Text(tk::tr(context, "sheet_attachments_add_images_desc"),
                                            CustomTextStyles::body({.color = CustomTokens::textLow(context),
                                                                    .fontSize = BodyFontSizeHelper::S_medium}),
                                            {.textAlign = tk::TextAlign::center})})));
    }
    tk::WidgetList tiles;
    for (std::size_t i = 0; i < _addresses.size(); ++i) {
      // The tile hands back its position, which deleteImage uses as an index into the sheet's
      // paths. This needs the addresses to stay in the order of the paths, one for one, with an
      // empty string for a path that could not be signed.
      tiles.push_back(SheetAttachmentsImageTile(_addresses[i], [this, i] { deleteImage(retain(this), i).ignore(); }));
      tiles.push_back(tk::SizedBox({.width = 12}));
    }
    auto box = dashedBox(context);
    box.width = 140;
    box.height = SheetAttachmentsAddImages::kGalleryHeight;
    tiles.push_back(tappable(_uploading, onAdd, tk::Box(box, plusOrSpinner(context, _uploading, 28))));
    return tk::SizedBox({.height = SheetAttachmentsAddImages::kGalleryHeight},
                        tk::ListView({.scrollDirection = tk::Axis::horizontal}, std::move(tiles)));
  }

 private:
  static tk::Future<void> loadUserImageUrls(std::shared_ptr<SheetAttachmentsAddImagesState> self) {
    const auto paths = self->widget().sheet().userImagePaths();
    if (paths.empty()) {
      // With no paths the manager is not asked; clearing the list brings the call-to-action back
      // after the last picture is deleted.
      self->setState([&] { self->_addresses.clear(); });
      co_return;
    }
    auto sheets = self->context().readShared<ReviewSheetsManager>();
    auto addresses = co_await sheets->getSignedUrls(paths);
    // The view may have gone while the addresses were being signed, and setState is for a mounted
    // state, so a late answer is dropped.
    if (!self->mounted()) co_return;
    self->setState([&] { self->_addresses = std::move(addresses); });
  }

  static tk::Future<void> pickAndUploadImage(std::shared_ptr<SheetAttachmentsAddImagesState> self) {
    if (self->_uploading) co_return;
    // Picker and manager are read before the first await, while the context is sure to be in the
    // tree. The picker is optional: without one `picked` stays empty and the method ends quietly
    // below.
    auto picker = self->context().maybeReadShared<platform::plugins::ImagePicker>();
    auto sheets = self->context().readShared<ReviewSheetsManager>();
    std::optional<std::string> picked;
    try {
      if (picker) picked = co_await picker->pickImage(platform::plugins::ImageSource::gallery);
    } catch (const std::exception& error) {
      // A picker that throws leaves `picked` empty, so it ends like a cancelled choice, with a log
      // line and no banner.
      tk::Log::console("[SheetAttachments] the photo picker failed: {}", error.what());
    }
    if (!picked || !self->mounted()) co_return;
    // Set after a picture was chosen, so the spinner covers the compression and upload but not the
    // time spent in the picker.
    self->setState([&] { self->_uploading = true; });
    const auto directory = AppTemporaryDirectory::of(self->context());

    // Stays false unless the manager reports success, so a failed read, compression, write or
    // upload leads to the same banner.
    bool uploaded = false;
    // Declared outside the try so that the clean-up after it can still find the file when writing
    // or uploading throws.
    std::optional<std::filesystem::path> file;
    try {
      // The file is read here, before the work is handed over; the compression is what runs on the
      // worker.
      auto jpeg = co_await ImageCompressor::compressWithOnWorker(readFile(*picked),
                                                                 {.quality = SheetAttachmentsAddImages::kQuality,
                                                                  .minWidth = ImageCompressor::kMinWidth,
                                                                  .minHeight = ImageCompressor::kMinHeight});
      // The name carries the event loop's clock in milliseconds, which keeps successive uploads
      // apart: at 1700000000000 the file is user_img_1700000000000.jpg.
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                          tk::EventLoop::current().clock().now().time_since_epoch())
                          .count();
      file = directory / ("user_img_" + std::to_string(ms) + ".jpg");
      const std::string_view bytes(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
      // A non-empty return is the failure message; throwing it joins the shared error path.
      if (auto failure = tk::writeFileAtomically(*file, bytes); !failure.empty()) throw std::runtime_error(failure);
      // If the view went away during compression the upload is skipped, but the temporary file is
      // still removed below.
      if (self->mounted()) {
        // The manager's copy, should the sheet have changed since this view was built.
        auto sheet = self->widget().sheet();
        // Matching is by id; when the manager holds no such sheet, the widget's own copy is used.
        for (const auto& held : sheets->sheets()) {
          if (held.id() == sheet.id()) sheet = held;
        }
        uploaded = co_await sheets->addUserImages(sheet, {*file});
      }
    } catch (const std::exception& error) {
      tk::Log::console("[SheetAttachments] the upload failed: {}", error.what());
    }
    // The upload has answered: the compressed copy is of no further use.
    if (file) {
      std::error_code ignored;
      // The error_code overload does not throw, so a file that cannot be removed does not stop the
      // steps that follow.
      std::filesystem::remove(*file, ignored);
    }
    if (!self->mounted()) co_return;
    if (!uploaded) {
      auto& context = self->context();
      BannerManager::show(context, tk::tr(context, "sheet_attachments_upload_error"), BannerType::error);
    }
    // Reached after success and failure alike, so the add control becomes usable again.
    self->setState([&] { self->_uploading = false; });
  }

  static tk::Future<void> deleteImage(std::shared_ptr<SheetAttachmentsAddImagesState> self, std::size_t index) {
    const auto& paths = self->widget().sheet().userImagePaths();
    // The index dates from when the tile was built, and the confirmation dialog comes in between.
    // If the list has shrunk from three paths to two by then, index 2 is out of range and nothing
    // is deleted.
    if (index >= paths.size()) co_return;
    auto sheets = self->context().readShared<ReviewSheetsManager>();
    // The result is the manager's to report; the gallery follows its update.
    co_await sheets->removeUserImage(self->widget().sheet(), paths[index]);
  }

  // True from the chosen picture to the end of its upload; it swaps the plus for the spinner and
  // blocks a second upload.
  bool _uploading = false;
  // Signed addresses, parallel to the paths they were loaded from.
  std::vector<std::string> _addresses;
};

}  // namespace sheet_attachments_add_images_detail

std::shared_ptr<tk::StateBase> SheetAttachmentsAddImages::createState() const {
  return std::make_shared<sheet_attachments_add_images_detail::SheetAttachmentsAddImagesState>();
}

}  // namespace quorvel
