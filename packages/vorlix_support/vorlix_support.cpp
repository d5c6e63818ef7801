/*
 * The facade holds no state: each call fetches the current platform from one process-wide slot and
 * runs it inside guarded().
 */
#include "packages/vorlix_support/vorlix_support.hpp"

#include "packages/vorlix_support/vorlix_support_method_channel.hpp"
#include "packages/vorlix_core/vorlix_guard.hpp"

namespace vorlix {

namespace vorlix_support_detail {

std::shared_ptr<VorlixSupportPlatform>& platformSlot() {
  static std::shared_ptr<VorlixSupportPlatform> platform;
  return platform;
}

}  // namespace vorlix_support_detail

std::shared_ptr<VorlixSupportPlatform> VorlixSupportPlatform::instance() {
  auto& slot = vorlix_support_detail::platformSlot();
  // Filling the slot itself makes later calls share this default until setInstance() replaces or
  // clears it.
  if (!slot) slot = std::make_shared<VorlixSupportMethodChannel>();
  return slot;
}

void VorlixSupportPlatform::setInstance(std::shared_ptr<VorlixSupportPlatform> instance) {
  vorlix_support_detail::platformSlot() = std::move(instance);
}

VorlixSupport& VorlixSupport::instance() {
  static VorlixSupport facade;
  return facade;
}

tk::Future<VorlixInitResult> VorlixSupport::initialize() {
  // The capture shares ownership, so a platform replaced meanwhile lives as long as the lambda.
  // The fallback has status unknown.
  return guarded([platform = VorlixSupportPlatform::instance()] { return platform->initialize(); }, VorlixInitResult{});
}

tk::Future<void> VorlixSupport::presentMessenger() {
  return guarded([platform = VorlixSupportPlatform::instance()] { return platform->presentMessenger(); });
}

}  // namespace vorlix
