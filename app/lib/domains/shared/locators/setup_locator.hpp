#pragma once

#include <functional>
#include <memory>

#include "app/lib/domains/shared/contracts/translator.hpp"
#include "platform/ads/tiktok_settings.hpp"
#include "platform/signin/google_sign_in_settings.hpp"

namespace platform::supabase {
class SupabaseClient;
}
namespace platform::signin {
class AppleSignIn;
class GoogleSignIn;
}  // namespace platform::signin
namespace platform::ads {
class MetaAppEvents;
class TikTokEvents;
}  // namespace platform::ads
namespace platform::plugins {
class TrackingHost;
}

namespace quorvel {

class Locator;

// What the registered builders need from the program entry.
struct LocatorDependencies {
  // The process-wide backend client, read by a builder when it runs.
  std::function<std::shared_ptr<platform::supabase::SupabaseClient>()> client;
  // The identity providers and translations of the auth service.
  std::shared_ptr<platform::signin::AppleSignIn> apple;
  std::shared_ptr<platform::signin::GoogleSignIn> google;
  platform::signin::GoogleSignInSettings googleSettings;
  Translator translate = keyAsText;
  // The ads networks' SDKs, each for the ads-attribution service only, and
  // the device's tracking permission.
  std::shared_ptr<platform::ads::TikTokEvents> tiktokEvents;
  platform::ads::TikTokSettings tiktokSettings;
  std::shared_ptr<platform::ads::MetaAppEvents> metaAppEvents;
  std::shared_ptr<platform::plugins::TrackingHost> tracking;
};

// Registers the repositories over the backend, the platform services and
// the use cases, once, before the root view runs. Nothing is built here.
void setupLocator(Locator& locator, LocatorDependencies dependencies);

}  // namespace quorvel
