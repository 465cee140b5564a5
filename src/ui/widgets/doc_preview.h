#pragma once

#include <gtkmm/box.h>

#include <optional>
#include <string>

#include "documents/text_set.h"
#include "runtime/subscription.h"

namespace zorv {

// The subtitle of a document in a list: its text, tags, label, date and area. Nothing at all
// when every one of them is empty.
class DocPreview : public Gtk::Box {
 public:
  struct Params {
    std::string text{};
    bool blur = false;
    std::optional<std::string> occurredOn{};
    std::optional<std::string> label{};
    std::optional<std::string> area{};
    TextSet tags{};
    int maxLines = 3;
  };

  explicit DocPreview(Params params);

  bool isEmpty() const { return empty_; }

  // What a screen reader says for the preview: the text (unless blurred), the tags and the label.
  static std::string describe(const Params& params);

 private:
  // The tags and label lines follow the app's settings while the preview is shown.
  void showLines(bool hideTags, bool hideLabels);

  bool empty_;
  Gtk::Widget* tagsLine_ = nullptr;
  Gtk::Widget* labelLine_ = nullptr;
  Subscription settings_;
};

}  // namespace zorv
