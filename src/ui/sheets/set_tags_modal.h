#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <optional>
#include <string>

#include "documents/doc_enums.h"
#include "documents/text_set.h"

namespace zorv {

// The tags sheet: switch rows for the tags of the filter's area, then for the other known and
// selected tags; optionally a line that filters them and adds a new tag. Every change of the
// selection is reported at once.
class SetTagsModal : public Gtk::Box {
 public:
  struct Params {
    std::optional<DocType> type{};  // none: no area tags
    TextSet selected{};
    std::function<void(const TextSet&)> onChange{};
    bool allowAdd = false;
  };

  explicit SetTagsModal(Params params);

 private:
  void showTags();
  void addTyped(const std::string& tag);
  void toggle(const std::string& tag, bool on);
  void report();

  Params params_;
  TextSet areaTags_;
  TextSet known_;
  std::string filterText_;
  Gtk::Box groups_{Gtk::ORIENTATION_VERTICAL};
};

}  // namespace zorv
