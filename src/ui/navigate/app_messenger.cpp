/*
 * Hands messages to the app shell, translating keys first; the callers need no messenger object,
 * but the shell must be available.
 */
#include "ui/navigate/app_messenger.h"

#include <utility>

#include "ui/frame/app_shell.h"
#include "ui/frame/ui_context.h"

namespace zorv {

void AppMessenger::push(const std::string& text) {
  appShell().showMessage(text);
}

void AppMessenger::pushKey(const std::string& key, const TrParams& params) {
  push(tr(key, params));
}

// A key given here is translated without parameters; pushKey takes them.
void AppMessenger::pushText(const std::string& text, bool isKey) {
  push(isKey ? tr(text) : text);
}

void AppMessenger::pushAction(const std::string& key, const std::string& actionKey,
                              std::function<void()> action) {
  appShell().showMessage(tr(key), {.label = tr(actionKey), .run = std::move(action)});
}

}  // namespace zorv
