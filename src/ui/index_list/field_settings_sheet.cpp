/*
 * Builds a column of switches from a private copy of the settings. A toggle changes that copy and
 * passes the whole of it to the callback, so the receiver can replace its settings outright
 * instead of merging.
 */
#include "ui/index_list/field_settings_sheet.h"

#include <gtkmm/label.h>

#include <string>
#include <utility>

#include "app/translations.h"
#include "ui/index_list/index_form.h"
#include "ui/widgets/toggle_value_tile.h"

namespace zorv {

FieldSettingsSheet::FieldSettingsSheet(IndexSettings settings,
                                       std::function<void(const IndexSettings&)> onChanged)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4),
      settings_(std::move(settings)),
      onChanged_(std::move(onChanged)) {
  set_border_width(8);
  auto* title = Gtk::make_managed<Gtk::Label>(tr("doc.fieldSettings"));
  title->set_xalign(0);
  title->get_style_context()->add_class("dialog-title");
  pack_start(*title, Gtk::PACK_SHRINK);
  for (std::string_view field : kIndexFields) {
    if (field == "delete")
      continue;
    const bool isTitle = field == "title";
    const auto found = settings_.find(field);
    // A field absent from the settings counts as off: with only "count" stored as true, the count
    // and title switches start on and the others off.
    const bool on = isTitle || (found != settings_.end() && found->second);
    auto* tile = Gtk::make_managed<ToggleValueTile>(
        ToggleValueTile::Params{.title = indexFieldName(field),
                                .isKey = false,
                                .value = on,
                                .onChanged = [this, key = std::string(field)](bool value) {
                                  // The key is an owned string because the handler runs long after
                                  // the loop variable is gone.
                                  settings_[key] = value;
                                  if (onChanged_)
                                    onChanged_(settings_);
                                }});
    tile->set_sensitive(!isTitle);
    pack_start(*tile, Gtk::PACK_SHRINK);
  }
  show_all_children();
}

}  // namespace zorv
