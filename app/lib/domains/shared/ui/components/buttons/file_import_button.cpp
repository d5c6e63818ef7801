/*
 * Shows a dotted button that opens the system's document chooser and passes an accepted PDF to
 * `onFilePicked`. A tap starts a coroutine that waits for the chooser, checks that the screen is
 * still there, then checks the local path and the size before calling back. The coroutine shares
 * ownership of the state, so the state outlives the wait even if the button is removed.
 */
#include "app/lib/domains/shared/ui/components/buttons/file_import_button.hpp"

#include <algorithm>
#include <exception>
#include <limits>
#include <optional>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/managers/analytics_manager.hpp"
#include "app/lib/domains/shared/managers/banner_manager.hpp"
#include "app/lib/domains/shared/ui/components/buttons/dotted_button.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "platform/plugins/document_picker.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"

namespace quorvel {

namespace {

// The limit in bytes; byte counts are compared, so one byte over is too large.
std::uint64_t maxBytesOf(std::int64_t maxSizeMb) {
  // A negative limit becomes 0 before the cast; cast directly, it would wrap to a huge unsigned
  // number and let every file through.
  const auto mb = static_cast<std::uint64_t>(std::max<std::int64_t>(maxSizeMb, 0));
  constexpr auto kMaxMb = std::numeric_limits<std::uint64_t>::max() / FileImportButton::kBytesPerMb;
  // A limit too big to multiply is capped at the largest value instead of wrapping to a small one.
  // For example, 10 MB gives 10,485,760 bytes.
  return mb >= kMaxMb ? std::numeric_limits<std::uint64_t>::max() : mb * FileImportButton::kBytesPerMb;
}

// Keeps no fields of its own; it is a state so that `pick` can ask `mounted()` after the wait.
class FileImportButtonState final : public tk::State<FileImportButton> {
 protected:
  tk::WidgetPtr build(tk::BuildContext& context) override {
    return tk::WidgetPtr(DottedButton({
        .text = widget().options().text,
        .icon = CustomImages::iconImportNew(),
        .iconSize = 16,
        .padding = tk::EdgeInsets::symmetric(24, 20),
        .textStyle = CustomTextStyles::body(
            {.color = CustomTokens::textLow(context), .fontSize = BodyFontSizeHelper::M_regular}),
        .onTap = [this] { pick(retain(this)).ignore(); },
    }));
  }

 private:
  // Every failure ends in a banner or a recorded error; nothing reaches the tap.
  static tk::Future<void> pick(std::shared_ptr<FileImportButtonState> self) {
    // Carries the message out of the handlers, so both kinds of exception are logged in one place.
    std::string failure;
    try {
      auto picker = self->context().readShared<platform::plugins::DocumentPicker>();
      const auto file = co_await picker->pickSingle({"pdf"});
      if (!file) {
        AnalyticsManager::instance().logError("No file picked");
        co_return;
      }
      // The screen may have closed while the chooser was open: nobody to tell or to hand the file to.
      if (!self->mounted()) co_return;
      // Read only after the wait, so the limit and the callback are those of the current widget,
      // which a rebuild may have replaced meanwhile.
      auto& context = self->context();
      const auto& options = self->widget().options();
      if (!file->path) {
        BannerManager::show(context, tk::tr(context, "sheet_creation_doc_error_import"), BannerType::error);
        co_return;
      }
      // With a limit of 10 MB, 10,485,760 bytes pass and 10,485,761 are refused.
      if (file->size > maxBytesOf(options.maxSizeMb)) {
        BannerManager::show(context,
                            tk::tr(context, "sheet_creation_doc_error_too_large", {},
                                   {{"maxSize", std::to_string(options.maxSizeMb)}}),
                            BannerType::error);
        co_return;
      }
      // Still inside the `try`: an exception from the callback is logged like a failed pick.
      if (options.onFilePicked) options.onFilePicked(std::filesystem::path(*file->path));
    } catch (const std::exception& e) {
      failure = e.what();
    } catch (...) {
      failure = "unknown error";
    }
    if (!failure.empty()) AnalyticsManager::instance().logError("Error picking file: " + failure);
  }
};

}  // namespace

std::shared_ptr<tk::StateBase> FileImportButton::createState() const {
  return std::make_shared<FileImportButtonState>();
}

}  // namespace quorvel
