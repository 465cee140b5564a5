#pragma once

#include <gtkmm/label.h>

#include <string>

namespace zorv {

// Plain text of a document in a list, at most `maxLines` lines with an ellipsis. Blurred text is
// drawn light and grey over a tinted pattern, so that it cannot be read at a glance.
class BlurredText : public Gtk::Label {
 public:
  BlurredText(const std::string& text, bool blur, int maxLines = 3);

  bool blurred() const { return blur_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  bool blur_;
};

}  // namespace zorv
