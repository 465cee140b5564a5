/*
 * Draws the tag button for DocFilterSlot. Changes made in the sheet go to DocFilterCubit through
 * onChange, which does not close the sheet, and the slot then redraws the badge and the tooltip
 * from the new filter.
 */
#include "ui/doc_list/select_doc_filter_tag_button.h"

#include <string>

#include "app/translations.h"
#include "notes/doc_filter_cubit.h"
#include "runtime/service_registry.h"
#include "ui/navigate/bottom_sheet.h"
#include "ui/sheets/set_tags_modal.h"
#include "ui/widgets/app_bar_button.h"

namespace zorv {
namespace {

void openTagsSheet(DocType type) {
  openBottomSheet(Gtk::make_managed<SetTagsModal>(SetTagsModal::Params{
      .type = type,
      .selected = services().get<DocFilterCubit>().state().tags,
      .onChange = [](const TextSet& tags) { services().get<DocFilterCubit>().setTags(tags); },
  }));
}

Gtk::Widget* tagButton(DocType type, const DocFilter& filter) {
  const TextSet& tags = filter.tags;
  auto* button = Gtk::make_managed<AppBarButton>(AppBarButton::Options{
      .icon = "user-bookmarks-symbolic",
      .onPressed = [type] { openTagsSheet(type); },
      .badgeText = tags.empty() ? std::string() : std::to_string(tags.size()),
      .tooltip = tr("doc.list.tags"),
  });
  // Without tags the translated tooltip set above stays.
  if (!tags.empty()) {
    std::string lines;
    // The tags home and work give #home and #work on two lines.
    for (const std::string& tag : tags)
      lines += (lines.empty() ? "#" : "\n#") + tag;
    button->set_tooltip_text(lines);
  }
  return button;
}

}  // namespace

// Only the tags are compared, so other filter changes keep the button.
SelectDocFilterTagButton::SelectDocFilterTagButton(DocType type)
    : DocFilterSlot([type](const DocFilter& filter) { return tagButton(type, filter); },
                    [](const DocFilter& a, const DocFilter& b) { return a.tags == b.tags; },
                    [] { services().get<DocFilterCubit>().setTags({}); }) {}

}  // namespace zorv
