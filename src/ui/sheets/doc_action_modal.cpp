/*
 * Builds the action sheet for one stored drop or flow and turns each action into a write by
 * document id. forDrop and forFlow bind their change function to the id through docChanges, and
 * the constructor lays out rows whose handlers call those bound writes. Option and trash rows
 * write and then close the sheet, while area, tags and date each open a further picker. The label
 * is written after a pause in typing, or at the latest by the destructor. What the sheet shows
 * comes from doc_, a copy taken when it was built, which the writes do not refresh.
 */
#include "ui/sheets/doc_action_modal.h"

#include <gtkmm/image.h>

#include <utility>

#include "app/translations.h"
#include "documents/timestamp.h"
#include "notes/doc_edit_cubit.h"
#include "notes/doc_filter_cubit.h"
#include "runtime/service_registry.h"
#include "ui/frame/ui_context.h"
#include "ui/navigate/bottom_sheet.h"
#include "ui/sheets/drop_changer.h"
#include "ui/sheets/flow_changer.h"
#include "ui/sheets/set_area_modal.h"
#include "ui/sheets/set_tags_modal.h"
#include "ui/sheets/sheet_row.h"
#include "ui/widgets/date_dialog.h"
#include "ui/widgets/styled_text_edit.h"
#include "ui/widgets/toggle_value_tile.h"

namespace zorv {
namespace {

constexpr int kLabelMaxLength = 28;

// The changes of a stored drop or flow, each started through `change` (changeDrop, changeFlow).
template <typename T>
DocActionModal::Changes docChanges(const std::string& id,
                                   void (*change)(std::string,
                                                  std::function<Task<void>(ChangeWith<T>&)>)) {
  // Each function owns its copies of id and change and refers to no sheet, so a picker can keep
  // one and call it after the sheet is gone. T selects the document type, and the same bodies
  // serve drops and flows.
  return {
      .option =
          [id, change](const std::string& name, bool value) {
            // The inner function captures name and value by copy, so it does not depend on the
            // handler's arguments once the handler has returned.
            change(id, [name, value](ChangeWith<T>& drop) { return drop.withOption(name, value); });
          },
      .area =
          [id, change](const std::string& area) {
            change(id, [area = lowerCasedArea(area)](ChangeWith<T>& drop) {
              return drop.withArea(area);
            });
          },
      .tags =
          [id, change](const TextSet& tags) {
            change(id, [tags](ChangeWith<T>& drop) { return drop.withTags(tags); });
          },
      .label =
          [id, change](const std::string& label) {
            change(id, [label](ChangeWith<T>& drop) { return drop.withLabel(label); });
          },
      .occurredOn =
          [id, change](std::optional<std::string> date) {
            // An empty optional stands for no date; openDate turns the picker's "" into it.
            change(id, [date = std::move(date)](ChangeWith<T>& drop) {
              return drop.withOccurredOn(date);
            });
          },
      .moveToTrash =
          [id, change] {
            // The deletion time is read when the change runs, not when the sheet is built.
            change(id, [](ChangeWith<T>& drop) { return drop.withDeletedAt(now()); });
          },
  };
}

}  // namespace

DocActionModal* DocActionModal::forDrop(const DropDoc& drop, std::function<void()> onOpen,
                                        std::vector<Gtk::Widget*> topExtras,
                                        std::vector<Gtk::Widget*> bottomExtras) {
  // The constructor has to be public for make_managed, but Key is a private type, which keeps
  // other code from naming it and calling the constructor directly. The drop is passed as a Doc,
  // so the sheet sees only what documents have in common; what is specific to drops stays in
  // docChanges.
  return Gtk::make_managed<DocActionModal>(
      Key{}, DocType::drop, drop, docChanges<DropDoc>(drop.id, changeDrop), std::move(onOpen),
      std::move(topExtras), std::move(bottomExtras));
}

DocActionModal* DocActionModal::forFlow(const FlowDoc& flow, std::function<void()> onOpen) {
  return Gtk::make_managed<DocActionModal>(
      Key{}, DocType::flow, flow, docChanges<FlowDoc>(flow.id, changeFlow), std::move(onOpen),
      std::vector<Gtk::Widget*>{}, std::vector<Gtk::Widget*>{});
}

DocActionModal::DocActionModal(Key, DocType type, const Doc& doc, Changes changes,
                               std::function<void()> onOpen, std::vector<Gtk::Widget*> topExtras,
                               std::vector<Gtk::Widget*> bottomExtras)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      type_(type),
      doc_(doc),
      changes_(std::move(changes)),
      readonly_(doc.options.readonly),
      blur_(doc.options.blur),
      labelDebouncer_(kLabelDelay) {
  pack_start(*sheetRow(
                 "document-edit-symbolic", doc_.title,
                 [onOpen = std::move(onOpen)] {
                   // The sheet closes before onOpen runs, so this call cannot close something that
                   // onOpen has just opened. onOpen may be empty, in which case the row only
                   // closes the sheet.
                   closeBottomSheet();
                   if (onOpen)
                     onOpen();
                 },
                 true),
             Gtk::PACK_SHRINK);
  for (Gtk::Widget* extra : topExtras)
    pack_start(*extra, Gtk::PACK_SHRINK);
  pack_start(*optionRow("view-reveal-symbolic", "doc.settings.readonly", "readonly", readonly_),
             Gtk::PACK_SHRINK);
  pack_start(*optionRow("view-conceal-symbolic", "doc.settings.blur", "blur", blur_),
             Gtk::PACK_SHRINK);
  pack_start(
      *sheetRow("video-display-symbolic", tr("doc.settings.changeArea"), [this] { openArea(); }),
      Gtk::PACK_SHRINK);
  pack_start(
      *sheetRow("user-bookmarks-symbolic", tr("doc.settings.editTags"), [this] { openTags(); }),
      Gtk::PACK_SHRINK);
  pack_start(*labelRow(), Gtk::PACK_SHRINK);
  // An empty string counts as no date, just like a missing one: both show "-" and the other icon.
  const bool hasDate = doc_.occurredOn.has_value() && !doc_.occurredOn->empty();
  pack_start(*sheetRow(hasDate ? "x-office-calendar-symbolic" : "task-past-due-symbolic",
                       tr("doc.settings.occurredOn", {{"date", hasDate ? *doc_.occurredOn : "-"}}),
                       [this] { openDate(); }),
             Gtk::PACK_SHRINK);
  for (Gtk::Widget* extra : bottomExtras)
    pack_start(*extra, Gtk::PACK_SHRINK);
  pack_start(*sheetRow("user-trash-symbolic", tr("doc.settings.moveToTrash"),
                       [this] {
                         // The write starts before the close, because changes_ belongs to the
                         // sheet that is about to go.
                         changes_.moveToTrash();
                         closeBottomSheet();
                       }),
             Gtk::PACK_SHRINK);
  set_margin_top(8);
  set_margin_bottom(8);
}

DocActionModal::~DocActionModal() {
  // A label typed just before the sheet closed is still written.
  labelDebouncer_.dispose();
  // The timer is stopped first, since its callback uses this sheet. The members are still alive in
  // the destructor's body, so changes_ can be called here; with no label pending nothing happens.
  writeLabel();
}

Gtk::Widget* DocActionModal::optionRow(const std::string& icon, const std::string& titleKey,
                                       const std::string& name, bool value) {
  // Any name other than "readonly" sets blur_, so a third option needs a field and a case of its
  // own. The handler writes the switch's new value rather than flipping the stored one, and does
  // so before closing the sheet that owns changes_.
  return Gtk::make_managed<ToggleValueTile>(ToggleValueTile::Params{
      .icon = icon,
      .title = titleKey,
      .value = value,
      .onChanged =
          [this, name](bool on) {
            (name == "readonly" ? readonly_ : blur_) = on;
            changes_.option(name, on);
            closeBottomSheet();
          },
  });
}

Gtk::Widget* DocActionModal::labelRow() {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name("insert-text-symbolic", Gtk::ICON_SIZE_BUTTON);
  image->set_pixel_size(static_cast<int>(useCommonTextSizes().iconSize));
  // Edits go to labelChanged and not straight to the store, so that a burst of keystrokes does not
  // start a write for each one.
  auto* edit = Gtk::make_managed<StyledTextEdit>(StyledTextEdit::Params{
      .value = doc_.label.value_or(""),
      .hintKey = "doc.settings.editLabel",
      .maxLength = kLabelMaxLength,
      .onChanged = [this](const std::string& label) { labelChanged(label); },
  });
  edit->set_hexpand(true);
  row->pack_start(*image, Gtk::PACK_SHRINK);
  row->pack_start(*edit, Gtk::PACK_EXPAND_WIDGET);
  row->set_margin_start(12);
  row->set_margin_end(12);
  return row;
}

void DocActionModal::openArea() {
  // This sheet closes as the area sheet opens, so the handler keeps only what it needs.
  openBottomSheet(Gtk::make_managed<SetAreaModal>(SetAreaModal::Params{
      .type = type_,
      .currentArea = doc_.area,
      .onSelect =
          [write = changes_.area](const std::string& area) {
            // The document is written first. With moveToArea on, the list filter then switches to
            // the chosen area, so the list goes along with the document.
            write(area);
            if (appSettingsCubit().state().moveToArea)
              services().get<DocFilterCubit>().setArea(area);
            closeBottomSheet();
          },
  }));
}

void DocActionModal::openTags() {
  // Lets only the first report of the tag sheet write and close; a second one would call
  // closeBottomSheet again and could hit another sheet. The flag is shared through a pointer
  // because copies of the handler must see the same value.
  auto written = std::make_shared<bool>(false);
  openBottomSheet(Gtk::make_managed<SetTagsModal>(SetTagsModal::Params{
      .type = type_,
      .selected = doc_.tags,
      .onChange =
          [write = changes_.tags, written](const TextSet& tags) {
            if (*written)
              return;
            *written = true;
            write(tags);
            closeBottomSheet();
          },
      .allowAdd = true,
  }));
}

void DocActionModal::openDate() {
  // Expires when this sheet is destroyed. The dialog may answer after that, so the handler holds
  // its own copy of the write and uses this pointer only to decide about closing.
  std::weak_ptr<bool> alive = life_;
  showStyledDatePicker(doc_.createdAt, doc_.occurredOn.value_or(""),
                       [write = changes_.occurredOn, alive](std::optional<std::string> date) {
                         // No value means that there is nothing to write. "" removes the date and
                         // is written as an empty optional, while "2025-01-02" is written as it
                         // stands.
                         if (date)
                           write(date->empty() ? std::nullopt : date);
                         // Another sheet may have taken this one's place meanwhile.
                         if (alive.lock())
                           closeBottomSheet();
                       });
}

void DocActionModal::labelChanged(const std::string& label) {
  // Kept in a member, not just in the timer's callback, so that the destructor can still write it.
  // A newer text replaces it: after "a", "ab" and "abc" in quick succession only "abc" is pending.
  pendingLabel_ = label;
  labelDebouncer_.run([this] { writeLabel(); });
}

void DocActionModal::writeLabel() {
  // Tests for a pending edit, not for text: a label that was cleared is pending as "" and is
  // written too.
  if (!pendingLabel_)
    return;
  // exchange empties pendingLabel_ before the write, so the timer and the destructor cannot both
  // write the same label.
  changes_.label(*std::exchange(pendingLabel_, std::nullopt));
}

}  // namespace zorv
