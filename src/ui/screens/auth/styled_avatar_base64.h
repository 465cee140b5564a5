#pragma once

#include <gtkmm/image.h>

#include <optional>
#include <string>

namespace zorv {

// An account picture (Base64 of the image file) drawn as a circle at the icon size; a person
// icon when there is no picture or its bytes are not a readable image.
class StyledAvatarBase64 : public Gtk::Image {
 public:
  explicit StyledAvatarBase64(const std::optional<std::string>& avatar);

  // Whether the picture could be drawn (else the person icon is shown).
  bool hasPicture() const { return hasPicture_; }

 private:
  bool hasPicture_ = false;
};

}  // namespace zorv
