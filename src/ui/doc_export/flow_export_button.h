#pragma once

#include <string>

#include "ui/widgets/app_bar_button.h"

namespace zorv {

// The file-download icon button of the flow screens: opens FlowExportModal for its flow in a
// bottom sheet, which the export closes.
class FlowExportButton : public AppBarButton {
 public:
  explicit FlowExportButton(std::string flowId);
};

}  // namespace zorv
