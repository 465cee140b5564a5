#pragma once

#include <functional>
#include <string>

#include "app/translations.h"

namespace zorv {

// The message bar of the window: a short message with a close icon, shown for two seconds.
class AppMessenger {
 public:
  static void push(const std::string& text);
  // The translation of `key` with its parameters.
  static void pushKey(const std::string& key, const TrParams& params = {});
  // Shown as given, or translated when `isKey` is set.
  static void pushText(const std::string& text, bool isKey = false);
  // The translation of `key` with a button labelled by the translation of `actionKey` that runs
  // `action` ("Undo"); the bar stays a little longer.
  static void pushAction(const std::string& key, const std::string& actionKey,
                         std::function<void()> action);
};

}  // namespace zorv
