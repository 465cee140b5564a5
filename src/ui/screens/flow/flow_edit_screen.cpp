#include "ui/screens/flow/flow_edit_screen.h"

#include <glibmm/main.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <utility>
#include <vector>

#include "app/translations.h"
#include "import_export/delta_to_html.h"
#include "runtime/logger.h"
#include "runtime/service_registry.h"
#include "runtime/spawn.h"
#include "ui/frame/ui_context.h"
#include "ui/screens/drop/drop_title_field.h"
#include "ui/screens/flow/flow_book_form.h"
#include "ui/screens/flow/flow_edit_app_bar.h"
#include "ui/widgets/preview_html.h"

namespace zorv {

namespace {

constexpr int kGap = 10;

void clearSlot(Gtk::Box& slot) {
  for (Gtk::Widget* child : slot.get_children())
    gtk_widget_destroy(child->gobj());
}

// The flow's title as a second-level heading.
std::string titleHtml(const std::string& title) {
  return deltaToHtml(
      {Json{{"insert", title}}, Json{{"insert", "\n"}, {"attributes", {{"header", 2}}}}});
}

}  // namespace

FlowEditScreen::FlowEditScreen(FilePicker picker)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      editor_(services().get<FlowEditCubit>()),
      picker_(std::move(picker)),
      appReadonly_(appSettingsCubit().state().readonly),
      settings_(appSettingsCubit().state()),
      barSlot_(Gtk::ORIENTATION_VERTICAL),
      bodySlot_(Gtk::ORIENTATION_VERTICAL) {
  logDebug("---------- build FlowEditScreen ----------");
  form_ = std::make_unique<FlowFormCubit>(editor_, [this](const FlowDoc& flow) {
    if (titleField_ != nullptr)
      titleField_->setTitle(flow.title);
  });
  pack_start(barSlot_, Gtk::PACK_SHRINK);
  pack_start(bodySlot_, Gtk::PACK_EXPAND_WIDGET);
  refresh();
  flowSubscription_ = editor_.listen([this](const FlowDoc&) { scheduleRefresh(); });
  settingsSubscription_ = appSettingsCubit().listen([this](const AppSettings& settings) {
    settings_ = settings;
    if (titleField_ != nullptr)
      titleField_->setFontScale(settings_.fontScale);
    scheduleRefresh();
  });
  show_all();
}

FlowEditScreen::~FlowEditScreen() {
  form_->close();
  // The last keystrokes may still wait for their delayed save.
  spawn(editor_.flush());
}

std::function<void(bool)> FlowEditScreen::loadListener() {
  return [this, life = std::weak_ptr<bool>(life_)](bool loaded) {
    if (loaded || life.expired())
      return;
    notFound_ = true;
    form_->close();
    scheduleRefresh();
  };
}

FlowEditScreen::Key FlowEditScreen::key() const {
  if (notFound_)
    return Key{.notFound = true};
  const FlowDoc& flow = editor_.latest();
  const bool flowReadonly = flow.options.readonly;
  Key key{.id = flow.id,
          .readView = appReadonly_ || viewOnly_ || flowReadonly,
          .switchLocked = appReadonly_ || flowReadonly,
          .fontScale = settings_.fontScale,
          .lineHeight = settings_.lineHeight};
  if (key.readView)
    key.viewTitle = flow.title;
  return key;
}

void FlowEditScreen::scheduleRefresh() {
  if (refreshScheduled_)
    return;
  refreshScheduled_ = true;
  Glib::signal_idle().connect_once([this, life = std::weak_ptr<bool>(life_)] {
    if (life.expired())
      return;
    refreshScheduled_ = false;
    refresh();
  });
}

void FlowEditScreen::refresh() {
  const Key next = key();
  if (key_ == next)
    return;
  const bool barChanged = !key_ || key_->notFound != next.notFound || key_->id != next.id ||
                          key_->readView != next.readView ||
                          key_->switchLocked != next.switchLocked;
  const bool bodyChanged =
      !key_ || key_->notFound != next.notFound || key_->id != next.id ||
      key_->readView != next.readView || key_->viewTitle != next.viewTitle ||
      (next.readView && (key_->fontScale != next.fontScale || key_->lineHeight != next.lineHeight));
  key_ = next;
  if (barChanged)
    rebuildBar();
  if (bodyChanged)
    rebuildBody();
}

void FlowEditScreen::rebuildBar() {
  clearSlot(barSlot_);
  auto* bar = Gtk::make_managed<FlowEditAppBar>(FlowEditAppBar::Options{
      .flowId = key_->id,
      .showsView = key_->readView,
      .switchLocked = key_->switchLocked,
      .hasFlow = !key_->notFound,
      .onSwitchTap =
          [this] {
            viewOnly_ = !viewOnly_;
            scheduleRefresh();
          },
  });
  barSlot_.pack_start(*bar, Gtk::PACK_SHRINK);
  bar->show_all();
}

void FlowEditScreen::rebuildBody() {
  clearSlot(bodySlot_);
  titleField_ = nullptr;
  if (key_->notFound) {
    auto* label = Gtk::make_managed<Gtk::Label>(tr("app.elementNotFound"));
    label->set_vexpand(true);
    bodySlot_.pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  } else if (key_->readView) {
    auto* view = Gtk::make_managed<PreviewHtml>(titleHtml(key_->viewTitle), settings_.fontScale,
                                                settings_.lineHeight);
    view->set_vexpand(true);
    view->textView().get_accessible()->set_name(tr("flow.view.name"));
    bodySlot_.pack_start(*view, Gtk::PACK_EXPAND_WIDGET);
  } else {
    const FlowDoc& flow = editor_.latest();
    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    titleField_ = Gtk::make_managed<DropTitleField>(
        flow.title, settings_.fontScale,
        [this](const std::string& title) { form_->titleChanged(title); });
    titleField_->get_accessible()->set_name(tr("flow.edit.title"));
    column->pack_start(*titleField_, Gtk::PACK_SHRINK);
    auto* form = Gtk::make_managed<FlowBookForm>(
        flow, useCommonTextSizes().size, [this](const Json& body) { form_->bodyChanged(body); },
        picker_);
    form->set_margin_top(kGap);
    form->set_margin_bottom(kGap);
    form->set_margin_start(8);
    form->set_margin_end(8);
    column->pack_start(*form, Gtk::PACK_SHRINK);
    scroll->add(*column);
    bodySlot_.pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
  }
  bodySlot_.show_all();
}

}  // namespace zorv
