/*
 * Turns the host's lists of connection names into ConnectivityResults and back. The same decoder
 * serves the answer to a check and the events of the change stream, so both accept and refuse the
 * same shapes.
 */
#include "platform/plugins/channel_connectivity.hpp"

#include <stdexcept>
#include <string>

#include "toolkit/channels/encodable_value.hpp"

namespace platform::plugins {

namespace {

// Keeps the host's order and any duplicates; an empty list gives empty results.
ConnectivityResults connectivityResultsOf(const tk::EncodableValue& answer) {
  const auto* list = answer.getIf<tk::EncodableList>();
  if (list == nullptr) throw std::runtime_error("connectivity answered " + answer.debugString() + ": not a list");
  ConnectivityResults results;
  results.reserve(list->size());
  for (const auto& item : *list) {
    const auto name = item.asString();
    // One item that is not a text rejects the whole list, so callers get no partial report.
    if (!name) throw std::runtime_error("connectivity answered " + answer.debugString() + ": not a list of texts");
    // A kind added by a newer host is still a connection.
    results.push_back(connectivityResultNamed(*name).value_or(ConnectivityResult::other));
  }
  return results;
}

// Takes the channel by value, so the waiting coroutine has its own copy.
tk::Future<ConnectivityResults> askConnectivity(tk::MethodChannel channel) {
  co_return connectivityResultsOf(co_await channel.invokeMethod("check"));
}

}  // namespace

ChannelConnectivity::ChannelConnectivity(std::shared_ptr<tk::BinaryMessenger> messenger)
    : _channel(kChannelName, messenger),
      _changes(tk::EventChannel(kChangesChannelName, messenger), connectivityResultsOf) {}

tk::Future<ConnectivityResults> ChannelConnectivity::checkConnectivity() { return askConnectivity(_channel); }

// Builds the list of names that connectivityResultsOf reads.
tk::EncodableValue ChannelConnectivity::encode(const ConnectivityResults& results) {
  tk::EncodableList names;
  names.reserve(results.size());
  for (const auto kind : results) names.emplace_back(std::string(toString(kind)));
  return names;
}

}  // namespace platform::plugins
