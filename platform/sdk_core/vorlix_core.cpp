/*
 * Passes calls on VorlixCore to the one installed implementation, so callers don't depend on which
 * core the host chose. The slot holds it; install replaces it, and the forwarding methods read it
 * anew at each call. With nothing installed, calls without a result do nothing and the others give
 * a neutral answer, such as notConfigured, undecided or an empty optional. The push capture
 * preparer is kept apart from the slot, so changing the core leaves it in place.
 */
#include "platform/sdk_core/vorlix_core.hpp"

#include <utility>

namespace vorlix::native {

namespace vorlix_core_detail {
// A static inside the function is built on first use, so a caller running during static start-up
// still finds it ready. The reference lets install() write to it.
std::shared_ptr<VorlixCoreImplementation>& slot() {
  static std::shared_ptr<VorlixCoreImplementation> implementation;
  return implementation;
}
}  // namespace vorlix_core_detail

using vorlix_core_detail::slot;

std::string_view toString(VorlixProduct product) {
  // A product other than analytics reads as notifications, so a new one needs its own branch.
  return product == VorlixProduct::analytics ? "analytics" : "notifications";
}

std::string_view toString(VorlixInitStatus status) {
  // There is no default case, so compilers that check enum switches can point out a status missing
  // here. Unknown, or a value outside the enum, reaches the return below.
  switch (status) {
    case VorlixInitStatus::ready: return "ready";
    case VorlixInitStatus::notConfigured: return "notConfigured";
    case VorlixInitStatus::unavailable: return "unavailable";
    case VorlixInitStatus::unknown: break;
  }
  return "unknown";
}

std::string_view toString(ConsentState state) {
  switch (state) {
    case ConsentState::granted: return "granted";
    case ConsentState::denied: return "denied";
    case ConsentState::undecided: break;
  }
  return "undecided";
}

void VorlixCore::install(std::shared_ptr<VorlixCoreImplementation> implementation) {
  // Passing null removes the core. The previous one is destroyed here unless someone else still
  // holds it.
  slot() = std::move(implementation);
}

std::shared_ptr<VorlixCoreImplementation> VorlixCore::installed() { return slot(); }

tk::Future<VorlixInitResult> VorlixCore::availability(VorlixProduct product) {
  // The copy in core keeps the implementation alive until the call returns, even if the call
  // itself leads to install(). The forwarding methods below rely on the same copy.
  if (auto core = slot()) return core->availability(product);
  return tk::Future<VorlixInitResult>::value(VorlixInitResult::notConfigured());
}

void VorlixCore::reportUnavailable(VorlixProduct product, VorlixInitResult result) {
  if (auto core = slot()) core->reportUnavailable(product, result);
}

void VorlixCore::startAnalytics() {
  if (auto core = slot()) core->startAnalytics();
}

void VorlixCore::startCrashReporting(std::vector<std::string> inAppModules) {
  if (auto core = slot()) core->startCrashReporting(std::move(inAppModules));
}

void VorlixCore::track(std::string name, std::optional<AnalyticsProps> props) {
  // Without a core the event is dropped, not held for one installed later.
  if (auto core = slot()) core->track(std::move(name), std::move(props));
}

void VorlixCore::screen(std::string name) {
  if (auto core = slot()) core->screen(std::move(name));
}

void VorlixCore::flush() {
  if (auto core = slot()) core->flush();
}

void VorlixCore::recordError(std::exception_ptr error, std::vector<std::uintptr_t> returnAddresses) {
  if (auto core = slot()) core->recordError(std::move(error), std::move(returnAddresses));
}

void VorlixCore::recordBridgedError(BridgedError error) {
  if (auto core = slot()) core->recordBridgedError(std::move(error));
}

void VorlixCore::setConsent(ConsentState state, std::optional<ConsentPurpose> purpose) {
  if (auto core = slot()) core->setConsent(state, purpose);
}

ConsentState VorlixCore::consentState(std::optional<ConsentPurpose> purpose) {
  if (auto core = slot()) return core->consentState(purpose);
  // Neither granted nor denied, as there is no core to hold a choice.
  return ConsentState::undecided;
}

std::optional<std::string> VorlixCore::projectAppId() {
  if (auto core = slot()) return core->projectAppId();
  return std::nullopt;
}

std::optional<std::string> VorlixCore::analyticsSessionId() {
  if (auto core = slot()) return core->analyticsSessionId();
  return std::nullopt;
}

tk::Future<std::optional<std::string>> VorlixCore::activeAnalyticsSessionId() {
  if (auto core = slot()) return core->activeAnalyticsSessionId();
  // Already finished and holding no id, so a caller waiting on it still goes on.
  return tk::Future<std::optional<std::string>>::value(std::nullopt);
}

tk::Future<ReplayAvailability> VorlixCore::replayAvailability() {
  if (auto core = slot()) return core->replayAvailability();
  return tk::Future<ReplayAvailability>::value(ReplayAvailability{VorlixInitResult::notConfigured(), std::nullopt});
}

std::shared_ptr<ClientApi> VorlixCore::client() {
  // This can be null with a core installed too, for example before it has its app key, so callers
  // must check either way.
  if (auto core = slot()) return core->client();
  return nullptr;
}

tk::Future<void> VorlixCore::registerPushToken(std::string token, std::string platform, bool pushOptIn) {
  if (auto core = slot()) return core->registerPushToken(std::move(token), std::move(platform), pushOptIn);
  // Finishes without an error although no core took the token; the future alone doesn't tell the
  // two cases apart.
  return tk::Future<void>::value();
}

void VorlixCore::notePushAuthorizationGranted() {
  if (auto core = slot()) core->notePushAuthorizationGranted();
}

void VorlixCore::reportMissingPushToken(VorlixProduct product) {
  if (auto core = slot()) core->reportMissingPushToken(product);
}

namespace vorlix_core_detail {
std::function<void()>& pushCapturePreparer() {
  static std::function<void()> preparer;
  return preparer;
}
}  // namespace vorlix_core_detail

void VorlixCore::setPushCapturePreparer(std::function<void()> preparer) {
  // An empty function clears the preparer.
  vorlix_core_detail::pushCapturePreparer() = std::move(preparer);
}

// Does nothing when no preparer is set; the check is needed because calling an empty std::function
// throws.
void VorlixCore::preparePushCapture() {
  // A copy: the preparer may set another.
  if (auto preparer = vorlix_core_detail::pushCapturePreparer()) preparer();
}

}  // namespace vorlix::native
