/*
 * Checks how image references in sheet markdown are split into a path and an optional size,
 * reduced to one storage key, collected from a text, and rewritten so that a markdown parser
 * accepts the size suffix. The expectations are exact strings, so they also fix which odd inputs
 * must pass through unchanged. Two tables drive parameterised tests, one for single references and
 * one for preparing the read view's text, while the plain tests call the static helpers directly.
 * No state passes from one case to the next.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_sheet_image_storage.hpp"

#include <gtest/gtest.h>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_read_view_markdown.hpp"

namespace quorvel {
namespace {

using Storage = SheetContentSheetImageStorage;
using Reference = SheetContentMarkdownImageReference;

// The name becomes part of the gtest test name, so it must be unique within the table and hold
// only letters, digits and underscores.
struct HrefCase {
  const char* name;
  const char* reference;
  Reference expected;
};

class ImageHrefTest : public ::testing::TestWithParam<HrefCase> {};

TEST_P(ImageHrefTest, ParsesPathAndSize) { EXPECT_EQ(Storage::parseMarkdownImageHref(GetParam().reference), GetParam().expected); }

// Expected values are path, width, height, so "=x240" leaves the width empty. A suffix counts only
// when whole numbers touch the x; otherwise it stays part of the path. Escapes are decoded before
// the suffix is sought: in "%20=10x20" the blank before the equals sign exists only after
// decoding. An escape that is malformed, or that would decode to invalid UTF-8, is kept as
// written.
INSTANTIATE_TEST_SUITE_P(
    References, ImageHrefTest,
    ::testing::Values(
        HrefCase{"angleBracketsAndSize", "<img/a b.jpeg =320x240>", {"img/a b.jpeg", 320, 240}},
        HrefCase{"heightOnly", "img/a.jpeg =x240", {"img/a.jpeg", std::nullopt, 240}},
        HrefCase{"blanksAroundXAreNoSuffix", "img/a.jpeg = 300 x 200", {"img/a.jpeg = 300 x 200", std::nullopt, std::nullopt}},
        HrefCase{"decimalsAreNoSuffix", "img/a.jpeg =320.6x100", {"img/a.jpeg =320.6x100", std::nullopt, std::nullopt}},
        HrefCase{"percentDecodedFirst", "img/%C3%A9t%C3%A9.jpeg%20=10x20", {"img/\xC3\xA9t\xC3\xA9.jpeg", 10, 20}},
        HrefCase{"invalidEscapeKeptAsWritten", "img/100%.jpeg =1x2", {"img/100%.jpeg", 1, 2}},
        HrefCase{"escapeMakingNoUtf8Kept", "img/%C3.jpeg", {"img/%C3.jpeg", std::nullopt, std::nullopt}},
        HrefCase{"fullAddress", " https://x.org/a.png ", {"https://x.org/a.png", std::nullopt, std::nullopt}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SheetContentSheetImageStorageTest, PathsNormalizeToOneKey) {
  for (const char* reference : {"review-sheets/img/a.jpeg", "img/a.jpeg", "  img/a.jpeg  ", "<review-sheets/img/a.jpeg =1x2>"}) {
    EXPECT_EQ(Storage::normalizeImageReferencePath(reference), "img/a.jpeg") << reference;
  }
  // Blanks around the reference do not matter, but a web address or a blank reference is no
  // storage path.
  EXPECT_TRUE(Storage::isStoragePath(" img/a.jpeg"));
  EXPECT_FALSE(Storage::isStoragePath("http://x/a.png"));
  EXPECT_FALSE(Storage::isStoragePath("   "));
}

// A half-given size is a valid reference but yields no expected size at all, not a partial one; a
// zero side counts as missing.
TEST(SheetContentSheetImageStorageTest, ExpectedSizeNeedsBothSidesAboveZero) {
  EXPECT_EQ(Storage::expectedSizeFromImageReference("a.jpeg =320x240"), (SheetContentImageExpectedSize{320, 240}));
  EXPECT_EQ(Storage::expectedSizeFromImageReference("a.jpeg =x240"), std::nullopt);
  EXPECT_EQ(Storage::expectedSizeFromImageReference("a.jpeg =0x240"), std::nullopt);
  EXPECT_EQ(Storage::expectedSizeFromImageReference("a.jpeg"), std::nullopt);
}

TEST(SheetContentSheetImageStorageTest, ExtractsDistinctStoragePathsInOrder) {
  const auto text =
      "![a](img/b.jpeg) ![a](review-sheets/img/b.jpeg =1x2)\n![x](https://x.org/y.png) ![c](img/c(1).jpeg) ![](img/b.jpeg)";
  // The path used three times, once with prefix and size, is listed once at its first place, and
  // the web address is skipped. An address ends at the first closing parenthesis, hence "img/c(1".
  EXPECT_EQ(Storage::extractPathsFromMarkdown(text), (std::vector<std::string>{"img/b.jpeg", "img/c(1"}));
  EXPECT_TRUE(Storage::extractPathsFromMarkdown(std::nullopt).empty());
}

TEST(SheetContentSheetImageStorageTest, SizedImagesGetAngleBrackets) {
  // A bare markdown address may not contain a blank, so the suffix would keep the picture from
  // being read; within angle brackets blanks are allowed.
  EXPECT_EQ(Storage::normalizeSizedImagesForMarkdownRead("![S](img/p.jpeg =320x240) and ![T](img/q.jpeg)"),
            "![S](<img/p.jpeg =320x240>) and ![T](img/q.jpeg)");
  EXPECT_EQ(Storage::normalizeSizedImagesForMarkdownRead("![S](<img/p.jpeg =3x2>)"), "![S](<img/p.jpeg =3x2>)");
  // An empty address, then a later "=1x)", is no sized picture.
  EXPECT_EQ(Storage::normalizeSizedImagesForMarkdownRead("![]()\n\nm=1x)"), "![]()\n\nm=1x)");
  EXPECT_EQ(Storage::normalizeSizedImagesForMarkdownRead("![](a\nb =1x)"), "![](a\nb =1x)");
  // Code keeps the syntax as written: it gained brackets at each load.
  EXPECT_EQ(Storage::normalizeSizedImagesForMarkdownRead("`![](a =1x)` ![](b =1x)\n```\n![](c =1x)\n```\n![](d =1x)"),
            "`![](a =1x)` ![](<b =1x>)\n```\n![](c =1x)\n```\n![](<d =1x>)");
  // An escaped backtick opens no code; a fence left open runs to the end.
  EXPECT_EQ(Storage::normalizeSizedImagesForMarkdownRead("\\`![](a =1x)`\n  ~~~\n![](b =1x)"),
            "\\`![](<a =1x>)`\n  ~~~\n![](b =1x)");
  // A "![" in code does not hide the picture after the code.
  EXPECT_EQ(Storage::normalizeSizedImagesForMarkdownRead("```\n![\n```\n\n![](a =1x)"), "```\n![\n```\n\n![](<a =1x>)");
  // A display-maths block is the formula's text too.
  EXPECT_EQ(Storage::normalizeSizedImagesForMarkdownRead("$$\n![](a =1x)\n$$\n![](b =1x)"),
            "$$\n![](a =1x)\n$$\n![](<b =1x>)");
}

struct ReadViewCase {
  const char* name;
  const char* input;
  const char* expected;
};

class ReadViewMarkdownTest : public ::testing::TestWithParam<ReadViewCase> {};

TEST_P(ReadViewMarkdownTest, PreparesSegments) {
  EXPECT_EQ(sheetContentMarkdownForReadView(GetParam().input), GetParam().expected);
}

// Two newlines part paragraphs; of the four in the first row, the two extra ones turn into lines
// holding a no-break space. Once the text has such a line itself, its blank runs stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Segments, ReadViewMarkdownTest,
    ::testing::Values(
        ReadViewCase{"legacyBlankRuns", "a\n\n\n\nb", "a\n\n\xC2\xA0\n\xC2\xA0\nb"},
        ReadViewCase{"spacersLeaveBlanksAlone", "a\n\n\n\xC2\xA0 \nb", "a\n\n\n\xC2\xA0\nb"},
        ReadViewCase{"spacerAfterImageDropped", "![i](img/a.jpeg)\n\xC2\xA0\nb", "![i](img/a.jpeg)\nb"},
        ReadViewCase{"sizedImageLeftToTheParser", "![i](img/a.jpeg =1x2) x^2", "![i](img/a.jpeg =1x2) $x^2$"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel
