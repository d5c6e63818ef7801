/*
 * Settles the anonymous identifier once, at construction, and then writes each record as its own
 * open, append and flush. append() reads the time from the current event loop, so one must exist
 * when it is called.
 */
#include "platform/ads/detail/ads_journal.hpp"

#include <fstream>

#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/atomic_file.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/date_time.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/base/logger.hpp"

namespace platform::ads::detail {

namespace {

std::string keptAnonymousId(const std::filesystem::path& file, std::string_view logTag) {
  std::string id;
  if (std::ifstream in(file, std::ios::binary); in) std::getline(in, id);
  // A UUID in text form has 36 characters, and getline has dropped the newline. A missing, empty
  // or cut file fails this test and gets a new identifier.
  if (id.size() == 36) return id;
  id = tk::uuidV4();
  if (auto failure = tk::writeFileAtomically(file, id + "\n"); !failure.empty()) {
    // This run keeps its identifier; the next one makes another.
    tk::Log::console("[{}] could not keep the anonymous id: {}", logTag, failure);
  }
  return id;
}

}  // namespace

AdsJournal::AdsJournal(std::filesystem::path dataDirectory, std::string_view name, std::string_view logTag)
    : _file(dataDirectory / (std::string(name) + ".jsonl")),
      _logTag(logTag),
      _anonymousId(keptAnonymousId(dataDirectory / (std::string(name) + "_anonymous_id"), logTag)) {}

void AdsJournal::append(const nlohmann::ordered_json& fields) const {
  nlohmann::ordered_json line{
      {"at", tk::DateTime::fromInstant(tk::EventLoop::current().clock().now(), true).toIso8601String()},
      {"anonymousId", _anonymousId}};
  // update() overwrites equal keys, so a field named "at" would replace the stamp.
  line.update(fields);
  // A directory that cannot be made shows up below, when the file fails to open.
  std::error_code ignored;
  std::filesystem::create_directories(_file.parent_path(), ignored);
  std::ofstream out(_file, std::ios::app | std::ios::binary);
  out << line.dump() << '\n';
  out.flush();
  if (!out) tk::Log::console("[{}] journal write failed: {}", _logTag, _file.string());
}

}  // namespace platform::ads::detail
