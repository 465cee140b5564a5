/*
 * Stacks two icons of one size: the upper is chosen once from the document's type, the lower from
 * the flags given and the app's read-only setting. The constructor shows the current setting and
 * then, unless the document is trashed, lets a settings listener call showState again.
 */
#include "ui/widgets/doc_leading_icons.h"

#include <cmath>

#include "app/app_settings.h"
#include "ui/frame/ui_context.h"

namespace zorv {

namespace {

const char* kindIcon(DocType type, std::optional<DropType> dropType) {
  switch (type) {
    case DocType::flow:
      return "view-continuous-symbolic";
    case DocType::audio:
      return "audio-x-generic-symbolic";
    case DocType::drop:
      break;
  }
  // Only drops get here; one without a drop type counts as text.
  return dropType == DropType::list ? "view-list-bullet-symbolic" : "text-x-generic-symbolic";
}

}  // namespace

DocLeadingIcons::DocLeadingIcons(DocType type, std::optional<DropType> dropType, bool docReadonly,
                                 bool trashed)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4), docReadonly_(docReadonly), trashed_(trashed) {
  const int size = static_cast<int>(std::lround(useCommonTextSizes().iconSize));
  for (Gtk::Image* image : {&kind_, &state_}) {
    image->set_pixel_size(size);
    pack_start(*image, Gtk::PACK_SHRINK);
  }
  kind_.set_from_icon_name(kindIcon(type, dropType), Gtk::ICON_SIZE_BUTTON);
  set_valign(Gtk::ALIGN_START);
  AppSettingsCubit& settings = appSettingsCubit();
  showState(settings.state().readonly);
  // A document in the trash shows the same state whatever the app's mode.
  if (!trashed_)
    settings_ = settings.listen([this](const AppSettings& next) { showState(next.readonly); });
}

// The first match wins: trash, then the app's mode, then the document's own flag. With both
// read-only flags set, the app's icon shows.
void DocLeadingIcons::showState(bool appReadonly) {
  const char* icon = "document-edit-symbolic";
  if (trashed_)
    icon = "document-revert-symbolic";
  else if (appReadonly)
    icon = "changes-prevent-symbolic";
  else if (docReadonly_)
    icon = "view-reveal-symbolic";
  state_.set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
}

}  // namespace zorv
