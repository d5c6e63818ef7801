#pragma once

#include <memory>

#include "platform/supabase/supabase_client.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// Quick actions: "Invalidate Supabase Session" marks the access token expired
// on this device, so the next request refreshes it (the refresh path is what
// it exercises). It completes at once.
class ShortCutActionsTab final : public tk::StatelessWidget {
 public:
  explicit ShortCutActionsTab(std::shared_ptr<platform::supabase::SupabaseClient> client)
      : _client(std::move(client)) {}
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  std::shared_ptr<platform::supabase::SupabaseClient> _client;
};

}  // namespace quorvel
