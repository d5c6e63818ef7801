/*
 * Holds one completer for each unanswered request, in order of arrival. Both ways of answering
 * first take the matching entries out of the list and then settle them.
 */
#include "toolkit/image/manual_image_loader.hpp"

#include <stdexcept>

namespace tk {

Future<std::vector<std::uint8_t>> ManualImageLoader::load(const std::string& source) {
  _requests.push_back(source);
  // Requests are not merged: two loads of one source wait as two entries.
  return _pending.emplace_back(source, Completer<std::vector<std::uint8_t>>()).second.future();
}

std::vector<std::string> ManualImageLoader::pending() const {
  std::vector<std::string> sources;
  for (const auto& entry : _pending) sources.push_back(entry.first);
  return sources;
}

std::vector<Completer<std::vector<std::uint8_t>>> ManualImageLoader::take(const std::string& source) {
  std::vector<Completer<std::vector<std::uint8_t>>> taken;
  std::vector<std::pair<std::string, Completer<std::vector<std::uint8_t>>>> kept;
  for (auto& entry : _pending) {
    if (entry.first == source) {
      taken.push_back(std::move(entry.second));
    } else {
      kept.push_back(std::move(entry));
    }
  }
  // The list is updated before the caller answers anything, so whatever an answer sets off finds
  // these requests already gone.
  _pending = std::move(kept);
  return taken;
}

bool ManualImageLoader::complete(const std::string& source, std::vector<std::uint8_t> bytes) {
  auto answered = take(source);
  // Not moved, because several requests may need the same bytes.
  for (auto& completer : answered) completer.complete(bytes);
  return !answered.empty();
}

bool ManualImageLoader::fail(const std::string& source, const std::string& message) {
  auto answered = take(source);
  for (auto& completer : answered) completer.completeError(std::runtime_error(message));
  return !answered.empty();
}

}  // namespace tk
