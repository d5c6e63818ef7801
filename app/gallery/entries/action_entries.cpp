// The buttons that carry behaviour of their own: document import, sign-in
// providers and the generation relaunch button.
#include "app/gallery/gallery_entries.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/components/buttons/auth_button.hpp"
#include "app/lib/domains/shared/ui/components/buttons/file_import_button.hpp"
#include "app/lib/domains/shared/ui/components/buttons/file_imported_button.hpp"
#include "app/lib/domains/shared/ui/components/generation_relaunch/generation_relaunch_button.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"

namespace quorvel::gallery {

namespace {

// Two kinds times three shapes give six entries, grouped by kind: failed, failedCompact and
// failedCardBlock, then the same three for stuck.
void addRelaunchButtons(GalleryEntries& entries) {
  for (const auto kind : {RelaunchButtonKind::failed, RelaunchButtonKind::stuck}) {
    // Whatever is not failed is named stuck here, so a third kind added to the loop needs its own
    // name or it repeats the stuck entries' names.
    const std::string name = kind == RelaunchButtonKind::failed ? "failed" : "stuck";
    // As the sheet status sheet, a card's trailing block and its additional block use it.
    entries.push_back({"GenerationRelaunchButton/" + name, [kind] {
                         return tk::WidgetPtr(GenerationRelaunchButton({.kind = kind, .height = 55, .fontSize = 15}));
                       }});
    // Unlike the full and card block shapes, this one turns isExpanded off and sits in a Row, so
    // the button need not fill the width it is offered.
    entries.push_back({"GenerationRelaunchButton/" + name + "Compact", [kind] {
                         return tk::WidgetPtr(tk::Row({GenerationRelaunchButton(
                             {.kind = kind, .height = 36, .fontSize = 14, .isExpanded = false})}));
                       }});
    entries.push_back({"GenerationRelaunchButton/" + name + "CardBlock", [kind] {
                         return tk::WidgetPtr(GenerationRelaunchButton({.kind = kind, .height = 44, .fontSize = 14}));
                       }});
  }
}

void addImportButtons(GalleryEntries& entries) {
  entries.push_back({"FileImportButton/idle", [] {
                       return tk::WidgetPtr(FileImportButton({.text = "Importer un document PDF", .maxSizeMb = 10}));
                     }});
  entries.push_back({"FileImportedButton/shortName", [] {
                       return tk::WidgetPtr(FileImportedButton({.file = "/documents/cours.pdf"}));
                     }});
  // The compiler joins the two literals into one path, so the space that ends the first one
  // belongs to the file name. The folder contains spaces too, and the name has accents, an
  // apostrophe and a comma, unlike the plain cours.pdf above.
  entries.push_back({"FileImportedButton/longName", [] {
                       return tk::WidgetPtr(FileImportedButton(
                           {.file = "/documents/Révisions du bac/Histoire - chapitre 3 - La Révolution française et "
                                    "l'Empire, fiche complète avec dates.pdf"}));
                     }});
}

// Each entry stacks the Google and the Apple button in the same state, so both can be compared at
// once. The tint goes to the Apple button alone.
void addAuthButtons(GalleryEntries& entries) {
  struct State {
    const char* name;
    bool available, loading, tint;
  };
  // The values after the name are available, loading and tint, in that order. The loading row
  // keeps available true, so loading is its one difference from the first row.
  const State states[] = {{"available", true, false, false},
                          {"tintedLogo", true, false, true},
                          {"loading", true, true, false},
                          {"unavailable", false, false, false}};
  for (const auto& s : states) {
    // The std::string makes this a string concatenation, since two char pointers cannot be added.
    // The lambda copies s because the local array is gone once the function returns; the copied
    // name pointer stays valid, as it points to a literal.
    entries.push_back({std::string("AuthButton/") + s.name, [s] {
                         return tk::WidgetPtr(tk::Column(
                             {AuthButton({.icon = CustomImages::iconGoogle(),
                                          .text = "Continuer avec Google",
                                          .isAvailable = s.available,
                                          .isLoading = s.loading}),
                              tk::SizedBox({.height = 12}),
                              AuthButton({.icon = CustomImages::iconApple(),
                                          .text = "Continuer avec Apple",
                                          .isAvailable = s.available,
                                          .isLoading = s.loading,
                                          .tintIcon = s.tint})}));
                       }});
  }
}

}  // namespace

GalleryEntries actionEntries() {
  GalleryEntries entries;
  addRelaunchButtons(entries);
  addImportButtons(entries);
  addAuthButtons(entries);
  return entries;
}

}  // namespace quorvel::gallery
