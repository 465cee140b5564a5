#pragma once

#include <gtkmm/box.h>
#include <gtkmm/entry.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zorv {

// A growing list of one-line inputs for a list of texts. There is always exactly one empty row
// at the end for a new element; emptied rows go away. Every edit reports the JSON text of the
// array of the remaining rows' texts, in row order.
class ConfigMapStringsInput : public Gtk::Box {
 public:
  struct Params {
    // The stored text; "" counts as an empty list, and so does a text that is no such list.
    std::string stored{};
    std::string label{};
    std::function<void(const std::string& stored)> onChanged{};
  };

  explicit ConfigMapStringsInput(Params params);

  // The texts of the rows, the empty last one included.
  std::vector<std::string> rowTexts() const;

 private:
  void addRow(const std::string& text);
  void rowEdited();
  void tidyRows();

  Params params_;
  std::vector<Gtk::Entry*> entries_;
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
};

}  // namespace zorv
