/*
 * Holds the scanned pages in memory and uploads them, or picked documents, through the scan
 * repository. uploadImages takes a copy of the pages and starts one uploadPage for each, which
 * compresses the bytes, writes them to a temporary file and sends that file. uploadFiles sends
 * documents one by one from where they are. Both raise the count of running uploads first and
 * lower it at the end, which is what the loading state is read from.
 */
#include "app/lib/domains/shared/managers/scan_manager.hpp"

#include <exception>
#include <fstream>
#include <system_error>

#include "app/lib/domains/shared/managers/analytics_manager.hpp"
#include "app/lib/domains/shared/utils/image_compressor.hpp"
#include "toolkit/async/when_all.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

namespace {

// A file in the temporary directory that goes when the upload is over.
class TemporaryFile {
 public:
  // Just builds the path; the file itself appears with write().
  TemporaryFile(const std::filesystem::path& directory, const std::string& name) : _path(directory / name) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    std::error_code ignored;
    // The error_code overload reports failure instead of throwing, which a destructor needs, and a
    // file that was not created is no error.
    std::filesystem::remove(_path, ignored);
  }

  void write(const std::vector<std::uint8_t>& bytes) const {
    std::ofstream out(_path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Checked after close() because buffered bytes may reach the disk as late as that; a full disk
    // can show up here and not at write().
    if (!out) throw std::runtime_error("cannot write " + _path.string());
  }
  const std::filesystem::path& path() const { return _path; }

 private:
  std::filesystem::path _path;
};

}  // namespace

std::shared_ptr<ScanManager> ScanManager::create(std::shared_ptr<platform::supabase::SupabaseClient> client,
                                                 std::filesystem::path temporaryDirectory, Compressor compressor) {
  return std::make_shared<ScanManager>(std::move(client), std::move(temporaryDirectory), std::move(compressor));
}

// An empty `compressor` falls back to the one that runs on a worker; passing another replaces the
// encoding step.
ScanManager::ScanManager(std::shared_ptr<platform::supabase::SupabaseClient> client,
                         std::filesystem::path temporaryDirectory, Compressor compressor)
    : _repository(std::move(client)),
      _temporaryDirectory(std::move(temporaryDirectory)),
      _compressor(compressor ? std::move(compressor) : Compressor(&ImageCompressor::compressOnWorker)) {}

void ScanManager::addScannedImage(Bytes bytes) {
  _scannedImages.push_back(std::move(bytes));
  notifyListeners();
}

void ScanManager::removeScannedImage(std::size_t index) {
  // An index past the end is ignored, and listeners are not called as nothing changed.
  if (index >= _scannedImages.size()) return;
  _scannedImages.erase(_scannedImages.begin() + static_cast<std::ptrdiff_t>(index));
  notifyListeners();
}

void ScanManager::updateScannedImages(std::vector<Bytes> images) {
  _scannedImages = std::move(images);
  notifyListeners();
}

void ScanManager::updateCurrentScannedImage(std::optional<std::filesystem::path> image, bool fromGallery) {
  // Without an image, `fromGallery` has no effect and the current photo is cleared.
  if (image) {
    _currentScannedImage = CurrentImage{std::move(*image), fromGallery};
  } else {
    _currentScannedImage.reset();
  }
  notifyListeners();
}

// A count, not a flag, because uploads can overlap: with pages and documents both running it is 2,
// and when one ends it is 1, so loading still shows.
void ScanManager::beginUpload() {
  ++_uploadsRunning;
  notifyListeners();
}

void ScanManager::endUpload() {
  --_uploadsRunning;
  notifyListeners();
}

tk::Future<ScanManager::Bytes> ScanManager::compressImageData(Bytes bytes) const {
  const auto inputSize = bytes.size();
  auto compressed = co_await _compressor(std::move(bytes));
  tk::Log::console("{}", inputSize);
  tk::Log::console("{}", compressed.size());
  co_return compressed;
}

tk::Future<std::optional<std::string>> ScanManager::uploadPage(Bytes page, std::size_t index, std::size_t count,
                                                               ApiStorageBucket bucket) const {
  auto self = shared_from_this();  // kept until the page is done
  tk::Log::console("((ScanManager[uploadImages] image n°{}/{} uploading...", index + 1, count);
  // Declared outside the try block so that the file outlives it: the upload below reads from its
  // path, and it is deleted when this coroutine ends.
  std::optional<TemporaryFile> file;
  try {
    auto compressed = co_await compressImageData(std::move(page));
    std::filesystem::create_directories(_temporaryDirectory);
    // The random part keeps pages that upload at the same time from writing over each other's
    // file.
    file.emplace(_temporaryDirectory, "uploaded_image_" + tk::uuidV4() + ".jpg");
    file->write(compressed);
  } catch (const std::exception& e) {
    tk::Log::console("((ScanManager[uploadImages] exception at index {}: {}", index, e.what());
    // Passed on so that the wait in uploadImages fails; a refused upload is reported by an empty
    // key instead. Both end in an empty list there.
    throw;
  }
  auto key = co_await _repository.uploadFile(file->path(), bucket, ApiStorageBucketFolder::img,
                                             ApiStorageFileExtension::jpeg);
  if (key) tk::Log::console("((ScanManager[uploadImages] image n°{}/{} successfully uploaded)", index + 1, count);
  co_return key;
}

tk::Future<std::vector<std::string>> ScanManager::uploadImages(ApiStorageBucket bucket) {
  auto self = shared_from_this();
  beginUpload();
  // A copy, so pages added or removed during the upload do not shift the indices or change what is
  // sent.
  const auto pages = _scannedImages;
  std::vector<tk::Future<std::optional<std::string>>> uploads;
  uploads.reserve(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) uploads.push_back(uploadPage(pages[i], i, pages.size(), bucket));
  std::vector<std::string> keys;
  try {
    auto results = co_await tk::whenAll(std::move(uploads));
    for (auto& key : results) {
      if (!key) {
        // A missing page would give a sheet made from the rest, silently.
        keys.clear();
        AnalyticsManager::instance().logError("sheet_creation_image_upload_failed");
        break;
      }
      keys.push_back(std::move(*key));
    }
  } catch (const std::exception&) {
    keys.clear();
    AnalyticsManager::instance().logError("sheet_creation_image_upload_failed");
  }
  // Reached after a caught failure too, since the handler above does not rethrow.
  endUpload();
  co_return keys;
}

tk::Future<std::vector<std::string>> ScanManager::uploadFiles(std::vector<std::filesystem::path> files) {
  auto self = shared_from_this();
  beginUpload();
  std::vector<std::string> keys;
  const auto count = files.size();
  for (std::size_t i = 0; i < count; ++i) {
    tk::Log::console("((ScanManager[uploadFiles] file n°{}/{} uploading...", i + 1, count);
    auto key = co_await _repository.uploadFile(files[i], ApiStorageBucket::reviewSheets,
                                               ApiStorageBucketFolder::files, ApiStorageFileExtension::pdf);
    if (!key) {
      tk::Log::console("((ScanManager[uploadFiles] exception at index {}: upload failed", i);
      keys.clear();
      // Stops at the first failure, as the remaining documents could not change the empty result.
      break;
    }
    tk::Log::console("((ScanManager[uploadFiles] file n°{}/{} successfully uploaded)", i + 1, count);
    keys.push_back(std::move(*key));
  }
  endUpload();
  co_return keys;
}

}  // namespace quorvel
