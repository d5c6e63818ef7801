#pragma once

#include "toolkit/async/future.hpp"

namespace quorvel {

// Loads the community's active topics into the topics manager of the
// community subsystem, which provides it to the view tree under this type;
// where none is provided, nothing is loaded.
class TopicsFetcher {
 public:
  virtual ~TopicsFetcher() = default;
  virtual tk::Future<void> fetchTopics() = 0;
};

}  // namespace quorvel
