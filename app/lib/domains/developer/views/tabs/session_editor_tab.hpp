#pragma once

#include <memory>

#include "platform/supabase/supabase_client.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

// The backend session as this device holds it: user, e-mail, the first 10
// characters of each token (never more, and nothing is logged), the expiry in
// local time, and "Session Expired!" when there is none or it has expired.
// Read right after the first build and at each "Refresh Session".
class SessionEditorTab final : public tk::StatefulWidget {
 public:
  explicit SessionEditorTab(std::shared_ptr<platform::supabase::SupabaseClient> client) : _client(std::move(client)) {}
  const std::shared_ptr<platform::supabase::SupabaseClient>& client() const noexcept { return _client; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  std::shared_ptr<platform::supabase::SupabaseClient> _client;
};

}  // namespace quorvel
