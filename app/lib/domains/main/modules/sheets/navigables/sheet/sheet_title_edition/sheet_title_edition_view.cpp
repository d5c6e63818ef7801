/*
 * Lets the user rename the selected sheet: the name is copied into the field at init, edited
 * locally, and written through ReviewSheetsManager on save. Typing updates _title, which decides
 * whether the save button is enabled. A successful save closes the screen, while a failed one
 * keeps it open with the typed text.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_title_edition/sheet_title_edition_view.hpp"

#include <string>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_title_edition/sheet_title_edition_heading.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_title_edition/sheet_title_edition_save_button.hpp"
#include "app/lib/domains/shared/managers/banner_manager.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"
#include "app/lib/domains/shared/ui/components/containers/classic_header.hpp"
#include "app/lib/domains/shared/ui/components/textfields/classic_textfield.hpp"
#include "app/lib/domains/shared/ui/layout/app_page_column.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/utils/string_util.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/safe_area.hpp"
#include "toolkit/ui/widgets/scaffold.hpp"

namespace quorvel {

namespace sheet_title_edition_view_detail {

// Keeps the edited name apart from the manager's sheet, so leaving without saving changes nothing
// there.
class SheetTitleEditionViewState final : public tk::State<SheetTitleEditionView> {
 protected:
  void initState() override { initSheet(); }

  tk::WidgetPtr build(tk::BuildContext& context) override {
    // Computed on each build from the typed text, so a name of spaces alone disables the button. A
    // running save is not part of it; that goes to the button as isLoading.
    const bool canSave = !StringUtil::trim(_title).empty();
    return tk::Scaffold(
        {.backgroundColor = CustomTokens::layoutNormal(context)},
        tk::SafeArea(AppPageColumn(tk::Padding(
            tk::EdgeInsets::fromLTRB(20, 8, 20, 0),
            tk::Column(
                {.crossAxisAlignment = tk::CrossAxisAlignment::stretch},
                {ClassicHeader({.backButtonBorderColor = CustomTokens::borderMedium(context)}),
                 tk::SizedBox({.height = 24}), SheetTitleEditionHeading(), tk::SizedBox({.height = 40}),
                 ClassicTextfield({.keyboardType = tk::TextInputType::text,
                                   .controller = &_controller,
                                   .hintText = tk::tr(context, "sheet_edition_view_hint"),
                                   .minLines = 1,
                                   .maxLines = 5,
                                   .textInputAction = tk::TextInputAction::done,
                                   .textCapitalization = tk::TextCapitalization::sentences,
                                   .onChanged = [this](const std::string& text) { setState([&] { _title = text; }); }}),
                 tk::Spacer(),
                 SheetTitleEditionSaveButton({.onTap = [this] { saveSheet(retain(this)).ignore(); },
                                              .isEnabled = canSave,
                                              .isLoading = _saving}),
                 tk::SizedBox({.height = 48})})))));
  }

 private:
  void initSheet() {
    // Opened without the data layer (a route test): nothing to rename.
    auto sheets = context().maybeReadShared<ReviewSheetsManager>();
    _title = sheets ? sheets->selectedSheet().name() : std::string();
    // Both copies must start equal: the field shows the controller's text, while the button and
    // the save read _title.
    _controller.setText(_title);
  }

  // The shared pointer keeps the state alive while the update is awaited, even if the view is
  // closed.
  static tk::Future<void> saveSheet(std::shared_ptr<SheetTitleEditionViewState> self) {
    // Checked again here, so a second tap before the redraw cannot start another save.
    if (self->_saving || StringUtil::trim(self->_title).empty()) co_return;
    auto sheets = self->context().maybeReadShared<ReviewSheetsManager>();
    // Returns before _saving is set; otherwise the button would stay loading with nothing to reset
    // it.
    if (!sheets) co_return;
    self->setState([&] { self->_saving = true; });
    const auto selected = sheets->selectedSheet();
    // Trimmed for the update only: "  Algebra " is sent as "Algebra", while the field keeps what
    // was typed. The category is passed on unchanged from the selected sheet.
    const bool saved = co_await sheets->updateSheet(
        {"name"}, selected.copyWith(selected.category(), {.name = StringUtil::trim(self->_title)}));
    // Left while saving: no banner, no pop.
    if (!self->mounted()) co_return;
    // Reset before the outcome is examined, so success and failure both end the loading state.
    self->setState([&] { self->_saving = false; });
    auto& context = self->context();
    if (!saved) {
      // The manager has put the old name back; the typed one stays for another try.
      BannerManager::show(context, tk::tr(context, "sheet_edition_view_save_error_message"), BannerType::error);
      co_return;
    }
    BannerManager::show(context, tk::tr(context, "sheet_edition_view_save_success_message"), BannerType::success);
    // Last, because the banner above still needs this view's context.
    tk::Navigator::of(context).pop();
  }

  tk::TextEditingController _controller;
  // The text as typed, with its outer spaces.
  std::string _title;
  bool _saving = false;
};

}  // namespace sheet_title_edition_view_detail

std::shared_ptr<tk::StateBase> SheetTitleEditionView::createState() const {
  return std::make_shared<sheet_title_edition_view_detail::SheetTitleEditionViewState>();
}

}  // namespace quorvel
