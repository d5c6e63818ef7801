/*
 * Shows an image block at its chosen size and lets the user crop, resize or delete it from a
 * bottom sheet opened by a tap. Each action is a coroutine started after the sheet has been
 * popped; it gathers what it needs, asks the user, then replaces or deletes the node through the
 * editor. A local size and a processing flag hold what the block shows meanwhile, and the flag
 * also keeps a second action from starting during a crop. Because the block can leave the tree
 * during any wait, the steps check mounted() again before they use the context or set state.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_resizable_image.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/sheet_content_edition_image_crop_bottom_sheet.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/sheet_content_edition_image_resize_bottom_sheet.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_editor_actions.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_craft_bottom_sheet.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_image_import.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_resizable_image_size.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_sheet_image_storage.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_sheet_image_url_resolver.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_fit_width_network_image.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_image_loading_placeholder.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_image_size.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_storage_network_image.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/managers/banner_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/ui/components/containers/classic_dialog.hpp"
#include "app/lib/domains/shared/ui/layout/app_layout.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "app/lib/domains/shared/utils/app_temporary_directory.hpp"
#include "platform/http/http_client.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/base/atomic_file.hpp"
#include "toolkit/editor/edit_request.hpp"
#include "toolkit/editor/editor.hpp"
#include "toolkit/nav/modal_routes.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/ui/focus/focus_node.hpp"
#include "toolkit/ui/haptic_feedback.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/progress.hpp"
#include "toolkit/ui/widgets/stack.hpp"

namespace quorvel {

namespace sheet_content_edition_resizable_image_detail {

namespace ed = tk::editor;
using Size = ed::ImageNode::Size;

// Shown in the banner for whichever step of a crop fails; the exception texts themselves don't
// reach the user.
constexpr const char* kErrorKey = "sheet_edition_view_save_error_message";
constexpr tk::Color kDeleteColor{0xFFEC4726};

ed::ImageNode::Size nodeSize(double width, double height) {
  return {static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height))};
}

// The action steps are static and take the state as a shared pointer, so the coroutine's frame
// keeps it alive across each co_await. Alive isn't the same as mounted, though: after a wait,
// context() and setState() may be used only once mounted() has been checked again.
class ResizableImageState final : public tk::State<SheetContentEditionResizableImage> {
 protected:
  void initState() override { _size.apply(widget().options().expectedSize); }

  void didUpdateWidget(const SheetContentEditionResizableImage& old) override {
    // The size is reapplied only when the widget's own value changed, so an unrelated rebuild
    // doesn't undo a size that was just set locally.
    if (!(old.options().expectedSize == widget().options().expectedSize)) _size.apply(widget().options().expectedSize);
  }

  tk::WidgetPtr build(tk::BuildContext& context) override {
    const auto display = displayDimensions(context);
    // Placeholder and picture share one width and ratio, so the block keeps its height when the
    // picture arrives. A width of 300 with a ratio of 1.5 reserves 200.
    const double ratio = SheetContentEditionResizableImageSize::placeholderRatio(display);
    const double width = display.width;
    auto placeholder = [width, ratio](tk::BuildContext&) -> tk::WidgetPtr {
      return tk::SizedBox({.width = width, .height = width / ratio},
                          SheetContentImageLoadingPlaceholder(width, width / ratio));
    };
    tk::WidgetPtr content;
    const auto& options = widget().options();
    if (options.resolver) {
      // Copied, so the builder below draws the flag as it was at this build; a change shows
      // through the rebuild that setState asks for.
      const bool processing = _processing;
      content = SheetContentStorageNetworkImage(
          options.resolver, options.imageReference,
          [width, ratio, processing](tk::BuildContext& c, const std::string& address) -> tk::WidgetPtr {
            tk::WidgetList layers{SheetContentFitWidthNetworkImage(address, width, ratio, true)};
            if (processing) {
              // A faint veil with a spinner covers the picture while a crop is being prepared or
              // uploaded.
              layers.push_back(tk::Positioned::fill(tk::Box(
                  {.color = tk::colors::black.withOpacity(0.08)},
                  tk::Center(tk::CircularProgressIndicator({.strokeWidth = 2, .color = CustomTokens::iconNormal(c)})))));
            }
            return tk::Stack(std::move(layers));
          },
          placeholder);
    } else {
      // Without a resolver the reference can't be turned into an address, so the block stays a
      // placeholder; it can still be tapped, and so deleted.
      content = placeholder(context);
    }
    return tk::Align({.alignment = tk::Alignment::centerLeft()},
                     tk::GestureDetector({.onTap = [this] { openActions(); }, .behavior = tk::HitTestBehavior::opaque},
                                         std::move(content)));
  }

 private:
  SheetContentImageDisplayDimensions displayDimensions(tk::BuildContext& context) const {
    return _size.displayDimensions(AppLayout::columnWidth(context), widget().options().expectedSize);
  }
  // The widest a picture may be in the text column. It reads context(), so call it only while
  // mounted.
  double maxWidth() { return AppLayout::columnWidth(context()) - SheetContentEditionResizableImageSize::kColumnMargin; }
  // Null once the editor is gone; the callers then skip their change.
  std::shared_ptr<ed::Editor> editor() const { return widget().options().editor.lock(); }

  void openActions() {
    // A tap during a crop is ignored, so two actions can't work on the same node at once.
    if (_processing) return;
    // The keyboard and the text selection are put away before the sheet opens, so neither stays
    // active behind it.
    if (const auto& focus = widget().options().editorFocusNode) focus->unfocus();
    if (auto e = editor()) sheetContentEditionClearEditorSelection(*e);
    auto self = retain(this);
    std::weak_ptr<ResizableImageState> weak = self;
    // Turns a step into a plain callback for the sheet. It holds only a weak pointer until the
    // tap, then locks it and passes the shared one on to the coroutine.
    const auto run = [weak](tk::Future<void> (*step)(std::shared_ptr<ResizableImageState>)) {
      return [weak, step] {
        if (auto s = weak.lock(); s && s->mounted()) tk::spawn(step(s));
      };
    };
    tk::spawn(showSheetContentEditionImageActionsBottomSheet(
        context(), {.onCrop = run(&ResizableImageState::crop),
                    .onResize = run(&ResizableImageState::resize),
                    .onDelete = run(&ResizableImageState::confirmDelete)}));
  }

  static tk::Future<void> confirmDelete(std::shared_ptr<ResizableImageState> self) {
    auto& c = self->context();
    const auto yes = co_await tk::showDialog<bool>(
        c, {.builder = [](tk::BuildContext& d) -> tk::WidgetPtr {
              // The buttons pop through the dialog's own context, so it is the dialog's route that
              // closes and carries the answer back.
              auto* dialog = &d;
              return ClassicDialog({.title = tk::tr(d, "sheet_content_edition_image_delete_confirm"),
                                    .confirmText = tk::tr(d, "sheet_content_edition_image_delete_yes"),
                                    .confirmColor = kDeleteColor,
                                    .cancelText = tk::tr(d, "sheet_content_edition_image_delete_no"),
                                    .onConfirm = [dialog] { tk::Navigator::of(*dialog, true).pop(true); },
                                    .onCancel = [dialog] { tk::Navigator::of(*dialog, true).pop(false); }});
            }});
    // A dialog dismissed without an answer yields no value, which counts as no.
    if (!yes.value_or(false) || !self->mounted()) co_return;
    // Deletion and clearing go in one execute call, so the editor isn't handed a separate step in
    // which the selection may refer to the deleted node.
    if (auto e = self->editor()) e->execute({ed::requests::DeleteNode{self->widget().options().nodeId}, ed::requests::ClearSelection{}});
  }

  // The node rebuilt with a new address and size, same id, alt text and metadata.
  bool replaceNode(const std::string& address, Size size, bool clearSelection) {
    // The node is looked up afresh, since the document may have changed while a sheet was open.
    // False means that the editor is gone, or that the id no longer names an image, and nothing
    // was changed.
    auto e = editor();
    if (!e) return false;
    const auto node = std::dynamic_pointer_cast<const ed::ImageNode>(e->document().nodeById(widget().options().nodeId));
    if (!node) return false;
    auto replacement = ed::ImageNode::make(node->id(), address, node->altText(), size, node->metadata());
    std::vector<ed::EditRequest> requests{ed::requests::ReplaceNode{node->id(), std::move(replacement)}};
    if (clearSelection) requests.emplace_back(ed::requests::ClearSelection{});
    e->execute(std::move(requests));
    return true;
  }

  // The signed address of the block's picture, or none.
  static tk::Future<std::optional<std::string>> displayAddress(std::shared_ptr<ResizableImageState> self) {
    // Resolver and reference are copied before the wait, because the widget and its options may be
    // replaced in the meantime.
    const auto resolver = self->widget().options().resolver;
    const auto reference = self->widget().options().imageReference;
    if (!resolver) co_return std::nullopt;
    // resolveForDisplay answers at once, without waiting, so the path is fetched ahead of it.
    co_await resolver->prefetchPaths({reference});
    if (!self->mounted()) co_return std::nullopt;
    auto address = resolver->resolveForDisplay(reference);
    // An empty answer or one that is still a storage path means the address wasn't obtained;
    // neither could be downloaded.
    if (address.empty() || SheetContentSheetImageStorage::isStoragePath(address)) co_return std::nullopt;
    co_return address;
  }

  static tk::Future<void> resize(std::shared_ptr<ResizableImageState> self) {
    if (self->_processing || !self->mounted()) co_return;
    // Without an address the resize ends quietly, with no banner, as nothing has been changed yet.
    const auto address = co_await displayAddress(self);
    if (!address || !self->mounted()) co_return;
    const double max = self->maxWidth();
    const auto display = self->displayDimensions(self->context());
    auto http = self->context().maybeReadShared<platform::HttpClient>();
    std::optional<double> measured;
    if (http) measured = co_await sheetContentImageWidthOverHeightFromUrl(http, *address);
    if (!self->mounted()) co_return;
    // The ratio comes from the best source at hand: the downloaded picture, else the ratio of the
    // current size, else the one used for the placeholder.
    const double ratio = measured.value_or(
        self->_size.aspectRatio().value_or(SheetContentEditionResizableImageSize::placeholderRatio(display)));
    const auto chosen =
        co_await showSheetContentEditionImageResizeBottomSheet(self->context(), *address, ratio, display.width, max);
    if (!chosen || !self->mounted()) co_return;
    auto size = *chosen;
    // With a measured picture only the chosen width is kept, and the size is worked out again from
    // the true aspect, so the stored size doesn't distort it.
    if (measured) size = sheetContentImageExpectedSizeForImageAspect(size.width, *measured);
    const Size committed{size.width, size.height};
    // The address stays the same and the selection is left alone. The local size follows only if
    // the node was really replaced, so the block doesn't show a size the document lacks.
    if (self->replaceNode(self->widget().options().imageReference, committed, false)) {
      self->setState([&] { self->_size.apply(committed); });
    }
  }

  // Downloads the picture, lets the user crop it, uploads the result from a temporary file and
  // points the node at the new path. Failures are thrown as exceptions and meet after the try
  // block, where the file is removed, the banner shown and the flag lowered.
  static tk::Future<void> crop(std::shared_ptr<ResizableImageState> self) {
    if (self->_processing || !self->mounted()) co_return;
    // Raised before the first wait, so a further tap is refused from here on. Each way out that
    // leaves the block mounted has to lower it again, or the block would stop reacting to taps.
    self->setState([&] { self->_processing = true; });
    // Both services are taken from the context now, while it is known to be valid, and the shared
    // pointers keep them alive through the waits.
    auto sheets = self->context().maybeReadShared<ReviewSheetsManager>();
    auto http = self->context().maybeReadShared<platform::HttpClient>();
    // Set only while a temporary copy may exist on disk. It is declared outside the try block so
    // the clean-up below can still see it.
    std::optional<std::filesystem::path> file;
    bool failed = false;
    try {
      const auto address = co_await displayAddress(self);
      if (!self->mounted()) co_return;
      if (!address) throw std::runtime_error("Image URL unavailable for cropping.");
      if (!http) throw std::runtime_error("Failed to download image for cropping.");
      const auto response = co_await http->send({.method = "GET", .url = *address});
      // A block that left the tree during the download takes the same way out as a failed one, but
      // the mounted() check at the end keeps the banner from showing.
      if (response.status != 200 || !self->mounted()) throw std::runtime_error("Failed to download image for cropping.");
      const auto cropped = co_await showSheetContentEditionImageCropBottomSheet(
          self->context(), std::vector<std::uint8_t>(response.body.begin(), response.body.end()),
          "sheet_content_edition_image_crop_apply");
      // Closing the crop sheet without a result is a choice and not an error: the flag comes down
      // and no banner appears.
      if (!cropped || !self->mounted()) {
        if (self->mounted()) self->setState([&] { self->_processing = false; });
        co_return;
      }
      // The time in milliseconds goes into the file name, so crops made at different moments don't
      // share a file.
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                          tk::EventLoop::current().clock().now().time_since_epoch())
                          .count();
      file = sheetContentEditionTemporaryImagePath(AppTemporaryDirectory::of(self->context()), "sheet_content_crop_", ms);
      const std::string_view bytes(reinterpret_cast<const char*>(cropped->bytes.data()), cropped->bytes.size());
      // The writer reports failure as a text, empty on success, which is turned into an exception
      // to join the common error path.
      if (auto failure = tk::writeFileAtomically(*file, bytes); !failure.empty()) throw std::runtime_error(failure);
      std::optional<std::string> path;
      // Without a manager the path stays empty and ends in the same error as an upload that
      // returned none.
      if (sheets) path = co_await sheets->uploadSheetContentImage(*file);
      // The upload has answered: the local copy is of no more use.
      std::error_code ignored;
      // The error_code overload doesn't throw, so a copy that can't be deleted doesn't turn a
      // finished upload into a failure. Resetting the path keeps the clean-up below from trying
      // again.
      std::filesystem::remove(*file, ignored);
      file.reset();
      if (!self->mounted()) co_return;
      if (!path) throw std::runtime_error("upload returned no path");
      // The same normalised path goes into the node and into the prefetch, so the address fetched
      // is the one the rebuilt block will ask for.
      const auto normalized = SheetContentSheetImageStorage::normalizeStoragePath(*path);
      // The crop keeps the block's current width within 80 and the column. The upper bound is
      // raised to at least 80 because std::clamp is undefined when the bounds cross. With a
      // maximum of 343, a width of 500 gives 343 and 40 gives 80; with a maximum of 60 the result
      // is 80.
      const double width = std::clamp(self->_size.width(), 80.0, std::max(80.0, self->maxWidth()));
      const auto shown = sheetContentImageDisplayExpectedSize(cropped->expectedSize, width);
      const Size size{shown.width, shown.height};
      self->replaceNode(normalized, size, true);
      // The new address is fetched while the veil is still up, so the flag comes down only after
      // that wait.
      if (const auto& resolver = self->widget().options().resolver) co_await resolver->prefetchPaths({normalized});
      if (!self->mounted()) co_return;
      // Size and flag change in one setState, so no frame shows the new size still under the
      // spinner.
      self->setState([&] {
        self->_size.apply(size);
        self->_processing = false;
      });
      co_return;
    } catch (const std::exception&) {
      // Only recorded here; the clean-up and the banner follow outside the handler.
      failed = true;
    }
    // Still set only when writing or uploading threw, since the normal path has already removed
    // the file and reset it.
    if (file) {
      std::error_code ignored;
      std::filesystem::remove(*file, ignored);
    }
    // After a failure the flag is lowered together with the banner, so the user can open the
    // actions and try again. The node keeps its old picture unless the failure came after it was
    // replaced.
    if (failed && self->mounted()) {
      auto& c = self->context();
      BannerManager::show(c, tk::tr(c, kErrorKey), BannerType::error);
      self->setState([&] { self->_processing = false; });
    }
  }

  // The size on display, kept apart from the widget's so that a resize or crop shows at once. It
  // also supplies the width that a new crop starts from.
  SheetContentEditionResizableImageSize _size;
  // True from the start of a crop to its end. It blocks the actions and puts the spinner over the
  // picture.
  bool _processing = false;
};

// What one line of the actions sheet needs. Exactly one of the two icon fields is filled; the
// asset is read only when the name is empty.
struct ActionRow {
  const char* labelKey;
  // A name of the app's icon set, or else a picture of the asset table.
  std::string iconName;
  std::string iconAsset;
  tk::BorderRadius radius;
  // Draws icon and label in the delete colour instead of the theme's normal ones.
  bool destructive;
  std::function<void()> action;
};

tk::WidgetPtr actionRow(tk::BuildContext& context, const ActionRow& row) {
  const tk::Color iconColor = row.destructive ? kDeleteColor : CustomTokens::iconNormal(context);
  const tk::Color textColor = row.destructive ? kDeleteColor : CustomTokens::textNormal(context);
  // Copied out of the row, because the rows live in a local vector of the sheet's builder and are
  // gone by the time of a tap.
  auto action = row.action;
  return tk::GestureDetector(
      {.onTap =
           [action] {
             tk::HapticFeedback::lightImpact();
             if (action) action();
           },
       .behavior = tk::HitTestBehavior::opaque},
      tk::Box({.height = 56,
               .padding = tk::EdgeInsets::symmetric(16, 0),
               .color = CustomTokens::layoutSurfaceWhite(context),
               .borderRadius = row.radius},
              tk::Row({.crossAxisAlignment = tk::CrossAxisAlignment::center, .spacing = 12},
                      {row.iconName.empty()
                           ? tk::WidgetPtr(tk::SvgPicture::asset(row.iconAsset,
                                                                 {.width = 22, .height = 22, .color = iconColor}))
                           : tk::WidgetPtr(tk::Icon(row.iconName, {.size = 22, .color = iconColor})),
                       tk::Expanded(tk::Text(tk::tr(context, row.labelKey),
                                             CustomTextStyles::body(
                                                 {.color = textColor, .fontSize = BodyFontSizeHelper::M_regular})))})));
}

}  // namespace sheet_content_edition_resizable_image_detail

std::shared_ptr<tk::StateBase> SheetContentEditionResizableImage::createState() const {
  return std::make_shared<sheet_content_edition_resizable_image_detail::ResizableImageState>();
}

// The future completes when the sheet closes, not when the chosen action has finished; the actions
// run on their own.
tk::Future<void> showSheetContentEditionImageActionsBottomSheet(tk::BuildContext& context,
                                                                SheetContentEditionImageActions actions) {
  namespace detail = sheet_content_edition_resizable_image_detail;
  co_await tk::showModalBottomSheet<bool>(
      context,
      {.builder = [actions = std::move(actions)](tk::BuildContext& sheet) -> tk::WidgetPtr {
         auto* sheetContext = &sheet;
         // The sheet goes first; the action runs at once, not after the sheet's exit.
         const auto closeAndRun = [sheetContext](std::function<void()> action) {
           return [sheetContext, action = std::move(action)] {
             // The order matters: an action may open a sheet or dialog of its own, and a pop made
             // after it would close that one instead. An empty action just closes the sheet.
             tk::Navigator::of(*sheetContext, true).pop();
             if (action) action();
           };
         };
         // Large corners go to the outer edges of the list and small ones between the rows, so the
         // three rows, set 2 apart, read as one group.
         const auto big = tk::Radius::circular(16);
         const auto small = tk::Radius::circular(4);
         const std::vector<detail::ActionRow> rows = {
             {"sheet_content_edition_image_action_crop", "crop", "", tk::BorderRadius::vertical(big, small), false,
              closeAndRun(actions.onCrop)},
             {"sheet_content_edition_image_action_resize", "aspect_ratio", "", tk::BorderRadius::circular(4), false,
              closeAndRun(actions.onResize)},
             {"sheet_content_edition_image_action_delete", "", CustomImages::iconTrash(),
              tk::BorderRadius::vertical(small, big), true, closeAndRun(actions.onDelete)},
         };
         tk::WidgetList children;
         for (const auto& row : rows) children.push_back(detail::actionRow(sheet, row));
         return SheetContentEditionCraftBottomSheet(
             "sheet_content_edition_image_actions_title",
             [sheetContext] { tk::Navigator::of(*sheetContext, true).pop(); },
             tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
                         .mainAxisSize = tk::MainAxisSize::min,
                         .spacing = 2},
                        std::move(children)));
       },
       .useRootNavigator = true,
       .isScrollControlled = true,
       .backgroundColor = tk::colors::transparent,
       .name = "sheetContentEditionImageActions"});
}

}  // namespace quorvel
