#pragma once

#include "app/lib/app_environment.hpp"
#include "toolkit/async/future.hpp"

namespace quorvel {

// The app module's entry, run once on the UI loop by the engine: prepares the
// platform facilities and the outside services (orientations, preferences,
// translations, crash reporting with the error routing, product analytics,
// the backend client, the engagement SDK, the service locator, the ads
// networks), then hands the root view to the toolkit. Completes then.
//
// An optional service that fails to start (crash reporting, product
// analytics, the SDK, the ads networks) is reported and left out. The
// preferences, the translations and the backend client are required: their
// failure is a console line naming what is missing, and the returned future
// fails with it.
tk::Future<void> main(AppEnvironment env);

// Releases what `main` set up, even after a failed or unfinished start: the
// root view is unmounted through the binding, the locator emptied, the
// process-wide services forget their channel clients and subscriptions, and
// the default messenger is cleared. The binding and the loop may be destroyed
// afterwards.
void shutdown();

}  // namespace quorvel
