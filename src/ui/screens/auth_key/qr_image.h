#pragma once

#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <gtkmm/drawingarea.h>

#include <string>
#include <vector>

namespace zorv {

// A QR code drawn from its modules as filled rectangles, so it stays sharp at any size. Text
// too long for a QR code draws nothing.
class QrImage : public Gtk::DrawingArea {
 public:
  explicit QrImage(int size = 300);

  void setText(const std::string& text);
  bool hasCode() const { return width_ > 0; }
  // The code on white, `size` pixels square.
  Cairo::RefPtr<Cairo::ImageSurface> render(int size) const;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  void paint(const Cairo::RefPtr<Cairo::Context>& cr, double size) const;

  int width_ = 0;           // modules per side
  std::vector<bool> dark_;  // row by row
};

}  // namespace zorv
