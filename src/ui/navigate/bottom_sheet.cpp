/*
 * Forwards to the app shell's sheet; the content is dereferenced, so it must not be null.
 */
#include "ui/navigate/bottom_sheet.h"

#include "ui/frame/app_shell.h"
#include "ui/frame/ui_context.h"

namespace zorv {

void openBottomSheet(Gtk::Widget* content, std::function<void()> onClosed) {
  appShell().openSheet(*content, std::move(onClosed));
}

void closeBottomSheet() {
  appShell().closeSheet();
}

}  // namespace zorv
