#pragma once

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <string>

namespace zorv {

// A document date shown as text (or its hint); a tap opens the date dialog, and a returned value
// other than the shown one replaces it and is reported ("" when reset).
class StyledDateEdit : public Gtk::Button {
 public:
  StyledDateEdit(std::string createdAt, std::string value,
                 std::function<void(const std::string&)> onChanged);

 protected:
  void on_clicked() override;

 private:
  void showValue();

  std::string createdAt_;
  std::string value_;
  std::function<void(const std::string&)> onChanged_;
  Gtk::Label text_;
  // The dialog outlives a closed page; its answer is dropped once this field is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zorv
