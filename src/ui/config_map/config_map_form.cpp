/*
 * Shows an editable form for a map of optional fields: a row for each field in use and a folding
 * list for adding the absent ones. map_ holds the values, open_ and locked_ the state of the list,
 * and rebuild() throws the widgets away and makes them again from these. Button handlers change
 * that state, call changed() if the map was altered, and then ask for a rebuild through
 * scheduleRebuild(). Editing a value updates the map but leaves the widgets alone.
 */
#include "ui/config_map/config_map_form.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <cmath>
#include <utility>

#include "ui/widgets/long_press.h"

namespace zorv {

namespace {

Gtk::Image* icon(const std::string& name) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(name, Gtk::ICON_SIZE_BUTTON);
  return image;
}

// A button's text that wraps rather than widening the window (long in some languages).
Gtk::Label* wrapping(const std::string& text) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_line_wrap(true);
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label->set_xalign(0);
  return label;
}

// A provider added to a style context affects that widget alone, not its children, so the whole
// tree is walked.
void styleAll(Gtk::Widget& widget, const Glib::RefPtr<Gtk::CssProvider>& css) {
  widget.get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (Gtk::Widget* child : container->get_children())
      styleAll(*child, css);
  }
}

}  // namespace

// The base is built first and reads the spacing before params is moved from; after that only
// params_ may be read. A font size of 15.6 is rounded to 16px.
ConfigMapForm::ConfigMapForm(Params params)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, params.spacing),
      params_(std::move(params)),
      map_(params_.fields, params_.initial),
      css_(Gtk::CssProvider::create()) {
  css_->load_from_data("entry, textview, combobox, label { font-size: " +
                       std::to_string(static_cast<int>(std::lround(params_.fontSize))) +
                       "px; font-weight: " + std::to_string(params_.fontWeight) + "; }");
  rebuild();
}

void ConfigMapForm::rebuild() {
  // get_children() returns its own vector, so destroying widgets inside the loop does not disturb
  // the iteration.
  for (Gtk::Widget* child : get_children())
    gtk_widget_destroy(child->gobj());
  gestures_.clear();
  const auto absent = map_.fields(false);
  if (absent.empty()) {
    auto* gap = Gtk::make_managed<Gtk::Box>();
    gap->set_size_request(-1, params_.spacing);
    pack_start(*gap, Gtk::PACK_SHRINK);
  } else {
    pack_start(*addButton(), Gtk::PACK_SHRINK);
    if (addListOpen()) {
      for (const auto& field : absent)
        pack_start(*addRow(field), Gtk::PACK_SHRINK);
    }
  }
  for (const auto& field : map_.fields(true))
    pack_start(*fieldRow(field), Gtk::PACK_SHRINK);
  // Styling comes after all rows are packed, because the fresh widgets have no provider yet;
  // show_all() follows since new widgets start hidden.
  styleAll(*this, css_);
  show_all();
}

Gtk::Widget* ConfigMapForm::addButton() {
  auto* button = Gtk::make_managed<Gtk::Button>();
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  const std::string text = params_.label(addListOpen() ? "hideList" : "addFields");
  box->pack_start(*icon(addListOpen() ? "list-remove-symbolic" : "list-add-symbolic"),
                  Gtk::PACK_SHRINK);
  box->pack_start(*wrapping(text), Gtk::PACK_SHRINK);
  if (locked_)
    box->pack_start(*icon("changes-prevent-symbolic"), Gtk::PACK_SHRINK);
  button->add(*box);
  button->set_relief(Gtk::RELIEF_NONE);
  button->set_halign(Gtk::ALIGN_START);
  button->get_accessible()->set_name(text);
  button->signal_clicked().connect([this] {
    if (locked_)
      return;  // a locked list stays open
    open_ = !open_;
    scheduleRebuild();
  });
  gestures_.push_back(onLongPress(*button, [this] { toggleLock(); }));
  return button;
}

void ConfigMapForm::scheduleRebuild() {
  // The button whose handler runs now is among the rebuilt widgets.
  if (rebuildScheduled_)
    return;
  rebuildScheduled_ = true;
  // Several requests before the idle callback runs end in one rebuild. The form may be destroyed
  // in between, so the callback checks life_ through a weak pointer before it touches a member.
  Glib::signal_idle().connect_once([this, life = std::weak_ptr<bool>(life_)] {
    if (life.expired())
      return;
    rebuildScheduled_ = false;
    rebuild();
  });
}

// Unlocking closes the list in the same step, while locking leaves open_ as it was.
void ConfigMapForm::toggleLock() {
  locked_ = !locked_;
  if (!locked_)
    open_ = false;
  scheduleRebuild();
}

Gtk::Widget* ConfigMapForm::addRow(const ConfigMapItem& field) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  const std::string iconName = params_.icon ? params_.icon(field.name) : "";
  if (!iconName.empty())
    box->pack_start(*icon(iconName), Gtk::PACK_SHRINK);
  const std::string text = params_.label(field.name);
  box->pack_start(*wrapping(text), Gtk::PACK_EXPAND_WIDGET);
  button->add(*box);
  button->set_relief(Gtk::RELIEF_NONE);
  button->get_accessible()->set_name(text);
  // The name is captured by value, since field refers to an element of a vector that is local to
  // rebuild().
  button->signal_clicked().connect([this, name = field.name] {
    // An empty string makes the field present but blank, so the next rebuild gives it an input
    // row; std::nullopt, used by the delete button, makes it absent again.
    map_.setNulStr(name, "");
    open_ = false;
    changed();
    scheduleRebuild();
  });
  return button;
}

Gtk::Widget* ConfigMapForm::fieldRow(const ConfigMapItem& field) {
  const ConfigMapInputParams input{
      .field = field,
      .stored = map_.getString(field.name),
      .label = params_.label(field.name),
      .onChanged =
          [this, name = field.name](const std::string& stored) {
            // No rebuild is asked for here: it would destroy the input while the user is still
            // editing it.
            map_.setNulStr(name, stored);
            changed();
          },
      .decorate = params_.decorate,
  };
  // customInput may decline a field by returning null, and the standard input is used then.
  Gtk::Widget* widget = params_.customInput ? params_.customInput(input) : nullptr;
  if (widget == nullptr)
    widget = makeConfigMapInput(input);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  const std::string iconName = params_.icon ? params_.icon(field.name) : "";
  if (!iconName.empty()) {
    auto* image = icon(iconName);
    image->set_valign(Gtk::ALIGN_START);
    image->set_margin_top(12);
    row->pack_start(*image, Gtk::PACK_SHRINK);
  }
  row->pack_start(*widget, Gtk::PACK_EXPAND_WIDGET);
  auto* remove = Gtk::make_managed<Gtk::Button>();
  remove->add(*icon("edit-delete-symbolic"));
  remove->set_relief(Gtk::RELIEF_NONE);
  remove->set_valign(Gtk::ALIGN_START);
  const std::string removeName = params_.label("deleteField") + ": " + input.label;
  remove->set_tooltip_text(removeName);
  remove->get_accessible()->set_name(removeName);
  remove->signal_clicked().connect([this, name = field.name] {
    map_.setNulStr(name, std::nullopt);
    changed();
    scheduleRebuild();
  });
  row->pack_start(*remove, Gtk::PACK_SHRINK);
  return row;
}

void ConfigMapForm::changed() {
  if (params_.onChanged)
    params_.onChanged(map_);
}

}  // namespace zorv
