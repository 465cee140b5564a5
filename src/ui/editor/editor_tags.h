#pragma once

#include <gtkmm/texttag.h>
#include <gtkmm/texttagtable.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "documents/delta_format.h"
#include "documents/json.h"

namespace zorv {

// The measures and colours of the editor's text, from its style and the base text size.
struct EditorLook {
  double fontSize = 15;  // S × F, in pixels
  double lineHeight = 1.3;
  bool isSerif = false;
  bool isDark = false;

  std::string family() const;  // paragraphs, lists and headings
  static std::string monoFamily();
  int padding() const { return 16; }
  int indentStep() const;  // per "indent" level
  int listGap() const;     // room for the list marker
  int quoteGap() const;    // room for the quote bar
  // The extra pixels that stretch a line of `size` pixels to the line height.
  int leading(double size) const;
  // The left margin of a line in the text view, padding included.
  int leftMargin(const LineFormat& format) const;
};

// What a tag of the editor's buffer stands for.
enum class TagKind {
  mark,    // "bold", "italic", "underline", "strike", "code" (true)
  link,    // "link" with the href in `attributes`
  rest,    // inline attributes the editor only carries, in `attributes`
  line,    // all attributes of a line (on its line feed), in `attributes`
  special  // no Delta meaning (the mark of the document's final line feed)
};

struct TagInfo {
  TagKind kind = TagKind::special;
  Json attributes = nullptr;  // canonical
  LineFormat line;            // for line tags
};

// The tags of one editor buffer: fixed ones for the marks, and one per distinct link, carried
// attribute set and line attribute set, made on first use. Every tag is found again from its
// pointer, so reading the buffer back never parses tag names. Line tags rank below all inline
// tags, so a bold word inside a heading is bold.
class EditorTags {
 public:
  explicit EditorTags(Glib::RefPtr<Gtk::TextTagTable> table);
  EditorTags(const EditorTags&) = delete;
  EditorTags& operator=(const EditorTags&) = delete;

  // Restyles every tag.
  void setLook(const EditorLook& look);
  const EditorLook& look() const { return look_; }

  Glib::RefPtr<Gtk::TextTag> mark(std::string_view name) const;
  Glib::RefPtr<Gtk::TextTag> link(const std::string& href);
  Glib::RefPtr<Gtk::TextTag> rest(const Json& attributes);  // null or canonical map
  Glib::RefPtr<Gtk::TextTag> line(const Json& attributes);  // null: a plain line has no tag
  Glib::RefPtr<Gtk::TextTag> finalNewline() const { return finalNewline_; }

  // The tags that show `attributes` on text (marks, link, carried rest).
  std::vector<Glib::RefPtr<Gtk::TextTag>> inlineTags(const InlineAttributes& attributes);

  // Null for tags this registry did not make.
  const TagInfo* info(const GtkTextTag* tag) const {
    const auto it = infos_.find(tag);
    return it == infos_.end() ? nullptr : &it->second;
  }
  bool isLineTag(const GtkTextTag* tag) const {
    const TagInfo* found = info(tag);
    return found && found->kind == TagKind::line;
  }

  // The prefix of link tag names; the href follows it.
  static constexpr std::string_view kLinkPrefix = "zorv-link:";

 private:
  Glib::RefPtr<Gtk::TextTag> add(const std::string& name, TagInfo info);
  void styleLine(const Glib::RefPtr<Gtk::TextTag>& tag, const LineFormat& format) const;
  void styleMarks() const;
  void styleLink(const Glib::RefPtr<Gtk::TextTag>& tag) const;

  Glib::RefPtr<Gtk::TextTagTable> table_;
  EditorLook look_;
  std::unordered_map<std::string, Glib::RefPtr<Gtk::TextTag>> byName_;
  std::unordered_map<const GtkTextTag*, TagInfo> infos_;
  Glib::RefPtr<Gtk::TextTag> finalNewline_;
};

}  // namespace zorv
