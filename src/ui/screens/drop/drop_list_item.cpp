/*
 * Builds the tile for one drop from its list row and wires up its input. Clicks go to the editor
 * or, on sortable lists, to the actions sheet, for which openActions reads the full document from
 * the store by the row's id. Changes are made through the store, not on the tile. Callbacks handed
 * to the sheet, the dialog and the message bar carry copies of the ids instead of `this`, as they
 * may run after the tile is gone.
 */
#include "ui/screens/drop/drop_list_item.h"

#include <gtkmm/box.h>
#include <gtkmm/cssprovider.h>

#include <utility>
#include <vector>

#include "app/translations.h"
#include "documents/timestamp.h"
#include "notes/flow_order.h"
#include "runtime/errors.h"
#include "runtime/logger.h"
#include "runtime/service_registry.h"
#include "runtime/spawn.h"
#include "storage/store.h"
#include "ui/navigate/app_messenger.h"
#include "ui/navigate/bottom_sheet.h"
#include "ui/navigate/dialogs.h"
#include "ui/navigate/navigate.h"
#include "ui/screens/drop/drop_text_counts.h"
#include "ui/sheets/doc_action_modal.h"
#include "ui/sheets/drop_changer.h"
#include "ui/sheets/sheet_row.h"
#include "ui/widgets/doc_leading_icons.h"
#include "ui/widgets/doc_preview.h"
#include "ui/widgets/doc_title.h"
#include "ui/widgets/long_press.h"

namespace zorv {

namespace {

constexpr const char* kRemoveFromFlowIcon = "list-remove-symbolic";

// One provider serves all tiles, so building many rows parses the rules once. The border is a
// faint tint of the text colour and so suits light and dark themes.
const Glib::RefPtr<Gtk::CssProvider>& tileStyle() {
  static const Glib::RefPtr<Gtk::CssProvider> provider = [] {
    auto css = Gtk::CssProvider::create();
    css->load_from_data(
        ".doc-tile { border-radius: 10px; border: 1px solid alpha(currentColor, 0.12);"
        " padding: 8px 10px; }");
    return css;
  }();
  return provider;
}

// Takes its arguments by value: the coroutine outlives the call that starts it, and references
// could dangle across the co_await.
Task<void> removeFromFlow(std::string dropId, std::string flowId, std::function<void()> onChanged) {
  auto removal =
      removeDropFromFlow(services().get<Store<DropDoc>>(), std::move(dropId), std::move(flowId));
  co_await std::move(removal);
  // The callback is optional, and calling an empty std::function throws. It runs after the removal
  // has finished, so a reload there sees the result.
  if (onChanged)
    onChanged();
}

// The actions sheet's entry that takes the drop out of the flow, after asking.
Gtk::Widget* removeFromFlowEntry(std::string dropId, std::string flowId,
                                 std::function<void()> onChanged) {
  return sheetRow(
      kRemoveFromFlowIcon, tr("drop.removeFromFlow"),
      [dropId = std::move(dropId), flowId = std::move(flowId), onChanged = std::move(onChanged)] {
        closeBottomSheet();
        // Nothing is removed until the dialog is accepted; spawn then starts the removal.
        actionAcceptDialog(
            [dropId, flowId, onChanged] { spawn(removeFromFlow(dropId, flowId, onChanged)); },
            "drop.deleteFromFlowAcceptDialog", kRemoveFromFlowIcon);
      });
}

// Moves the drop to the trash and offers to take it back out.
void trashWithUndo(const std::string& id) {
  changeDrop(id, [](ChangeWith<DropDoc>& drop) { return drop.withDeletedAt(now()); });
  // The undo captures its own copy of the id, since `id` refers to a string that may go away with
  // the tile before the button is pressed.
  AppMessenger::pushAction("doc.list.movedToTrash", "app.ux.undo", [id] {
    changeDrop(id, [](ChangeWith<DropDoc>& drop) { return drop.withRestore(); });
  });
}

}  // namespace

// Both parts are needed: the class alone has no rule, and the provider reaches just the widget it
// is added to.
void DropListItem::styleAsTile(Gtk::Widget& tile) {
  tile.get_style_context()->add_class("doc-tile");
  tile.get_style_context()->add_provider(tileStyle(), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

DropListItem::DropListItem(Params params) : params_(std::move(params)) {
  // Read from params_, as `params` has been moved from. The row must not be null.
  const DropListRow& drop = *params_.row;
  set_relief(Gtk::RELIEF_NONE);
  styleAsTile(*this);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  row->pack_start(
      *Gtk::make_managed<DocLeadingIcons>(DocType::drop, drop.type, drop.options.readonly, false),
      Gtk::PACK_SHRINK);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  column->pack_start(*Gtk::make_managed<DocTitle>(drop.title), Gtk::PACK_SHRINK);
  const bool showArea = params_.flowId.has_value() || params_.showArea;
  // Used twice, for the visible preview and for its spoken description, so the two agree. An unset
  // showOccurred hides the date just as false does.
  const DocPreview::Params preview{
      .text = params_.preview,
      .blur = drop.options.blur,
      .occurredOn = params_.showOccurred == true ? drop.occurredOn : std::nullopt,
      .label = drop.label,
      .area = showArea ? std::optional<std::string>(drop.area) : std::nullopt,
      .tags = drop.tags,
      .maxLines = 3,
  };
  column->pack_start(*Gtk::make_managed<DocPreview>(preview), Gtk::PACK_SHRINK);
  row->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  add(*row);
  get_accessible()->set_name(drop.title.empty() ? tr("drop.untitled") : drop.title);
  // A button hides its children from screen readers, so the preview becomes its description.
  get_accessible()->set_description(DocPreview::describe(preview));

  signal_clicked().connect([this] {
    if (params_.isSortable)
      openActions();
    else
      Navigate().toDropEdit(params_.row->id);
  });
  // Sortable tiles stop here: their click already opens the actions, and they get neither the
  // Delete key nor the long press.
  if (params_.isSortable)
    return;
  signal_key_press_event().connect([this](GdkEventKey* event) {
    // The mask leaves out the lock keys, so Delete works with Caps Lock on, while Shift+Delete or
    // Ctrl+Delete does nothing here.
    const bool plain = (event->state & gtk_accelerator_get_default_mod_mask()) == 0;
    if (!plain || (event->keyval != GDK_KEY_Delete && event->keyval != GDK_KEY_KP_Delete))
      return false;
    // Returning true ends the handling of the key; the false above passes other keys on.
    trashWithUndo(params_.row->id);
    return true;
  });
  longPress_ = onLongPress(*this, [this] { openActions(); });
}

void DropListItem::openActions() {
  const std::string id = params_.row->id;
  const auto& drops = services().get<Store<DropDoc>>();
  const auto json = drops.database().get(drops.name(), id);
  if (!json)
    return;  // removed meanwhile; the list follows soon
  DropDoc drop;
  try {
    // A record that cannot be read as a drop is logged and no sheet opens.
    drop = DropDoc::fromJson(*json);
  } catch (const TypeError& error) {
    logError(std::string("reading a drop for its actions failed: ") + error.what());
    return;
  }
  std::vector<Gtk::Widget*> top = {Gtk::make_managed<DropTextCounts>(drop)};
  std::vector<Gtk::Widget*> bottom;
  // Taking the drop out is offered just where the list belongs to a flow.
  if (params_.flowId)
    bottom.push_back(removeFromFlowEntry(id, *params_.flowId, params_.onChanged));
  openBottomSheet(DocActionModal::forDrop(
      drop, [id] { Navigate().toDropEdit(id); }, std::move(top), std::move(bottom)));
}

}  // namespace zorv
