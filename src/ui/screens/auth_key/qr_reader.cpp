/*
 * Finds the text of a QR code in a picture by handing zbar an 8-bit grayscale copy of it.
 * readQrFile checks the file's size first, loads it at a bounded size and passes the pixels to
 * readQrText, which bounds the size again for callers that bring their own pixbuf. Unreadable
 * files, unsuitable pixel formats and pictures without a code all end as nullopt; a load error is
 * also logged.
 */
#include "ui/screens/auth_key/qr_reader.h"

#include <glibmm/error.h>
#include <zbar.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/logger.h"

namespace zorv {

namespace {

// Larger pictures are scaled down first: zbar needs no more, and a huge file stays cheap.
constexpr int kMaxSide = 2000;

std::vector<std::uint8_t> grayPixels(const Glib::RefPtr<Gdk::Pixbuf>& image) {
  const int width = image->get_width();
  const int height = image->get_height();
  const int channels = image->get_n_channels();
  const int stride = image->get_rowstride();
  const bool alpha = image->get_has_alpha();
  const guint8* pixels = image->get_pixels();
  std::vector<std::uint8_t> gray(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Rows are stepped by the stride, since a pixbuf may pad each row beyond width * channels
      // bytes.
      const guint8* p = pixels + static_cast<std::ptrdiff_t>(y) * stride + x * channels;
      // The weights add up to 1000, so white stays exactly 255 and the value fits a byte.
      int value = (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000;
      // Transparent parts count as white, the background a screenshot tool leaves.
      if (alpha)
        value = (value * p[3] + 255 * (255 - p[3])) / 255;
      gray[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(value);
    }
  }
  return gray;
}

}  // namespace

std::optional<std::string> readQrText(const Glib::RefPtr<Gdk::Pixbuf>& source) {
  // grayPixels reads three colour bytes per pixel, so other layouts are turned away here.
  if (!source || source->get_n_channels() < 3 || source->get_bits_per_sample() != 8)
    return std::nullopt;
  Glib::RefPtr<Gdk::Pixbuf> image = source;
  const int side = std::max(source->get_width(), source->get_height());
  if (side > kMaxSide) {
    const double scale = static_cast<double>(kMaxSide) / side;
    // A 4000 x 1000 picture becomes 2000 x 500. The lower bound of 1 matters for thin strips:
    // 10000 x 2 would otherwise get a height of 0.
    image = source->scale_simple(std::max(1, static_cast<int>(source->get_width() * scale)),
                                 std::max(1, static_cast<int>(source->get_height() * scale)),
                                 Gdk::INTERP_BILINEAR);
  }
  // zbar gets a pointer to this buffer with no cleanup handler, so the vector must outlive
  // `frame`; being declared earlier, it is destroyed later.
  std::vector<std::uint8_t> gray = grayPixels(image);
  std::unique_ptr<zbar::zbar_image_scanner_t, decltype(&zbar::zbar_image_scanner_destroy)> scanner(
      zbar::zbar_image_scanner_create(), &zbar::zbar_image_scanner_destroy);
  // The order counts: this switches every symbology off, and the next call switches QR codes back
  // on.
  zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
  zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
  std::unique_ptr<zbar::zbar_image_t, decltype(&zbar::zbar_image_destroy)> frame(
      zbar::zbar_image_create(), &zbar::zbar_image_destroy);
  zbar::zbar_image_set_format(frame.get(), zbar_fourcc('Y', '8', '0', '0'));
  zbar::zbar_image_set_size(frame.get(), static_cast<unsigned>(image->get_width()),
                            static_cast<unsigned>(image->get_height()));
  zbar::zbar_image_set_data(frame.get(), gray.data(), gray.size(), nullptr);
  if (zbar::zbar_scan_image(scanner.get(), frame.get()) <= 0)
    return std::nullopt;
  for (const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(frame.get());
       symbol != nullptr; symbol = zbar::zbar_symbol_next(symbol)) {
    // The length is passed along so that a zero byte inside the data does not cut the text short.
    if (zbar::zbar_symbol_get_type(symbol) == zbar::ZBAR_QRCODE)
      return std::string(zbar::zbar_symbol_get_data(symbol),
                         zbar::zbar_symbol_get_data_length(symbol));
  }
  return std::nullopt;
}

std::optional<std::string> readQrFile(const std::string& path) {
  int width = 0;
  int height = 0;
  if (gdk_pixbuf_get_file_info(path.c_str(), &width, &height) == nullptr)
    return std::nullopt;
  try {
    // Decoded at most kMaxSide wide or high, so a huge picture never fills the memory.
    if (std::max(width, height) > kMaxSide)
      return readQrText(Gdk::Pixbuf::create_from_file(path, kMaxSide, kMaxSide, true));
    // Pictures within the limit load at their own size, because the sized load above would enlarge
    // them.
    return readQrText(Gdk::Pixbuf::create_from_file(path));
  } catch (const Glib::Error& error) {
    logWarning("the picture could not be read: " + error.what().raw());
    return std::nullopt;
  }
}

}  // namespace zorv
