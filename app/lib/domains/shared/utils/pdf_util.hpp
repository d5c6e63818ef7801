#pragma once

#include <filesystem>
#include <string>

#include "toolkit/async/future.hpp"

namespace quorvel {

class PdfUtil {
 public:
  PdfUtil() = delete;

  // The text of every page of the PDF file, in page order, pages separated by
  // a line feed, as the PDF library reads it in reading order. Runs on a
  // worker of the current loop; fails (std::runtime_error) when the file cannot
  // be read or is not a PDF it can open (a password-protected one included).
  static tk::Future<std::string> extractTextFromPdf(std::filesystem::path file);
};

}  // namespace quorvel
