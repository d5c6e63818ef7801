#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tl/expected.hpp"
#include "toolkit/async/future.hpp"

namespace platform::plugins {

// The system's print dialog for a PDF document.
class PrintService {
 public:
  PrintService() = default;
  PrintService(const PrintService&) = delete;
  PrintService& operator=(const PrintService&) = delete;
  virtual ~PrintService() = default;

  // Shows the print dialog for the PDF `bytes` under `jobName`: true once
  // printed, false when the user cancelled, an error text when the dialog
  // could not be shown or refused the document. Never fails otherwise.
  virtual tk::Future<tl::expected<bool, std::string>> printPdf(std::vector<std::uint8_t> bytes,
                                                               std::string jobName) = 0;
};

}  // namespace platform::plugins
