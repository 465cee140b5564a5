#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>

#include <functional>
#include <memory>
#include <string>

#include "ui/screens/data/file_picker.h"

namespace zorv {

// The cover of a book: a small preview of the stored image, "Choose image…", which reads a GIF,
// JPEG, PNG, SVG or WebP file of at most 10 MB into the data URI the book writer reads, and a
// button that removes the image. A file that does not fit gets a message and changes nothing.
class CoverImageInput : public Gtk::Box {
 public:
  struct Params {
    // The stored text: the JSON text of the data URI.
    std::string stored{};
    std::string label{};
    std::function<void(const std::string& stored)> onChanged{};
    FilePicker picker{};
  };

  explicit CoverImageInput(Params params);

  // Whether a preview of the image is shown.
  bool showsImage() const;

 private:
  void choose();
  void showImage(const std::string& dataUri);

  Params params_;
  std::string dataUri_;
  Gtk::Image preview_;
  Gtk::Button choose_;
  Gtk::Button remove_;
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
};

}  // namespace zorv
