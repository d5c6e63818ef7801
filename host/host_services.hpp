#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tk {
class BinaryMessenger;
class EventLoop;
}  // namespace tk

namespace host {

class PageLink;

struct HostServicesOptions {
  // The app-group suite, scheduled notifications and every other file a host
  // end keeps live here.
  std::filesystem::path dataDirectory;
  // Links to open once the app listens (--link), in order.
  std::vector<std::string> launchLinks;
  // The icon set's folder (@tabler/icons "icons") the widgets extension's
  // symbols are drawn from; empty: node_modules/@tabler/icons/icons found
  // from the working directory upwards.
  std::filesystem::path iconDirectory;
};

// Every host end of the app's channels, served on `hostMessenger` for as long
// as this lives, each with its page part reached through `page`.
class HostServices {
 public:
  HostServices(tk::EventLoop& loop, std::shared_ptr<tk::BinaryMessenger> hostMessenger, PageLink& page,
               HostServicesOptions options);
  HostServices(const HostServices&) = delete;
  HostServices& operator=(const HostServices&) = delete;
  ~HostServices();

 private:
  struct State;
  std::unique_ptr<State> _state;
};

}  // namespace host
