/*
 * Builds the bar's buttons for the open drop and wires them to their actions. The drop settings
 * and the export go through openFlushed, which is also handed to the list menu: it spawns
 * flushThenOpen, which writes the pending save, checks that the bar still exists and only then
 * builds and opens the sheet. The editor settings and both copy actions run at once, without that
 * flush. The token life_ ends with the bar and tells a waiting coroutine to stop.
 */
#include "ui/screens/drop/drop_edit_app_bar.h"

#include <gtkmm/clipboard.h>

#include <string>
#include <utility>
#include <vector>

#include "app/translations.h"
#include "notes/drop_edit_cubit.h"
#include "runtime/service_registry.h"
#include "runtime/spawn.h"
#include "runtime/task.h"
#include "ui/doc_export/drop_export_modal.h"
#include "ui/navigate/app_messenger.h"
#include "ui/navigate/bottom_sheet.h"
#include "ui/screens/drop/list_menu_button.h"
#include "ui/sheets/copy_as_modal.h"
#include "ui/sheets/doc_settings_modal.h"
#include "ui/widgets/app_bar_button.h"
#include "ui/widgets/editor_settings_list.h"

namespace zorv {

namespace {

const char* switchIconName(ReadonlySwitchIcon icon) {
  switch (icon) {
    case ReadonlySwitchIcon::forcedEdit:
      return "view-conceal-symbolic";
    case ReadonlySwitchIcon::view:
      return "view-reveal-symbolic";
    case ReadonlySwitchIcon::edit:
      // Leaves the switch for the return below, which also gives the function a result on every
      // path.
      break;
  }
  return "document-edit-symbolic";
}

// A pending delayed save of the drop is written before the sheet can change the drop.
Task<void> flushThenOpen(std::weak_ptr<bool> life, std::function<Gtk::Widget*()> makeContent) {
  auto flush = services().get<DropEditCubit>().flush();
  co_await std::move(flush);
  // The user may have left the drop during the save, and its sheet must not open over another
  // screen.
  if (life.expired())
    co_return;
  // The content is made only now, so it is built from the drop as it is after the save.
  openBottomSheet(makeContent());
}

Gtk::Widget* editorSettingsSheet() {
  auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  for (Gtk::Widget* tile : getEditorSettingsList())
    list->pack_start(*tile, Gtk::PACK_SHRINK);
  return list;
}

// A tap runs onPressed; a long press, a right click or the menu key runs `onLongPress` instead.
AppBarButton* pressButton(AppBarButton::Options options, std::function<void()> onLongPress) {
  options.onLongPress = std::move(onLongPress);
  return Gtk::make_managed<AppBarButton>(std::move(options));
}

std::vector<Gtk::Widget*> barActions(const DropEditAppBar::Options& options,
                                     const std::shared_ptr<bool>& life) {
  // The edit screen also passes false while its drop is still opening, so that no action reaches
  // the drop opened before.
  if (!options.hasDrop)
    return {};
  // A shared pointer kept in the handlers or in a waiting coroutine would keep the token alive,
  // and life.expired() could not become true.
  const std::weak_ptr<bool> weak = life;
  const auto openFlushed = [weak](std::function<Gtk::Widget*()> makeContent) {
    spawn(flushThenOpen(weak, std::move(makeContent)));
  };
  return {
      pressButton(AppBarButton::Options{.icon = switchIconName(readonlySwitchIcon(options.mode)),
                                        .onPressed = options.onSwitchTap,
                                        .tooltip = tr("drop.edit.readonlySwitch")},
                  options.onSwitchLongPress),
      Gtk::make_managed<AppBarButton>(AppBarButton::Options{
          .icon = "emblem-system-symbolic",
          .onPressed = [openFlushed] { openFlushed([] { return DocSettingsModal::forDrop(); }); },
          .tooltip = tr("drop.edit.settings")}),
      Gtk::make_managed<ListMenuButton>(openFlushed),
      Gtk::make_managed<AppBarButton>(
          AppBarButton::Options{.icon = "preferences-desktop-font-symbolic",
                                .onPressed = [] { openBottomSheet(editorSettingsSheet()); },
                                .tooltip = tr("drop.edit.editorSettings")}),
      pressButton(AppBarButton::Options{.icon = "edit-copy-symbolic",
                                        .onPressed =
                                            [] {
                                              // Takes the cubit's current drop, without waiting
                                              // for a pending save.
                                              const std::string text = dropCopyText(
                                                  services().get<DropEditCubit>().latest());
                                              Gtk::Clipboard::get()->set_text(text);
                                              AppMessenger::pushKey("data.copiedAsText");
                                            },
                                        .tooltip = tr("drop.edit.copy")},
                  [] { openBottomSheet(Gtk::make_managed<CopyAsModal>()); }),
      // The export reads the stored drop: a pending save is written first.
      Gtk::make_managed<AppBarButton>(AppBarButton::Options{
          .icon = "folder-download-symbolic",
          .onPressed =
              [openFlushed] { openFlushed([] { return Gtk::make_managed<DropExportModal>(); }); },
          .tooltip = tr("drop.edit.export")}),
  };
}

}  // namespace

// The token is made here because the actions need it while the base class is being built, before
// the member life_ exists.
DropEditAppBar::DropEditAppBar(Options options)
    : DropEditAppBar(std::move(options), std::make_shared<bool>(true)) {}

// Bases are initialized before members, so barActions has used life by the time it is moved into
// life_.
DropEditAppBar::DropEditAppBar(Options options, std::shared_ptr<bool> life)
    : BaseAppBar(BaseAppBar::Options{.leading = BaseAppBar::backButton(),
                                     .actions = barActions(options, life)}),
      life_(std::move(life)) {}

}  // namespace zorv
