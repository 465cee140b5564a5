/*
 * Fills the row once, in the constructor: two fixed pairs for the dates, then a button whose
 * content showCount swaps between the entries of counts_. The texts are worked out from the drop
 * given at that time and the drop is not kept, so the row does not follow later changes.
 */
#include "ui/screens/drop/drop_text_counts.h"

#include <cmath>
#include <optional>

#include "app/translations.h"
#include "documents/date_helpers.h"
#include "documents/text_helpers.h"
#include "structured/drop_text.h"
#include "ui/frame/ui_context.h"
#include "ui/widgets/long_press.h"

namespace zorv {

namespace {

int iconSize() {
  return static_cast<int>(std::lround(useCommonTextSizes().iconSize));
}

// "Created: 1 jan 2025": what a pair says to screen readers and in its tooltip.
std::string describe(const char* propertyKey, const std::string& value) {
  return tr(propertyKey) + ": " + value;
}

// An icon and its text.
Gtk::Box* pair(const char* icon, const std::string& text, const std::string& description) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  image->set_pixel_size(iconSize());
  auto* label = Gtk::make_managed<Gtk::Label>();
  label->set_text(text);
  box->pack_start(*image, Gtk::PACK_SHRINK);
  box->pack_start(*label, Gtk::PACK_SHRINK);
  box->set_tooltip_text(description);
  // Without this name a screen reader would read the bare date, with no word on which date it is.
  label->get_accessible()->set_name(description);
  return box;
}

}  // namespace

DropTextCounts::DropTextCounts(const DropDoc& drop) : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 16) {
  const std::string pattern = tr("app.format.date");
  const auto [created, updated] = formatCreatedUpdated(drop, pattern);
  // Where formatting gives no value, the stored time is shown as it stands rather than a gap.
  const std::string createdText = created.value_or(drop.createdAt);
  const std::string updatedText = updated.value_or(drop.updatedAt);
  pack_start(*pair("list-add-symbolic", createdText, describe("doc.property.created", createdText)),
             Gtk::PACK_SHRINK);
  pack_start(
      *pair("document-edit-symbolic", updatedText, describe("doc.property.updated", updatedText)),
      Gtk::PACK_SHRINK);

  const WordsAndCharacters counts = countWordsAndCharacters(dropToText(drop));
  // Must be filled before the first showCount and never be empty, as the click handler divides by
  // its size. The characters stay at index 0, where the row starts and the long press returns.
  counts_ = {
      {"accessories-character-map-symbolic", counts.charactersText,
       describe("doc.property.characters", counts.charactersText)},
      {"font-x-generic-symbolic", counts.wordsText,
       describe("doc.property.words", counts.wordsText)},
  };
  countIcon_.set_pixel_size(iconSize());
  countBox_.pack_start(countIcon_, Gtk::PACK_SHRINK);
  countBox_.pack_start(countText_, Gtk::PACK_SHRINK);
  countButton_.add(countBox_);
  countButton_.set_relief(Gtk::RELIEF_NONE);
  // With two entries the index goes 0, 1, 0, since (1 + 1) % 2 is 0.
  countButton_.signal_clicked().connect([this] { showCount((shown_ + 1) % counts_.size()); });
  // GTK 3 widgets do not own their gestures, so the reference held in the member keeps this one
  // alive.
  longPress_ = onLongPress(countButton_, [this] { showCount(0); });
  pack_start(countButton_, Gtk::PACK_SHRINK);
  showCount(0);
}

// The index is not checked: callers pass 0 or a remainder by the size of counts_.
void DropTextCounts::showCount(std::size_t index) {
  shown_ = index;
  const Count& count = counts_[index];
  countIcon_.set_from_icon_name(count.icon, Gtk::ICON_SIZE_BUTTON);
  countText_.set_text(count.text);
  countButton_.set_tooltip_text(count.description);
  countButton_.get_accessible()->set_name(count.description);
}

}  // namespace zorv
