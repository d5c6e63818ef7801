/*
 * Shows the Supabase session held by the client as labelled rows, with a warning when it has
 * expired and a button to read it again. The state keeps its own copy in _session; build draws
 * from that copy and never asks the client. readSession is the one place that replaces the copy: a
 * task posted from initState calls it, and so does the button, and its setState brings on the next
 * build. Until the posted task has run, _session is empty, so the rows show their placeholders and
 * the warning is there.
 */
#include "app/lib/domains/developer/views/tabs/session_editor_tab.hpp"

#include <fmt/format.h>

#include <optional>
#include <string>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "app/lib/domains/shared/utils/clock_util.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/ui/state.hpp"
#include "toolkit/ui/widgets.hpp"

namespace quorvel {

namespace {

constexpr tk::Color kHighlightBlue{0xFF2196F3};
constexpr tk::Color kExpiredRed{0xFFF44336};

// A token is shown by its first 10 characters only.
std::string tokenPrefix(const std::string& token) { return token.substr(0, 10) + "..."; }

// Multiplies by 1000 because DateTime is built from milliseconds here; the false asks for local
// time instead of UTC. Each part is padded with zeros, so 5 March 2024, 7:08:09 reads "2024-03-05
// 07:08:09".
std::string localTimeText(std::int64_t unixSeconds) {
  const auto at = tk::DateTime::fromMillisecondsSinceEpoch(unixSeconds * 1000, false);
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", at.year(), at.month(), at.day(), at.hour(), at.minute(),
                     at.second());
}

class SessionEditorTabState final : public tk::State<SessionEditorTab> {
 protected:
  void initState() override {
    // Held weakly so that the posted task does not keep a closed tab alive. The task ends in
    // setState, so it does nothing once the state is gone or no longer mounted.
    std::weak_ptr<SessionEditorTabState> weak = retain(this);
    tk::EventLoop::current().post([weak] {
      if (auto self = weak.lock(); self && self->mounted()) self->readSession();
    });
  }

  tk::WidgetPtr build(tk::BuildContext& context) override {
    const tk::Color text = CustomTokens::textNormal(context);
    // Points into _session, so it is good for this build alone; null means no session, and each
    // row below then falls back to its placeholder.
    const auto* session = _session ? &*_session : nullptr;
    std::optional<platform::supabase::User> user;
    if (session != nullptr) user = session->user;
    const auto orElse = [](const std::string& value, const char* placeholder) {
      return value.empty() ? std::string(placeholder) : value;
    };
    const auto row = [&](const char* label, const std::string& value, bool highlighted) {
      const auto valueStyle = CustomTextStyles::body(
          {.color = highlighted ? kHighlightBlue : text,
           .fontSize = highlighted ? BodyFontSizeHelper::M_bold : BodyFontSizeHelper::M_regular});
      return tk::Row(
          {.spacing = 6},
          {
              tk::Text(std::string(label) + ":",
                       CustomTextStyles::body({.color = text, .fontSize = BodyFontSizeHelper::M_bold})),
              tk::Expanded(tk::Text(value, valueStyle, {.maxLines = 1, .overflow = tk::TextOverflow::ellipsis})),
          });
    };

    // An expiry of 0 stands for "not known" and reads "Unknown", in step with isExpired, which
    // does not count it as expired.
    tk::WidgetList details{
        row("User ID", user ? orElse(user->id, "No ID") : "No ID", false),
        row("User Email", user && user->email && !user->email->empty() ? *user->email : "No Email", false),
        row("Session ID", user ? orElse(user->id, "No Session ID") : "No Session ID", false),
        row("Access Token",
            session != nullptr && !session->accessToken.empty() ? tokenPrefix(session->accessToken) : "No Token",
            false),
        row("Refresh Token",
            session != nullptr && !session->refreshToken.empty() ? tokenPrefix(session->refreshToken)
                                                                 : "No Refresh Token",
            true),
        row("Expires At", session != nullptr && session->expiresAt != 0 ? localTimeText(session->expiresAt) : "Unknown",
            true),
    };

    tk::WidgetList children{
        tk::Text("Supabase Session Details",
                 CustomTextStyles::title({.color = text, .fontSize = TitleFontSizeHelper::level4_bold})),
        tk::Box({.padding = tk::EdgeInsets::all(12),
                 .color = CustomTokens::layoutSurfaceWhite(context),
                 .borderRadius = tk::BorderRadius::circular(12)},
                tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::start, .spacing = 8}, std::move(details))),
    };
    // Goes between the card and the button, as the order of push_back is the order on screen. The
    // check runs during build, so an expiry that passes while the tab is open shows at the next
    // build.
    if (isExpired()) {
      children.push_back(tk::Row(
          {.spacing = 8},
          {
              tk::SvgPicture::asset(CustomImages::iconWarning(), {.width = 20, .height = 20, .color = kExpiredRed}),
              tk::Text("Session Expired!",
                       CustomTextStyles::body({.color = kExpiredRed, .fontSize = BodyFontSizeHelper::M_bold})),
          }));
    }
    children.push_back(ClassicButton({.text = "Refresh Session", .onPressed = [this] { readSession(); }}));
    return tk::SingleChildScrollView(tk::Padding(
        tk::EdgeInsets::all(16),
        tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .spacing = 16}, std::move(children))));
  }

 private:
  void readSession() {
    const auto& client = widget().client();
    // Without a client the copy is emptied, which brings back the placeholders and the warning.
    setState([&] { _session = client ? client->auth().currentSession() : std::nullopt; });
  }

  // No session, or one whose expiry lies before now.
  [[nodiscard]] bool isExpired() const {
    if (!_session) return true;
    if (_session->expiresAt == 0) return false;  // no expiry known
    const auto now = ClockUtil::nowUtc().millisecondsSinceEpoch();
    // Both sides are in milliseconds: an expiresAt of 1700000000 becomes 1700000000000, expired
    // when now is 1700000000001 but not yet at that very millisecond.
    return _session->expiresAt * 1000 < now;
  }

  std::optional<platform::supabase::Session> _session;
};

}  // namespace

std::shared_ptr<tk::StateBase> SessionEditorTab::createState() const {
  return std::make_shared<SessionEditorTabState>();
}

}  // namespace quorvel
