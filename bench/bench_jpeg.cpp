// Re-encodes a 12-megapixel photo to the upload form and reports wall time and
// peak memory, beside the `vips` command line doing the same as a reference.
// Then the editor's crop of the same photo (the box the crop sheet starts
// with, JPEG Q85, compressed to the 1080 minimum) beside the same steps on the
// command line. Each side runs in its own child process so that peak memory is
// its own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vips/vips8>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/sheet_content_edition_image_cut.hpp"
#include "app/lib/domains/shared/utils/image_compressor.hpp"

namespace {

struct Run {
  double seconds = 0;
  long peakKb = 0;
  int status = 0;
};

template <class F>
Run inChild(F&& work) {
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) _exit(work());
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Run run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakKb = usage.ru_maxrss;
  run.status = status;
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  const auto dir = std::filesystem::temp_directory_path() / ("quorvel-bench-jpeg-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto input = dir / "photo.jpg";
  // libvips starts threads, so it never runs in this process: each side forks first.
  auto made = inChild([&] {
    // A 4000x3000 camera-like photo (noise over a gradient), taken sideways.
    if (VIPS_INIT(argv[0]) != 0) return 1;
    auto noise = vips::VImage::gaussnoise(4000, 3000, vips::VImage::option()->set("sigma", 40)->set("mean", 128));
    auto gradient = vips::VImage::xyz(4000, 3000)[0] / 16;
    auto rgb = (noise + gradient).bandjoin({noise, noise - gradient}).cast(VIPS_FORMAT_UCHAR).copy();
    rgb.set("orientation", 6);
    rgb.jpegsave(input.c_str(), vips::VImage::option()->set("Q", 92));
    return 0;
  });
  if (made.status != 0) return 1;
  std::ifstream in(input, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::printf("input: 4000x3000 JPEG, %zu bytes, EXIF orientation 6; %d rounds each\n", bytes.size(), rounds);

  std::fflush(stdout);  // nothing buffered is duplicated into the children
  std::size_t outSize = 0;
  auto ours = inChild([&] {
    for (int i = 0; i < rounds; ++i) outSize = quorvel::ImageCompressor::compress(bytes).size();
    std::printf("ImageCompressor output: %zu bytes\n", outSize);
    std::fflush(stdout);
    return 0;
  });
  const auto output = dir / "ref.jpg";
  // The same work with the command line: upright, 1440x1920, Q 96, stripped.
  const std::string command = "vips thumbnail " + input.string() + " " + output.string() +
                              "[Q=96,strip,optimize_coding] 1440 --height 1920 --size down";
  auto reference = inChild([&] {
    for (int i = 0; i < rounds; ++i) {
      if (std::system(command.c_str()) != 0) return 1;
    }
    return 0;
  });
  std::printf("%-24s %10s %12s\n", "", "ms/photo", "peak RSS MB");
  std::printf("%-24s %10.1f %12.1f\n", "ImageCompressor", ours.seconds * 1000 / rounds, ours.peakKb / 1024.0);
  std::printf("%-24s %10.1f %12.1f  (includes process start)\n", "vips thumbnail (CLI)",
              reference.seconds * 1000 / rounds, reference.peakKb / 1024.0);

  // The crop: the upright photo is 3000 × 4000; the sheet's initial box keeps
  // 84 % of each side (x 240, y 320, 2520 × 3360), then 1080 × 1440 once compressed.
  const quorvel::SheetContentEditionImageCropRect box{240, 320, 2760, 3680};
  std::fflush(stdout);
  auto cut = inChild([&] {
    int width = 0;
    int height = 0;
    for (int i = 0; i < rounds; ++i) {
      auto result = quorvel::sheetContentEditionCutImage(box, bytes);
      if (!result) return 1;
      width = result->pixelWidth;
      height = result->pixelHeight;
    }
    std::printf("crop output: %dx%d\n", width, height);
    std::fflush(stdout);
    return 0;
  });
  const auto upright = dir / "upright.v";
  const auto boxed = dir / "box.v";
  const auto scaled = dir / "scaled.v";
  const auto cropOut = dir / "crop.jpg";
  const std::string cropCommand = "vips autorot " + input.string() + " " + upright.string() + " && vips extract_area " +
                                  upright.string() + " " + boxed.string() + " 240 320 2520 3360 && vips resize " +
                                  boxed.string() + " " + scaled.string() + " " + std::to_string(1080.0 / 2520) +
                                  " && vips jpegsave " + scaled.string() + " " + cropOut.string() + " --Q 85 --strip";
  auto cropReference = inChild([&] {
    for (int i = 0; i < rounds; ++i) {
      if (std::system(cropCommand.c_str()) != 0) return 1;
    }
    return 0;
  });
  std::printf("%-24s %10.1f %12.1f\n", "crop (ours)", cut.seconds * 1000 / rounds, cut.peakKb / 1024.0);
  std::printf("%-24s %10.1f %12.1f  (includes 4 process starts)\n", "crop (vips CLI)",
              cropReference.seconds * 1000 / rounds, cropReference.peakKb / 1024.0);
  std::printf("crop time ratio ours / CLI: %.2f\n", cut.seconds / cropReference.seconds);

  std::filesystem::remove_all(dir);
  return ours.status == 0 && reference.status == 0 && cut.status == 0 && cropReference.status == 0 ? 0 : 1;
}
