#pragma once

#include <gtkmm/box.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "documents/doc.h"
#include "documents/doc_enums.h"
#include "documents/drop_doc.h"
#include "documents/flow_doc.h"
#include "documents/text_set.h"
#include "runtime/debouncer.h"

namespace zorv {

// The actions of a document in a list (a long press on its row): open it, switch its options,
// move it to another area, edit its tags, label and date, or move it to the trash. Every change
// is written to the store at once; the lists follow through the store's change listener.
class DocActionModal : public Gtk::Box {
  struct Key {
    explicit Key() = default;
  };

 public:
  static constexpr std::chrono::milliseconds kLabelDelay{300};

  // How the sheet writes one field of its document.
  struct Changes {
    std::function<void(const std::string&, bool)> option{};
    std::function<void(const std::string&)> area{};
    std::function<void(const TextSet&)> tags{};
    std::function<void(const std::string&)> label{};
    std::function<void(std::optional<std::string>)> occurredOn{};
    std::function<void()> moveToTrash{};
  };

  // A managed sheet for a drop: pass it to openBottomSheet. The extras are managed widgets placed
  // after the title row and before the trash row.
  static DocActionModal* forDrop(const DropDoc& drop, std::function<void()> onOpen,
                                 std::vector<Gtk::Widget*> topExtras = {},
                                 std::vector<Gtk::Widget*> bottomExtras = {});
  static DocActionModal* forFlow(const FlowDoc& flow, std::function<void()> onOpen);

  // Only through the factories.
  DocActionModal(Key key, DocType type, const Doc& doc, Changes changes,
                 std::function<void()> onOpen, std::vector<Gtk::Widget*> topExtras,
                 std::vector<Gtk::Widget*> bottomExtras);
  ~DocActionModal() override;

 private:
  Gtk::Widget* optionRow(const std::string& icon, const std::string& titleKey,
                         const std::string& name, bool value);
  Gtk::Widget* labelRow();
  void openArea();
  void openTags();
  void openDate();
  void labelChanged(const std::string& label);
  void writeLabel();

  DocType type_;
  Doc doc_;
  Changes changes_;
  bool readonly_;
  bool blur_;
  Debouncer labelDebouncer_;
  std::optional<std::string> pendingLabel_;
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
};

}  // namespace zorv
