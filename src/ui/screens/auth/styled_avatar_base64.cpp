/*
 * Turns an optional Base64 text into a round picture at the icon size, with a themed icon as the
 * fallback. The constructor sends the text through a syntax check, a decoder that scales while
 * loading, and a Cairo clip. A text that fails the check or the decoding leaves the picture null,
 * and that null selects the fallback.
 */
#include "ui/screens/auth/styled_avatar_base64.h"

#include <cairomm/context.h>
#include <gdkmm/general.h>
#include <gdkmm/pixbufloader.h>
#include <glib.h>

#include <cmath>
#include <vector>

#include "ui/frame/ui_context.h"

namespace zorv {
namespace {

// Stored pictures are capped far below this; a longer text is not a picture of ours.
constexpr std::size_t kMaxBase64Length = 1024 * 1024;

bool isBase64(const std::string& text) {
  if (text.empty() || text.size() % 4 != 0 || text.size() > kMaxBase64Length)
    return false;
  // Without '=' this is npos, which no index reaches, so each character must then belong to the
  // alphabet.
  const std::size_t padding = text.find('=');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i >= padding) {
      // At most two '=' and only at the end: "QQ==" has 4 - 2 = 2 and passes, "Q===" has 4 - 1 = 3
      // and fails.
      if (c != '=' || text.size() - padding > 2)
        return false;
    } else if (!g_ascii_isalnum(c) && c != '+' && c != '/') {
      return false;
    }
  }
  return true;
}

// The picture scaled to `size` square as it is decoded (a huge declared size never reaches
// memory), or null when the bytes are not an image.
Glib::RefPtr<Gdk::Pixbuf> decode(const std::string& base64, int size) {
  gsize length = 0;
  guchar* raw = g_base64_decode(base64.c_str(), &length);
  // Copied so that the GLib buffer can be freed before the early return and before the loader can
  // throw.
  const std::vector<guint8> bytes(raw, raw + length);
  g_free(raw);
  if (bytes.empty())
    return {};
  try {
    auto loader = Gdk::PixbufLoader::create();
    // The loader accepts a new size only while this signal runs, so the handler must be connected
    // before the first write.
    loader->signal_size_prepared().connect(
        [&loader, size](int, int) { loader->set_size(size, size); });
    loader->write(bytes.data(), bytes.size());
    loader->close();
    return loader->get_pixbuf();
  } catch (const Glib::Error&) {
    return {};
  }
}

Glib::RefPtr<Gdk::Pixbuf> circle(const Glib::RefPtr<Gdk::Pixbuf>& picture, int size) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, size, size);
  auto cr = Cairo::Context::create(surface);
  cr->arc(size / 2.0, size / 2.0, size / 2.0, 0, 2 * M_PI);
  cr->clip();
  Gdk::Cairo::set_source_pixbuf(cr, picture, (size - picture->get_width()) / 2.0,
                                (size - picture->get_height()) / 2.0);
  cr->paint();
  return Gdk::Pixbuf::create(surface, 0, 0, size, size);
}

}  // namespace

StyledAvatarBase64::StyledAvatarBase64(const std::optional<std::string>& avatar) {
  const int size = static_cast<int>(std::lround(useCommonTextSizes().iconSize));
  Glib::RefPtr<Gdk::Pixbuf> picture;
  if (avatar && isBase64(*avatar))
    picture = decode(*avatar, size);
  hasPicture_ = static_cast<bool>(picture);
  if (hasPicture_) {
    set(circle(picture, size));
  } else {
    set_from_icon_name("avatar-default-symbolic", Gtk::ICON_SIZE_BUTTON);
    // The pixel size overrides ICON_SIZE_BUTTON, so the fallback is as large as a picture would
    // be.
    set_pixel_size(size);
  }
}

}  // namespace zorv
