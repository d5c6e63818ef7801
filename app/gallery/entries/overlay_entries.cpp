// Banners, dialogs and the parameters sheet with its choice buttons, in every
// state they show. Banners slide in: look at them with --at 300 or later.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/gallery/gallery_entries.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/enums/language.hpp"
#include "app/lib/domains/shared/models/dialog_data.hpp"
#include "app/lib/domains/shared/ui/components/containers/classic_dialog.hpp"
#include "app/lib/domains/shared/ui/components/containers/custom_banner.hpp"
#include "app/lib/domains/shared/ui/components/containers/dialog_wrapper.hpp"
#include "app/lib/domains/shared/ui/components/containers/offline_mode_banner.hpp"
#include "app/lib/domains/shared/ui/components/sheets/language_button.hpp"
#include "app/lib/domains/shared/ui/components/sheets/parameters_sheet.hpp"
#include "app/lib/domains/shared/ui/components/sheets/parameters_sheet_row.hpp"
#include "app/lib/domains/shared/ui/components/sheets/select_button.hpp"
#include "app/lib/domains/shared/ui/components/sheets/sheet_size_button.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel::gallery {

namespace {

// A banner pinned to the top of a strip of screen.
tk::WidgetPtr bannerStrip(std::string text, BannerType type) {
  // The strip is 160 high whatever the text, so a message that wraps has to fit in that height.
  return tk::SizedBox({.height = 160}, CustomBanner({.text = std::move(text), .type = type}));
}

// A dialog as wide as the dialog route lets it be on a phone.
tk::WidgetPtr dialogOnPhone(ClassicDialogOptions options) {
  // Takes 24 from each side: a page 390 wide would leave the dialog 342.
  return tk::Padding({24, 16, 24, 16}, ClassicDialog(std::move(options)));
}

// The common base of the ClassicDialog entries. withCancel decides only whether cancelText is
// filled in; onCancel is set either way, so a dialog without the label still has its callback.
ClassicDialogOptions deleteDialog(bool withCancel, bool vertical, bool loading) {
  // Designated initialisers must follow the order in which the fields are declared, so a new field
  // cannot go just anywhere in this list.
  ClassicDialogOptions options{
      .title = "Delete this sheet?",
      .text = "The sheet, its quizzes and its memo cards will be gone for good.",
      .icon = CustomImages::iconWarning(),
      .confirmText = "Delete",
      .isLoading = loading,
      .isVertical = vertical,
      .onConfirm = [] {},
      .onCancel = [] {},
  };
  if (withCancel) options.cancelText = "Cancel";
  return options;
}

// Makes one row per Language value, so a language added to the enum shows up without a change
// here. The code is the row's value, and initialValue has to be given in the same form.
std::vector<ParametersSheetItem> languageItems() {
  std::vector<ParametersSheetItem> items;
  for (Language language : enumValues<Language>()) {
    items.push_back({.leading = std::string(flag(language)),
                     .title = std::string(targetName(language)),
                     .value = std::string(code(language))});
  }
  return items;
}

// The values are written by hand, and the initialValue of ParametersSheet/sizes must repeat one of
// them exactly for a row to start selected.
std::vector<ParametersSheetItem> sizeItems() {
  return {
      {.title = "Short sheet", .value = "small", .subtitle = "The essentials in a few key points"},
      {.title = "Standard sheet", .value = "medium", .subtitle = "The main ideas with their explanations"},
      {.title = "Detailed sheet", .value = "large", .subtitle = "Every notion explained in depth, with examples"},
  };
}

// A sheet bounded as a modal route bounds it, so its list may scroll.
tk::WidgetPtr sheetOnPhone(ParametersSheetOptions options) {
  // 760 is an upper limit and not a fixed height. Without it the sheet would get whatever height
  // the page allows.
  return tk::ConstrainedBox({.maxHeight = 760}, ParametersSheet(std::move(options)));
}

}  // namespace

// Collects the entries in the order they are pushed. Options and widgets are made inside the
// lambdas, so each run of a builder starts from fresh ones.
GalleryEntries overlayEntries() {
  GalleryEntries entries;
  // Banners, one per type, and a long message that wraps beside the pill.
  for (BannerType type : enumValues<BannerType>()) {
    // Needed only for the entry's name. The lambda below captures the type alone, by value, and so
    // does not depend on this string.
    const std::string name(enumName(type));
    // Error and info have their own messages. Any other type, including one added later, falls
    // through to the text for success.
    entries.push_back({"CustomBanner/" + name, [type] {
                         return bannerStrip(type == BannerType::error ? "Something went wrong, try again."
                                            : type == BannerType::info ? "Your sheet is being prepared."
                                                                       : "Sheet saved!",
                                            type);
                       }});
  }
  entries.push_back({"CustomBanner/longText", [] {
                       return bannerStrip(
                           "The generation is taking longer than usual: you can leave this screen, your sheet "
                           "will be ready in your library in a few minutes.",
                           BannerType::info);
                     }});
  entries.push_back({"OfflineModeBanner/radioOffline",
                     [] { return tk::WidgetPtr(OfflineModeBanner(OfflineBannerMode::radioOffline)); }});
  entries.push_back({"OfflineModeBanner/pendingResync",
                     [] { return tk::WidgetPtr(OfflineModeBanner(OfflineBannerMode::pendingResync)); }});

  // Dialogs: side by side and stacked, with or without cancel, loading.
  struct DialogState {
    // Points to a literal, which lives as long as the program, so copying a DialogState into a
    // lambda leaves nothing dangling.
    const char* name;
    bool withCancel;
    bool vertical;
    bool loading;
  };
  // Six of the eight combinations of the flags, given in the order withCancel, vertical, loading.
  // Loading is shown only together with cancel: stackedLoading, for example, ends up as
  // deleteDialog(true, true, true).
  for (const DialogState& s : {DialogState{"sideBySide", true, false, false},
                               DialogState{"sideBySideWithoutCancel", false, false, false},
                               DialogState{"sideBySideLoading", true, false, true},
                               DialogState{"stacked", true, true, false},
                               DialogState{"stackedWithoutCancel", false, true, false},
                               DialogState{"stackedLoading", true, true, true}}) {
    // Here s refers to an element of a temporary list that is gone after the loop. Capturing it by
    // value copies the whole state, which the builder can then use later.
    entries.push_back({std::string("ClassicDialog/") + s.name,
                       [s] { return dialogOnPhone(deleteDialog(s.withCancel, s.vertical, s.loading)); }});
  }
  entries.push_back({"ClassicDialog/header", [] {
                       auto options = deleteDialog(true, false, false);
                       // The icon set by deleteDialog is still in the options, so this page gives
                       // the dialog both a header and an icon.
                       options.header = tk::Text("\U0001F389", {.fontSize = 48});
                       // Only the header, title and text are replaced; the buttons still read
                       // Delete and Cancel.
                       options.title = "Well done!";
                       options.text = "A header replaces the icon above the title.";
                       return dialogOnPhone(std::move(options));
                     }});
  // Repeats the insets of dialogOnPhone, which accepts only ClassicDialogOptions. Change both to
  // keep the dialogs equally wide. The confirm action returns a ready future, so there is no work
  // to wait for.
  entries.push_back({"DialogWrapper/confirmation", [] {
                       return tk::WidgetPtr(tk::Padding(
                           {24, 16, 24, 16},
                           DialogWrapper({.title = "Leave the quiz?",
                                          .description = "Your answers so far will be kept.",
                                          .confirmLabel = "Leave",
                                          .cancelLabel = "Stay",
                                          .confirmAction = [] { return tk::Future<void>::value(); }})));
                     }});

  // The parameters sheet and its choice buttons.
  entries.push_back({"ParametersSheet/languages", [] {
                       return sheetOnPhone({.title = "Sheet language", .items = languageItems(), .initialValue = "de"});
                     }});
  entries.push_back({"ParametersSheet/sizes", [] {
                       // "medium" is the value of the second item, so Standard sheet is the row to
                       // start selected.
                       return sheetOnPhone({.title = "Sheet length",
                                            .items = sizeItems(),
                                            .initialValue = "medium",
                                            .horizontalPadding = 20});
                     }});
  entries.push_back({"ParametersSheet/nothingSelected", [] {
                       // No row can match as long as no Language has the code "pt". Adding such a
                       // language would make this page show a selection.
                       return sheetOnPhone({.title = "Sheet language", .items = languageItems(), .initialValue = "pt"});
                     }});
  entries.push_back({"ParametersSheetRow/selected", [] {
                       // The two escapes are the regional indicators F and R, which are drawn as
                       // one flag only when they stand side by side.
                       return tk::WidgetPtr(ParametersSheetRow(
                           {.leading = "\U0001F1EB\U0001F1F7", .title = "French", .isSelected = true}));
                     }});
  entries.push_back({"SelectButton/textValue", [] {
                       return tk::WidgetPtr(SelectButton({.label = "Level", .value = tk::Text("Terminale")}));
                     }});
  // The names mix a language's own name, English names and a single letter, so the button can be
  // seen with input of different forms and lengths.
  for (const char* name : {"Deutsch", "French", "German", "Portuguese", "P"}) {
    // Capturing name copies a pointer to a literal, which stays valid after the loop.
    entries.push_back({std::string("LanguageButton/") + name, [name] {
                         return tk::WidgetPtr(LanguageButton({.label = "Sheet language", .targetLanguageName = name}));
                       }});
  }
  // Leaves targetLanguageName at its default, a different case from the odd names above.
  entries.push_back({"LanguageButton/noName",
                     [] { return tk::WidgetPtr(LanguageButton({.label = "Sheet language"})); }});
  // Follows the enum, so a new size gets its page without a change here.
  for (SheetSize size : enumValues<SheetSize>()) {
    entries.push_back({"SheetSizeButton/" + std::string(enumName(size)),
                       [size] { return tk::WidgetPtr(SheetSizeButton({.size = size})); }});
  }
  return entries;
}

}  // namespace quorvel::gallery
