/*
 * Wraps the native GTK file chooser in a function that returns at once and passes the answer to a
 * callback later.
 */
#include "ui/screens/data/file_picker.h"

#include <gtkmm/filechoosernative.h>
#include <gtkmm/filefilter.h>

#include "app/translations.h"
#include "ui/frame/ui_context.h"

namespace zorv {

FilePicker nativeFilePicker() {
  return [](const FilePickRequest& request, FilePicked picked) {
    auto chooser = Gtk::FileChooserNative::create(
        request.title, request.save ? Gtk::FILE_CHOOSER_ACTION_SAVE : Gtk::FILE_CHOOSER_ACTION_OPEN,
        tr(request.save ? "app.ux.saveLabel" : "app.ux.openLabel"), tr("app.ux.cancelLabel"));
    if (uiContext().window != nullptr)
      chooser->set_transient_for(appWindow());
    chooser->set_modal(true);
    if (request.save) {
      chooser->set_do_overwrite_confirmation(true);
      chooser->set_current_name(request.proposedName);
    }
    // Patterns and picture formats share one filter, which accepts a file that matches either;
    // with neither, no filter is added and any file can be picked.
    if (!request.patterns.empty() || request.pictures) {
      auto filter = Gtk::FileFilter::create();
      if (!request.patternsName.empty())
        filter->set_name(request.patternsName);
      for (const auto& pattern : request.patterns)
        filter->add_pattern(pattern);
      if (request.pictures)
        filter->add_pixbuf_formats();
      chooser->add_filter(filter);
    }
    // The chooser keeps itself alive through its own handler until it answers.
    chooser->signal_response().connect([chooser, picked = std::move(picked)](int response) mutable {
      std::optional<std::string> path;
      // An accepted answer without a file name counts as a cancel.
      if (response == Gtk::RESPONSE_ACCEPT && !chooser->get_filename().empty())
        path = chooser->get_filename();
      chooser->hide();
      // Let go of the chooser after this handler has returned.
      Glib::signal_idle().connect_once([keep = std::move(chooser)] {});
      // Called last, so the chooser is already hidden if the callback opens something else.
      picked(std::move(path));
    });
    chooser->show();
  };
}

}  // namespace zorv
