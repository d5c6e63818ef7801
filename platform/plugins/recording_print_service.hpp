#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/plugins/print_service.hpp"

namespace platform::plugins {

// Records every document sent to print and answers what the test scripted:
// printed (the default), cancelled, or an error text.
class RecordingPrintService final : public PrintService {
 public:
  struct Job {
    std::vector<std::uint8_t> bytes;
    std::string jobName;
  };

  tk::Future<tl::expected<bool, std::string>> printPdf(std::vector<std::uint8_t> bytes, std::string jobName) override {
    jobs.push_back({std::move(bytes), std::move(jobName)});
    return tk::Future<tl::expected<bool, std::string>>::value(answer);
  }

  tl::expected<bool, std::string> answer = true;
  std::vector<Job> jobs;
};

}  // namespace platform::plugins
