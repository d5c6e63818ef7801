#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "toolkit/async/future.hpp"
#include "toolkit/paint/display_list.hpp"

namespace quorvel {

// The preview's pages: each page of the chapters added so far, drawn at 72
// dpi (one pixel per point), at most 40; once 40 are held later chapters
// add nothing until `clear`.
class SheetPdfExportPreviewPages {
 public:
  static constexpr std::size_t kMaxPages = 40;

  struct Page {
    std::shared_ptr<const tk::ImageData> image;
    int width = 0;
    int height = 0;
  };

  // Adds the file's pages one by one, `changed` after each; stops when
  // `alive` turns false. An unreadable file adds nothing more and is only
  // logged.
  tk::Future<void> appendFile(std::filesystem::path file, std::function<bool()> alive, std::function<void()> changed);
  void clear();

  const std::vector<Page>& pages() const { return _pages; }
  bool isCapped() const { return _capped; }
  bool isAppending() const { return _appending; }

 private:
  std::vector<Page> _pages;
  bool _capped = false;
  bool _appending = false;
};

}  // namespace quorvel
