/*
 * Reads a locale's whole file on a worker and returns its text undecoded; a file that cannot be
 * opened gives an error.
 */
#include "toolkit/l10n/translation_file_loader.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "toolkit/async/run_on_worker.hpp"

namespace tk {

std::filesystem::path TranslationFileLoader::pathOf(const Locale& locale) const {
  return _directory / (locale.toLanguageTag() + ".json");
}

Future<std::string> TranslationFileLoader::load(const Locale& locale) {
  // The path is worked out before the job starts, so the job uses neither the loader nor the
  // locale.
  return runOnWorker([path = pathOf(locale)] {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read translations " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw std::runtime_error("cannot read translations " + path.string());
    return std::move(text).str();
  });
}

}  // namespace tk
