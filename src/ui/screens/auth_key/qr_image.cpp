/*
 * Turns text into a grid of dark and light modules and paints it as black squares on white.
 * setText encodes the text and stores the grid; on_draw and render both draw through paint, so the
 * widget and an off-screen surface follow the same layout. A width_ of 0 stands for "no code", and
 * then paint leaves just the white square.
 */
#include "ui/screens/auth_key/qr_image.h"

#include <qrencode.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zorv {

namespace {

// Modules of white border the readers need around the code.
constexpr int kQuietZone = 4;

}  // namespace

QrImage::QrImage(int size) {
  set_size_request(size, size);
}

void QrImage::setText(const std::string& text) {
  width_ = 0;
  dark_.clear();
  if (!text.empty()) {
    // Version 0 lets the encoder pick the smallest symbol that fits. On failure it returns null
    // and the state cleared above stays.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_L), &QRcode_free);
    if (code) {
      width_ = code->width;
      // The lowest bit of a libqrencode byte is the module's colour, 1 for dark; the mask drops
      // the other flags.
      dark_.resize(static_cast<std::size_t>(width_) * width_);
      for (std::size_t i = 0; i < dark_.size(); ++i)
        dark_[i] = (code->data[i] & 1) != 0;
    }
  }
  queue_draw();
}

Cairo::RefPtr<Cairo::ImageSurface> QrImage::render(int size) const {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, size, size);
  paint(Cairo::Context::create(surface), size);
  surface->flush();
  return surface;
}

bool QrImage::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const int size = std::min(get_allocated_width(), get_allocated_height());
  cr->translate((get_allocated_width() - size) / 2.0, (get_allocated_height() - size) / 2.0);
  paint(cr, size);
  return true;
}

void QrImage::paint(const Cairo::RefPtr<Cairo::Context>& cr, double size) const {
  cr->set_source_rgb(1, 1, 1);
  cr->rectangle(0, 0, size, size);
  cr->fill();
  if (width_ == 0)
    return;
  // Whole pixels per module where the size allows it, so edges fall on pixel borders.
  const int modules = width_ + 2 * kQuietZone;
  double module = size / modules;
  // A module below one pixel stays fractional, as flooring it would give 0 and draw nothing.
  if (module >= 1)
    module = std::floor(module);
  // With 29 modules at size 300, 300 / 37 is floored to 8 and the offset is (300 - 232) / 2 = 34.
  const double offset = (size - module * width_) / 2;
  cr->set_source_rgb(0, 0, 0);
  for (int y = 0; y < width_; ++y)
    for (int x = 0; x < width_; ++x)
      if (dark_[static_cast<std::size_t>(y) * width_ + x])
        cr->rectangle(offset + x * module, offset + y * module, module, module);
  cr->fill();
}

}  // namespace zorv
