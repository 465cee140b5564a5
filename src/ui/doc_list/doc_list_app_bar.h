#pragma once

#include <gtkmm/box.h>

#include <memory>

#include "documents/doc_enums.h"
#include "runtime/subscription.h"

namespace zorv {

class DocFilterSearchTextField;

// The bar above the document lists: area, tags, search, sort and trash. It is laid out again only
// when the search opens or closes on a narrow window (a wide one shows the field at all times),
// the trash is entered or left, or the window crosses a width that changes the layout; each
// control follows the filter by itself.
class DocListAppBar : public Gtk::Box {
 public:
  static constexpr int kRowHeight = 56;
  // Below this width the search field takes a second row and the trash button goes.
  static constexpr int kWideWidth = 480;
  // Below this width the area and tag buttons sit closer.
  static constexpr int kRoomyWidth = 375;

  explicit DocListAppBar(DocType type);
  ~DocListAppBar() override;

  // Opens the search and focuses its field (at once, or when a narrow bar shows it).
  void focusSearch();
  // After Escape in the search field closed the search.
  sigc::signal<void()>& signalSearchClosed() { return searchClosed_; }

 private:
  struct Layout {
    bool isSearch = false;
    bool isTrash = false;
    bool wide = false;
    bool roomy = false;

    bool operator==(const Layout&) const = default;
  };

  Layout currentLayout() const;
  void relayoutLater();
  void build();

  DocType type_;
  Layout layout_;
  DocFilterSearchTextField* field_ = nullptr;
  sigc::signal<void()> searchClosed_;
  bool buildQueued_ = false;
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
  sigc::connection windowSize_;
  Subscription filter_;
};

}  // namespace zorv
