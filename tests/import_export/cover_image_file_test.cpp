/*
 * Checks that a cover image is recognised by its leading bytes and packed into a data URI. The
 * first test hands byte strings straight to the detector, while the others write real files into a
 * temporary folder and read the returned variant, which holds either the URI text or an error
 * value. The round trip through epubImageFromDataUri ties the result to the reader that the book
 * export uses.
 */
#include "import_export/cover_image_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "import_export/epub_image.h"
#include "support/temp_dir.h"

namespace zorv {
namespace {

using testing::TempDir;

// The stream is a temporary, so it is flushed and closed when the statement ends and a caller can
// read the file at once.
void write(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

TEST(CoverImageFileTest, KindComesFromTheContentAlone) {
  struct Case {
    std::string bytes;
    std::optional<std::string> type;
  };
  // Strings with embedded zero bytes need an explicit length, or they would stop at the first
  // zero: RIFF, four size bytes and eight more make 16.
  const std::vector<Case> cases = {
      {"GIF89a...", "image/gif"},
      {"\xFF\xD8\xFF\xE0....", "image/jpeg"},
      {std::string("\x89PNG\r\n\x1A\n\0\0", 10), "image/png"},
      {std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), "image/webp"},
      {"\xEF\xBB\xBF <?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>",
       "image/svg+xml"},
      {"hello <svg>", std::nullopt},
      {std::string("RIFF\x10\0\0\0WAVEfmt ", 16), std::nullopt},
      {"%PDF-1.7", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(coverImageMimeType(c.bytes), c.type) << c.bytes;
}

TEST(CoverImageFileTest, ReadsAFileIntoADataUriThatReadsBack) {
  TempDir dir;
  const auto file = dir.path() / "обложка.png";
  const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(100, '\x01');
  write(file, png);
  const auto uri = std::get<std::string>(coverImageDataUri(file));
  // The text after the comma is the Base64 form of the eight signature bytes.
  EXPECT_TRUE(uri.starts_with("data:image/png;base64,iVBORw0KGgo")) << uri;
  // The book writer reads it back as the cover.
  const auto back = epubImageFromDataUri(uri);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->kind.mimeType, "image/png");
  EXPECT_EQ(back->bytes, png);
}

TEST(CoverImageFileTest, RefusesLargeUnknownAndMissingFiles) {
  TempDir dir;
  const auto limit = dir.path() / "limit.gif";
  // Six header bytes plus the filler make exactly kMaxCoverBytes, which is still accepted; the
  // next file is one byte longer.
  write(limit, "GIF89a" + std::string(kMaxCoverBytes - 6, 'x'));
  EXPECT_TRUE(std::holds_alternative<std::string>(coverImageDataUri(limit)));
  const auto large = dir.path() / "large.gif";
  write(large, "GIF89a" + std::string(kMaxCoverBytes - 5, 'x'));
  EXPECT_EQ(std::get<CoverImageError>(coverImageDataUri(large)), CoverImageError::tooLarge);
  const auto text = dir.path() / "cover.png";  // a name says nothing
  write(text, "not an image");
  EXPECT_EQ(std::get<CoverImageError>(coverImageDataUri(text)), CoverImageError::notAnImage);
  EXPECT_EQ(std::get<CoverImageError>(coverImageDataUri(dir.path() / "missing.png")),
            CoverImageError::unreadable);
  // A folder exists but cannot be read as a file, so it gives the same error as a missing one.
  EXPECT_EQ(std::get<CoverImageError>(coverImageDataUri(dir.path())), CoverImageError::unreadable);
}

}  // namespace
}  // namespace zorv
