/*
 * Shows the settings of the document open in the editor and sends each change back to that editor.
 * forDrop and forFlow wrap their cubit in a Binding, so the rest of the sheet works the same for
 * both and asks doc() for a fresh copy whenever it needs one. A change goes to the cubit, whose
 * listener calls showDoc, and that sets both switches and rebuilds the grid of counts and times.
 * The switches are thus driven by the editor's state and not by the click alone.
 */
#include "ui/sheets/doc_settings_modal.h"

#include <optional>
#include <utility>

#include "app/translations.h"
#include "documents/date_helpers.h"
#include "documents/text_helpers.h"
#include "notes/drop_edit_cubit.h"
#include "notes/flow_edit_cubit.h"
#include "runtime/errors.h"
#include "runtime/logger.h"
#include "runtime/service_registry.h"
#include "structured/drop_text.h"
#include "structured/flow_text.h"
#include "ui/navigate/bottom_sheet.h"
#include "ui/navigate/navigate.h"
#include "ui/sheets/set_area_modal.h"
#include "ui/sheets/set_tags_modal.h"
#include "ui/sheets/sheet_row.h"
#include "ui/widgets/date_dialog.h"
#include "ui/widgets/list_tile_tooltip.h"
#include "ui/widgets/toggle_value_tile.h"

namespace zorv {
namespace {

// Creation and change time in the pattern of the current language; "-" when either the time or
// the pattern does not read.
std::pair<std::string, std::string> formattedTimes(const Doc& doc) {
  std::pair<std::optional<std::string>, std::optional<std::string>> times;
  try {
    // If this throws, times keeps its two empty values and both show as "-". If only one of the
    // two is missing, the other is still shown. Errors other than FormatError pass on to the
    // caller.
    times = formatCreatedUpdated(doc, tr("app.format.dateTime"));
  } catch (const FormatError& error) {
    logWarning(std::string("document times not shown: ") + error.what());
  }
  return {times.first.value_or("-"), times.second.value_or("-")};
}

}  // namespace

DocSettingsModal* DocSettingsModal::forDrop() {
  // The functions below hold this reference, so the cubit has to outlive the sheet and any picker
  // that was given one of them.
  DropEditCubit& editor = services().get<DropEditCubit>();
  return Gtk::make_managed<DocSettingsModal>(
      Key{}, DocType::drop,
      Binding{
          .doc = [&editor]() -> Doc { return editor.latest(); },
          .text = [&editor] { return dropToText(editor.latest()); },
          .listen =
              [&editor](std::function<void()> changed) {
                // The drop handed to the listener is ignored, because showDoc asks for latest(),
                // which also covers a save that still waits.
                return editor.listen([changed = std::move(changed)](const DropDoc&) { changed(); });
              },
          .toggleOption = [&editor](std::string_view key) { editor.toggleOption(key); },
          .setTags = [&editor](const TextSet& tags) { editor.setTags(tags); },
          .setArea = [&editor](const std::string& area) { editor.setArea(area); },
          .setOccurred = [&editor](const std::string& date) { editor.setOccurred(date); },
          .moveToTrash = [&editor] { editor.moveToTrash(); },
      });
}

DocSettingsModal* DocSettingsModal::forFlow() {
  FlowEditCubit& editor = services().get<FlowEditCubit>();
  // Mirrors forDrop. A function added to Binding has to be filled in both factories, since calling
  // an empty std::function throws.
  return Gtk::make_managed<DocSettingsModal>(
      Key{}, DocType::flow,
      Binding{
          .doc = [&editor]() -> Doc { return editor.latest(); },
          .text = [&editor] { return flowToText(editor.latest()); },
          .listen =
              [&editor](std::function<void()> changed) {
                return editor.listen([changed = std::move(changed)](const FlowDoc&) { changed(); });
              },
          .toggleOption = [&editor](std::string_view key) { editor.toggleOption(key); },
          .setTags = [&editor](const TextSet& tags) { editor.setTags(tags); },
          .setArea = [&editor](const std::string& area) { editor.setArea(area); },
          .setOccurred = [&editor](const std::string& date) { editor.setOccurred(date); },
          .moveToTrash = [&editor] { editor.moveToTrash(); },
      });
}

DocSettingsModal::DocSettingsModal(Key, DocType type, Binding binding)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), type_(type), binding_(std::move(binding)) {
  // One copy serves all the rows built here, so they show the same state of the document.
  const Doc doc = binding_.doc();
  properties_.set_column_homogeneous(true);
  pack_start(properties_, Gtk::PACK_SHRINK);
  readonly_ =
      optionTile("view-reveal-symbolic", "doc.settings.readonly", "readonly", doc.options.readonly);
  pack_start(*readonly_, Gtk::PACK_SHRINK);
  blur_ = optionTile("view-conceal-symbolic", "doc.settings.blur", "blur", doc.options.blur);
  pack_start(*blur_, Gtk::PACK_SHRINK);
  pack_start(
      *sheetRow("user-bookmarks-symbolic", tr("doc.settings.editTags"), [this] { openTags(); }),
      Gtk::PACK_SHRINK);
  pack_start(
      *sheetRow("video-display-symbolic", tr("doc.settings.changeArea"), [this] { openArea(); }),
      Gtk::PACK_SHRINK);
  // A date that is present but empty is treated like none: the row shows "-".
  const bool hasDate = doc.occurredOn.has_value() && !doc.occurredOn->empty();
  pack_start(*sheetRow(hasDate ? "x-office-calendar-symbolic" : "task-past-due-symbolic",
                       tr("doc.settings.occurredOn", {{"date", hasDate ? *doc.occurredOn : "-"}}),
                       [this] { openDate(); }),
             Gtk::PACK_SHRINK);
  pack_start(*sheetRow("user-trash-symbolic", tr("doc.settings.moveToTrash"),
                       [moveToTrash = binding_.moveToTrash] {
                         // The order matters: the document goes to the trash, the sheet closes,
                         // and only then does back() navigate away from the document. The handler
                         // owns a copy of moveToTrash and does not reach into the sheet.
                         moveToTrash();
                         closeBottomSheet();
                         Navigate().back();
                       }),
             Gtk::PACK_SHRINK);
  showProperties(doc);
  // Subscribes only now that readonly_ and blur_ are set, because showDoc uses both without a null
  // check. state_ is the last member and is therefore destroyed first, before the members that
  // showDoc needs.
  state_ = binding_.listen([this] { showDoc(); });
  set_margin_top(8);
  set_margin_bottom(8);
}

void DocSettingsModal::showDoc() {
  const Doc doc = binding_.doc();
  // The switches take over the editor's values, so they also follow changes that did not start in
  // this sheet.
  readonly_->setValue(doc.options.readonly);
  blur_->setValue(doc.options.blur);
  showProperties(doc);
}

void DocSettingsModal::showProperties(const Doc& doc) {
  // The old tiles have to go first, or each rebuild would lay new ones over them in the same
  // cells. get_children returns a separate list, so a child can be destroyed while the loop runs.
  for (Gtk::Widget* child : properties_.get_children())
    gtk_widget_destroy(child->gobj());
  const WordsAndCharacters counts = countWordsAndCharacters(binding_.text());
  const auto [created, updated] = formattedTimes(doc);
  // attach takes the column and then the row: words and characters fill the top row, created and
  // updated the one below.
  properties_.attach(*Gtk::make_managed<ListTileTooltip>("font-x-generic-symbolic",
                                                         counts.wordsText, "doc.property.words"),
                     0, 0);
  properties_.attach(
      *Gtk::make_managed<ListTileTooltip>("accessories-character-map-symbolic",
                                          counts.charactersText, "doc.property.characters"),
      1, 0);
  properties_.attach(
      *Gtk::make_managed<ListTileTooltip>("document-new-symbolic", created, "doc.property.created"),
      0, 1);
  properties_.attach(*Gtk::make_managed<ListTileTooltip>("document-edit-symbolic", updated,
                                                         "doc.property.updated"),
                     1, 1);
  // New widgets start hidden, so without this the grid would look empty after a rebuild.
  properties_.show_all();
}

ToggleValueTile* DocSettingsModal::optionTile(const std::string& icon, const std::string& titleKey,
                                              const std::string& name, bool value) {
  // The switch's own value is ignored: the editor flips the option by name, and showDoc then sets
  // the switch to the result.
  return Gtk::make_managed<ToggleValueTile>(ToggleValueTile::Params{
      .icon = icon,
      .title = titleKey,
      .value = value,
      .onChanged = [toggle = binding_.toggleOption, name](bool) { toggle(name); },
  });
}

void DocSettingsModal::openTags() {
  // The editor's setter is the handler itself, so every report of the tag sheet is passed on and
  // none of them closes it from here. DocActionModal, in contrast, takes one report and closes.
  openBottomSheet(Gtk::make_managed<SetTagsModal>(SetTagsModal::Params{
      .type = type_,
      .selected = binding_.doc().tags,
      .onChange = binding_.setTags,
      .allowAdd = true,
  }));
}

void DocSettingsModal::openArea() {
  // The current area is read at this moment, not when the sheet was built. The handler copies
  // setArea, so it does not need this sheet once the area sheet is open.
  openBottomSheet(Gtk::make_managed<SetAreaModal>(SetAreaModal::Params{
      .type = type_,
      .currentArea = binding_.doc().area,
      .onSelect =
          [setArea = binding_.setArea](const std::string& area) {
            setArea(area);
            closeBottomSheet();
          },
  }));
}

void DocSettingsModal::openDate() {
  const Doc doc = binding_.doc();
  // Lets the handler find out whether this sheet still exists when the dialog answers.
  std::weak_ptr<bool> alive = life_;
  showStyledDatePicker(
      doc.createdAt, doc.occurredOn.value_or(""),
      [setOccurred = binding_.setOccurred, alive](std::optional<std::string> date) {
        // No value leaves the date alone. "" is passed on unchanged, because setOccurred takes it
        // as the removal of the date.
        if (date)
          setOccurred(*date);
        // The date is set even if this sheet is gone by now, but then nothing is closed, as the
        // sheet on display would be a different one.
        if (alive.lock())
          closeBottomSheet();
      });
}

}  // namespace zorv
