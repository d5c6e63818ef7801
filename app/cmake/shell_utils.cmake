# App shell: the shared utilities and extensions (sheet text measure, links and
# sharing, form checks, versions, PDF text, identifiers, scores, role texts).
list(APPEND QUORVEL_SHELL_SOURCES
  lib/domains/shared/utils/detail/pcre_pattern.cpp
  lib/domains/shared/utils/sheet_text_util.cpp
  lib/domains/shared/utils/validation_utils.cpp
  lib/domains/shared/utils/version_util.cpp
  lib/domains/shared/utils/uuid_util.cpp
  lib/domains/shared/utils/color_util.cpp
  lib/domains/shared/utils/score_util.cpp
  lib/domains/shared/utils/translate_util.cpp
  lib/domains/shared/utils/date_time_utils.cpp
  lib/domains/shared/utils/logger.cpp
  lib/domains/shared/utils/share_util.cpp
  lib/domains/shared/utils/url_util.cpp
  lib/domains/shared/extensions/role_copy.cpp
  lib/domains/shared/utils/pdf_util.cpp)
list(APPEND QUORVEL_SHELL_DEPS PkgConfig::PCRE2 PkgConfig::POPPLER_CPP)
list(APPEND QUORVEL_SHELL_TEST_SOURCES
  test/domains/shared/utils/sheet_text_util_test.cpp
  test/domains/shared/utils/value_utils_test.cpp
  test/domains/shared/utils/view_utils_test.cpp
  test/domains/shared/utils/url_util_test.cpp
  test/domains/shared/utils/pdf_util_test.cpp)
# The PDF test writes its document with cairo.
list(APPEND QUORVEL_SHELL_TEST_DEPS PkgConfig::CAIRO tk_text_testing)
