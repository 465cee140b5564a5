#pragma once

#include <string>

#include "documents/text_helpers.h"
#include "ui/widgets/app_bar_button.h"

namespace zorv {

// The information button of the flow sort screen: a sheet with the flow's title and its words,
// characters and author sheets (characters ÷ 40,000); a tap on a row copies its value.
class FlowCountsButton : public AppBarButton {
 public:
  FlowCountsButton(std::string title, WordsAndCharacters counts);

  // The author sheets as shown.
  const std::string& authorSheets() const { return authorSheets_; }

 private:
  void openSheet();

  std::string title_;
  WordsAndCharacters counts_;
  std::string authorSheets_;
};

}  // namespace zorv
