#pragma once

#include <gtkmm/cssprovider.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>

#include <functional>
#include <string>
#include <vector>

namespace zorv {

// The formatted, read-only and selectable view of an HTML text produced by the application's
// own renderers: paragraphs, headings, marks, links, lists (checklists by data-checked), block
// quotes, code blocks, tables as grids, rules and images.
class PreviewHtml : public Gtk::ScrolledWindow {
 public:
  // Called with a link's href when it is clicked; by default the URL opener plugin.
  using LinkHandler = std::function<void(const std::string& href)>;

  PreviewHtml(const std::string& html, double textScale = 1.0, double lineHeight = 1.3,
              LinkHandler onLink = {});

  // Replaces the shown text. When the text has a heading (else a <title>), the first one becomes
  // the view's accessible name.
  void setHtml(const std::string& html);
  Gtk::TextView& textView() { return view_; }

  // The href of the link at `iter`, "" where there is none.
  std::string linkAt(const Gtk::TextIter& iter) const;
  // Follows the link at `iter` as a click there does; false when there is no link.
  bool activateLinkAt(const Gtk::TextIter& iter);
  // Hands an href to the link handler; an empty one does nothing.
  void openLink(const std::string& href);

  // The base text size in pixels: the common text size times the text scale.
  double textSize() const { return textSize_; }
  // The grids showing the tables, in document order.
  const std::vector<Gtk::Widget*>& tableWidgets() const { return tables_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  struct Link {
    int start = 0;
    int end = 0;
    std::string href;
  };
  // A table or rule in the text, sized to the visible width.
  struct Embedded {
    Gtk::Widget* widget = nullptr;
    // The left margin of its line, in pixels beyond the page margin.
    int margin = 0;
    // The widest it wants to be; rules take the whole width.
    int naturalWidth = 0;
  };

  void applyTextSize();
  void removeChildren();
  void embed(Gtk::Widget& widget, const Glib::RefPtr<Gtk::TextChildAnchor>& anchor, int margin,
             bool fill);
  void sizeEmbedded();
  void onEventAfter(GdkEvent* event);
  bool onMotion(GdkEventMotion* event);
  std::string linkAtWindowPoint(double x, double y) const;

  Gtk::TextView view_;
  double textScale_;
  double lineHeight_;
  LinkHandler onLink_;
  double textSize_ = 15;
  Glib::RefPtr<Gtk::CssProvider> css_;
  std::vector<Link> links_;
  std::vector<Gtk::Widget*> tables_;
  std::vector<Embedded> embedded_;
  bool overLink_ = false;
};

}  // namespace zorv
