/*
 * Wraps one gallery entry in an app of its own, with the light and dark themes both set and the
 * mode picked from the brightness asked for.
 */
#include "app/gallery/gallery_frame.hpp"

#include "app/lib/domains/shared/ui/theme/app_theme.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "toolkit/ui/widgets/app.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/scaffold.hpp"
#include "toolkit/ui/widgets/scroll_view.hpp"

namespace quorvel::gallery {

tk::WidgetPtr galleryFrame(const GalleryEntry& entry, tk::Brightness brightness,
                           std::shared_ptr<tk::Localizations> localizations) {
  // The home builder keeps its own copy of the function, because it can run after this call has
  // returned, when the entry behind the reference may be gone.
  auto build = entry.build;
  auto app = tk::App({
      .title = entry.name,
      .theme = AppTheme::light(),
      .darkTheme = AppTheme::dark(),
      .themeMode = brightness == tk::Brightness::dark ? tk::ThemeMode::dark : tk::ThemeMode::light,
      .home = tk::Builder([build](tk::BuildContext& context) -> tk::WidgetPtr {
        // The entry is built in here, below the app, so the background token is looked up from a
        // context that already has the theme.
        return tk::Scaffold({.backgroundColor = CustomTokens::layoutNormal(context)},
                            tk::SingleChildScrollView({.padding = tk::EdgeInsets::all(16)}, build()));
      }),
  });
  if (!localizations) return app;
  return tk::LocalizationsScope(std::move(localizations), std::move(app));
}

}  // namespace quorvel::gallery
