/*
 * Offers tags as switches, in two groups worked out from the filter area's tags, the known tags,
 * the selection and the typed text. The first two are copied once at construction;
 * params_.selected is the live selection. Typing a filter or adding a tag rebuilds the rows, while
 * a switch only changes the selection. Both kinds of change to the selection end in report.
 */
#include "ui/sheets/set_tags_modal.h"

#include <gtkmm/label.h>
#include <gtkmm/separator.h>

#include "app/translations.h"
#include "documents/area_tags.h"
#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "notes/choice_rules.h"
#include "notes/doc_filter_cubit.h"
#include "runtime/service_registry.h"
#include "storage/store_counts_cubit.h"
#include "storage/tags_cubit.h"
#include "ui/widgets/text_line_edit.h"
#include "ui/widgets/toggle_value_tile.h"

namespace zorv {

namespace {

// With no type, neither comparison holds and the set is empty, so no tag counts as one of the
// area's.
TextSet tagsOfArea(std::optional<DocType> type, const std::string& area) {
  if (type == DocType::drop)
    return services().get<StoreCountsCubit<DropDoc>>().getTagsByArea(area);
  if (type == DocType::flow)
    return services().get<StoreCountsCubit<FlowDoc>>().getTagsByArea(area);
  return {};
}

}  // namespace

SetTagsModal::SetTagsModal(Params params)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 2), params_(std::move(params)) {
  ServiceRegistry& registry = services();
  // The area is the one set in the document filter; the sheet is not told the area of the
  // documents being tagged.
  areaTags_ = tagsOfArea(params_.type, registry.get<DocFilterCubit>().state().area);
  known_ = registry.get<TagsCubit>().state();
  // Without the line nothing changes filterText_, and showTags runs only once, from the
  // constructor.
  if (params_.allowAdd) {
    auto* line = Gtk::make_managed<TextLineEdit>(TextLineEdit::Params{
        .pattern = R"([\p{L}\p{N}_])",
        .minLength = 2,
        .maxLength = 30,
        .labelKey = "app.tags.new",
        .buttonKey = "app.tags.add",
        .onFilter =
            [this](const std::string& text) {
              filterText_ = text;
              showTags();
            },
        .onAdd = [this](const std::string& tag) { addTyped(tag); },
    });
    line->set_margin_start(12);
    line->set_margin_end(12);
    line->set_margin_bottom(8);
    pack_start(*line, Gtk::PACK_SHRINK);
  }
  pack_start(groups_, Gtk::PACK_SHRINK);
  showTags();
  set_margin_top(8);
  set_margin_bottom(8);
}

// Replaces all rows. It must not be called from a tile's own handler, since it destroys the tiles.
void SetTagsModal::showTags() {
  for (Gtk::Widget* child : groups_.get_children())
    gtk_widget_destroy(child->gobj());
  const TagGroups groups = groupTags(areaTags_, known_, params_.selected, filterText_);
  // The notice is left out when tags can be added: an empty list is then normal, for instance
  // while a new name is being typed.
  if (groups.areaTags.empty() && groups.otherTags.empty() && !params_.allowAdd) {
    auto* none = Gtk::make_managed<Gtk::Label>(tr("app.tags.no"));
    none->set_halign(Gtk::ALIGN_CENTER);
    none->set_justify(Gtk::JUSTIFY_CENTER);
    none->set_line_wrap(true);
    none->set_margin_top(16);
    none->set_margin_bottom(16);
    groups_.pack_start(*none, Gtk::PACK_SHRINK);
  }
  const auto addRows = [this](const std::vector<std::string>& tags) {
    for (const std::string& tag : tags) {
      groups_.pack_start(*Gtk::make_managed<ToggleValueTile>(ToggleValueTile::Params{
                             .title = tag,
                             .isKey = false,
                             .value = params_.selected.contains(tag),
                             .onChanged = [this, tag](bool on) { toggle(tag, on); },
                         }),
                         Gtk::PACK_SHRINK);
    }
  };
  addRows(groups.areaTags);
  // The separator needs tags on both sides: three area tags and no others give three rows and no
  // line.
  if (!groups.areaTags.empty() && !groups.otherTags.empty())
    groups_.pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  addRows(groups.otherTags);
  groups_.show_all();
}

// Text from which tagFromString makes an empty tag is dropped without a report. Otherwise the rows
// are rebuilt, so that the list reflects the new selection; that is possible here because the call
// comes from the line, which lies outside groups_.
void SetTagsModal::addTyped(const std::string& tag) {
  if (tagFromString(tag).empty())
    return;
  params_.selected = addTag(params_.selected, tag);
  showTags();
  report();
}

// Does not rebuild: the switch already shows its new state, and its tile must survive its own
// handler. A tag switched off therefore keeps its row for now and can be switched on again.
void SetTagsModal::toggle(const std::string& tag, bool on) {
  params_.selected = on ? addTag(params_.selected, tag) : removeTag(params_.selected, tag);
  report();
}

// Hands over the whole selection, not the difference, and does nothing when no onChange was given.
void SetTagsModal::report() {
  if (params_.onChange)
    params_.onChange(params_.selected);
}

}  // namespace zorv
