/*
 * Keeps the preview, the remove button and the stored text of a cover in step. The text that goes
 * in and out is JSON holding a data URI, while showImage works on the plain URI. Picking and
 * removing an image report the new text through onChanged; showing the stored image at the start
 * does not.
 */
#include "ui/screens/flow/cover_image_input.h"

#include <gdkmm/pixbufloader.h>
#include <glibmm/error.h>

#include <utility>
#include <variant>

#include "app/translations.h"
#include "documents/config_map_utils.h"
#include "documents/json.h"
#include "import_export/cover_image_file.h"
#include "import_export/epub_image.h"
#include "runtime/logger.h"
#include "ui/navigate/app_messenger.h"

namespace zorv {

namespace {

constexpr int kPreviewHeight = 96;

// Gives an empty pointer both for text that holds no image and for an image that cannot be drawn.
Glib::RefPtr<Gdk::Pixbuf> previewOf(const std::string& dataUri) {
  const auto image = epubImageFromDataUri(dataUri);
  if (!image)
    return {};
  try {
    auto loader = Gdk::PixbufLoader::create();
    // The size has to be set in this signal, before the pixels are loaded. An image of 1200 x 1600
    // becomes 1200 * 96 / 1600 = 72 wide and 96 high; one no higher than 96 keeps its size. The
    // maximum keeps a very narrow image at least 1 pixel wide. The loader is captured by
    // reference, as a copy would make it hold itself.
    loader->signal_size_prepared().connect([&loader](int width, int height) {
      if (height > kPreviewHeight)
        loader->set_size(std::max(1, width * kPreviewHeight / height), kPreviewHeight);
    });
    loader->write(reinterpret_cast<const guint8*>(image->bytes.data()), image->bytes.size());
    // The image is complete only after close, which also throws when the data ends too early.
    loader->close();
    return loader->get_pixbuf();
  } catch (const Glib::Error& error) {
    // An image the loaders cannot draw still goes into the book; only its preview is missing.
    logWarning("cover preview not drawn: " + std::string(error.what()));
    return {};
  }
}

const char* errorKey(CoverImageError error) {
  switch (error) {
    case CoverImageError::tooLarge:
      return "flow.cover.tooLarge";
    case CoverImageError::notAnImage:
      return "flow.cover.notAnImage";
    // Leaves the switch for the last return, so the function returns a key on each path.
    case CoverImageError::unreadable:
      break;
  }
  return "flow.cover.unreadable";
}

}  // namespace

CoverImageInput::CoverImageInput(Params params)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8), params_(std::move(params)) {
  preview_.set_size_request(-1, kPreviewHeight);
  preview_.get_accessible()->set_name(params_.label);
  choose_.set_label(tr("flow.cover.choose"));
  choose_.get_accessible()->set_name(tr("flow.cover.choose"));
  choose_.signal_clicked().connect(sigc::mem_fun(*this, &CoverImageInput::choose));
  remove_.set_image_from_icon_name("image-missing-symbolic", Gtk::ICON_SIZE_BUTTON);
  remove_.set_tooltip_text(tr("flow.cover.remove"));
  remove_.get_accessible()->set_name(tr("flow.cover.remove"));
  remove_.signal_clicked().connect([this] {
    showImage("");
    // Removal is reported as the JSON text of an empty string, a pair of quotation marks, not as
    // empty text.
    params_.onChanged(Json("").dump());
  });
  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  buttons->set_valign(Gtk::ALIGN_CENTER);
  buttons->pack_start(choose_, Gtk::PACK_SHRINK);
  buttons->pack_start(remove_, Gtk::PACK_SHRINK);
  pack_start(preview_, Gtk::PACK_SHRINK);
  pack_start(*buttons, Gtk::PACK_SHRINK);
  show_all();
  // Must follow show_all, which would show the preview and the remove button again when there is
  // no image.
  showImage(ConfigMapUtils::parseString(params_.stored).value_or(""));
}

bool CoverImageInput::showsImage() const {
  return preview_.get_visible() && preview_.get_pixbuf();
}

void CoverImageInput::showImage(const std::string& dataUri) {
  dataUri_ = dataUri;
  const auto pixbuf = previewOf(dataUri_);
  if (pixbuf)
    preview_.set(pixbuf);
  else
    preview_.clear();
  preview_.set_visible(static_cast<bool>(pixbuf));
  // Goes by the text, not the preview, so an image that cannot be drawn can still be removed.
  remove_.set_visible(!dataUri_.empty());
}

void CoverImageInput::choose() {
  params_.picker(
      FilePickRequest{.title = tr("flow.cover.choose"),
                      .patterns = {"*.gif", "*.jpg", "*.jpeg", "*.png", "*.svg", "*.webp", "*.GIF",
                                   "*.JPG", "*.JPEG", "*.PNG", "*.SVG", "*.WEBP"}},
      [this, life = std::weak_ptr<bool>(life_)](std::optional<std::string> path) {
        // Without a path nothing changes. The weak pointer covers an input destroyed while the
        // picker was open.
        if (!path || life.expired())
          return;
        auto read = coverImageDataUri(*path);
        if (const auto* error = std::get_if<CoverImageError>(&read)) {
          AppMessenger::pushKey(errorKey(*error));
          return;
        }
        const std::string uri = std::get<std::string>(std::move(read));
        showImage(uri);
        params_.onChanged(Json(uri).dump());
      });
}

}  // namespace zorv
