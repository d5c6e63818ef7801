/*
 * Reads a whole PDF into memory, opens it with poppler and joins the text of its pages, all inside
 * one worker task. The size is checked before the document is opened, and the lock before any page
 * is read. A failed check throws within the task, so the caller gets the full text or an error,
 * not a part of the text.
 */
#include "app/lib/domains/shared/utils/pdf_util.hpp"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "toolkit/async/run_on_worker.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

namespace {

std::vector<char> readPdfBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("cannot read " + file.string());
  return bytes;
}

// The library's own diagnostics ("Couldn't find trailer dictionary") are debug
// lines: the failure itself reaches the caller.
void routePopplerMessages() {
  static std::once_flag routed;
  // Several workers may extract at once, while the message handler is global to the library, so it
  // is set once for the process.
  std::call_once(routed, [] {
    poppler::set_debug_error_function(
        [](const std::string& message, void*) { tk::Log::debug("[PdfUtil] poppler: {}", message); }, nullptr);
  });
}

std::string pdfTextOf(const std::filesystem::path& file) {
  routePopplerMessages();
  const auto bytes = readPdfBytes(file);
  // poppler takes the length as an int, and a larger size would not survive the cast below.
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    throw std::runtime_error(file.string() + " is too large");
  }
  // The document reads from `bytes`, which outlives it.
  std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  if (!document) throw std::runtime_error(file.string() + " is not a readable PDF");
  // A locked document still comes back as an object, so the null test does not catch it.
  if (document->is_locked()) throw std::runtime_error(file.string() + " is protected by a password");
  std::string text;
  for (int index = 0; index < document->pages(); ++index) {
    std::unique_ptr<poppler::page> page(document->create_page(index));
    // Added before the null test, so a page that cannot be created keeps its place: with the
    // second of three missing, two line feeds stand between the others.
    if (index > 0) text.push_back('\n');
    if (!page) continue;
    const auto utf8 = page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
    text.append(utf8.begin(), utf8.end());
  }
  return text;
}

}  // namespace

tk::Future<std::string> PdfUtil::extractTextFromPdf(std::filesystem::path file) {
  return tk::runOnWorker([file = std::move(file)] { return pdfTextOf(file); });
}

}  // namespace quorvel
