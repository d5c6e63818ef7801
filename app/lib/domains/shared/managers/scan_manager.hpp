#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/network/api_storage.hpp"
#include "app/lib/domains/shared/network/repositories/scan/scan_repository.hpp"
#include "toolkit/async/change_notifier.hpp"
#include "toolkit/async/future.hpp"

namespace quorvel {

// The pages scanned or picked for the next sheet (or a coach maths photo), the
// photo being confirmed, and the uploads of pages and documents.
//
// Uploads are all-or-nothing: when one page or one document does not make it,
// the result is empty (what callers already read as a failed upload) rather
// than a sheet quietly built from the rest. Pages are re-encoded on a worker
// and uploaded concurrently, each through its own uniquely named temporary
// file, removed once uploaded; documents go one after another.
class ScanManager : public tk::ChangeNotifier, public std::enable_shared_from_this<ScanManager> {
 public:
  using Bytes = std::vector<std::uint8_t>;
  using Compressor = std::function<tk::Future<Bytes>(Bytes)>;

  struct CurrentImage {
    std::filesystem::path file;
    bool fromGallery = false;
  };

  // `temporaryDirectory`: the app's temporary directory (created when missing).
  static std::shared_ptr<ScanManager> create(std::shared_ptr<platform::supabase::SupabaseClient> client,
                                             std::filesystem::path temporaryDirectory,
                                             Compressor compressor = nullptr);

  [[nodiscard]] const std::vector<Bytes>& scannedImages() const { return _scannedImages; }
  [[nodiscard]] const std::optional<CurrentImage>& currentScannedImage() const { return _currentScannedImage; }
  // While any upload runs.
  [[nodiscard]] bool isLoading() const { return _uploadsRunning > 0; }

  void addScannedImage(Bytes bytes);
  void removeScannedImage(std::size_t index);
  void updateScannedImages(std::vector<Bytes> images);
  void updateCurrentScannedImage(std::optional<std::filesystem::path> image, bool fromGallery);

  // The keys of every page in page order, or an empty list when any failed.
  tk::Future<std::vector<std::string>> uploadImages(ApiStorageBucket bucket);
  // The keys of every document in order, or an empty list when any failed.
  tk::Future<std::vector<std::string>> uploadFiles(std::vector<std::filesystem::path> files);
  // The page re-encoded for upload (JPEG 96, at least 1080x1920, upright, no metadata).
  tk::Future<Bytes> compressImageData(Bytes bytes) const;

  ScanManager(std::shared_ptr<platform::supabase::SupabaseClient> client, std::filesystem::path temporaryDirectory,
              Compressor compressor);

 private:
  tk::Future<std::optional<std::string>> uploadPage(Bytes page, std::size_t index, std::size_t count,
                                                    ApiStorageBucket bucket) const;
  void beginUpload();
  void endUpload();

  ScanRepository _repository;
  std::filesystem::path _temporaryDirectory;
  Compressor _compressor;
  std::vector<Bytes> _scannedImages;
  std::optional<CurrentImage> _currentScannedImage;
  int _uploadsRunning = 0;
};

}  // namespace quorvel
