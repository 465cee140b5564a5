#pragma once

#include <giomm/file.h>
#include <glib.h>
#include <glibmm/refptr.h>
#include <glibmm/ustring.h>
#include <gtkmm/application.h>
#include <gtkmm/applicationwindow.h>

#include <memory>
#include <string>
#include <vector>

#include "app/plugin_channels.h"

namespace zorv {

// The single-instance desktop application: the first process owns the window and the native
// plugins; a later start hands its links to it and exits.
class MyApplication : public Gtk::Application {
 public:
  static Glib::RefPtr<MyApplication> create();

 protected:
  MyApplication();

  bool local_command_line_vfunc(char**& arguments, int& exitStatus) override;
  void on_startup() override;
  void on_activate() override;
  void on_open(const type_vec_files& files, const Glib::ustring& hint) override;

 private:
  void createWindow();
  void onShutdown();
  // SIGTERM, SIGINT and SIGHUP (logout, `kill`, a closed terminal) quit like Ctrl+Q, so pending
  // delayed saves are written before the process ends.
  void watchQuitSignals();
  static gboolean onQuitSignal(gpointer application);
  // Tells on standard error when the shown window has drawn its first frame, once: start-up is
  // timed from outside by this line.
  void reportFirstDraw();

  // The command-line arguments after the program path.
  std::vector<std::string> arguments_;
  std::vector<guint> signalSources_;
  sigc::connection firstDraw_;
  // Declared before the window: the library's widgets may still reach the plugins while the
  // window is torn down.
  std::unique_ptr<PluginRegistry> plugins_;
  std::unique_ptr<Gtk::ApplicationWindow> window_;
};

}  // namespace zorv
