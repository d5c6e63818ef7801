/*
 * Fills in services the caller left out, then lays out a title over the tabs. The services are
 * resolved on a local copy at each build, and the tab builders capture that copy by value because
 * they run after this method has returned. The client and the clipboard have no fallback here and
 * reach their tabs as given, null included.
 */
#include "app/lib/domains/developer/views/developer_console_view.hpp"

#include "app/lib/domains/developer/views/developer_console_tabs.hpp"
#include "app/lib/domains/developer/views/tabs/local_notifs_tab.hpp"
#include "app/lib/domains/developer/views/tabs/session_editor_tab.hpp"
#include "app/lib/domains/developer/views/tabs/shared_preference_tab.hpp"
#include "app/lib/domains/developer/views/tabs/short_cut_actions_tab.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "app/lib/domains/shared/utils/shared_preferences_util.hpp"
#include "toolkit/ui/widgets.hpp"

namespace quorvel {

tk::WidgetPtr DeveloperConsoleView::build(tk::BuildContext& context) const {
  DeveloperConsoleServices services = _services;
  // The shared preferences are taken only once they are initialized; before that the member stays
  // null and the tab is handed null.
  if (!services.preferences && SharedPreferencesUtil::isInitialized()) {
    services.preferences = SharedPreferencesUtil::instance();
  }
  if (!services.notifications) services.notifications = LocalNotifsManager::instance();

  // Titles are picked by index, so the order here has to match kTabTitles; moving one without the
  // other puts a title over the wrong page.
  std::vector<DeveloperConsoleTabs::Tab> tabs{
      {std::string(kTabTitles[0]), [services] { return tk::WidgetPtr(LocalNotifsTab(services.notifications)); }},
      {std::string(kTabTitles[1]),
       [services] { return tk::WidgetPtr(SharedPreferenceTab(services.preferences, services.clipboard)); }},
      {std::string(kTabTitles[2]), [services] { return tk::WidgetPtr(ShortCutActionsTab(services.client)); }},
      {std::string(kTabTitles[3]), [services] { return tk::WidgetPtr(SessionEditorTab(services.client)); }},
  };
  // The bottom inset is left unpadded, so the pages run down to the lower edge.
  return tk::Box(
      {.color = CustomTokens::layoutDeep(context)},
      tk::SafeArea(
          {.bottom = false},
          tk::Column({
              tk::Padding(tk::EdgeInsets::symmetric(16, 12),
                          tk::Center(tk::Text(
                              "Dev Console", CustomTextStyles::title({.color = CustomTokens::textNormal(context),
                                                                      .fontSize = TitleFontSizeHelper::level4_bold})))),
              tk::Expanded(DeveloperConsoleTabs(std::move(tabs))),
          })));
}

}  // namespace quorvel
