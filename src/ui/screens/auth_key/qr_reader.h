#pragma once

#include <gdkmm/pixbuf.h>

#include <optional>
#include <string>

namespace zorv {

// The text of the first QR code in the picture; none when there is none.
std::optional<std::string> readQrText(const Glib::RefPtr<Gdk::Pixbuf>& image);

// The same for an image file; none also when the file is not a picture gdk-pixbuf reads.
std::optional<std::string> readQrFile(const std::string& path);

}  // namespace zorv
