// Owns the desktop clipboard the way a browser does after a copy: it offers "text/html" and
// plain text until it is stopped. Usage: clipboard_owner HTML_FILE TEXT_FILE; prints "ready" once
// the clipboard is taken.
#include <gtk/gtk.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

struct Offer {
  std::string html;
  std::string text;
};

std::string fileText(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void provide(GtkClipboard*, GtkSelectionData* data, guint info, gpointer user) {
  const auto* offer = static_cast<const Offer*>(user);
  if (info == 0) {
    gtk_selection_data_set(data, gdk_atom_intern_static_string("text/html"), 8,
                           reinterpret_cast<const guchar*>(offer->html.data()),
                           static_cast<gint>(offer->html.size()));
  } else {
    gtk_selection_data_set_text(data, offer->text.data(), static_cast<gint>(offer->text.size()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s HTML_FILE TEXT_FILE\n", argv[0]);
    return 2;
  }
  gtk_init(&argc, &argv);
  static Offer offer{fileText(argv[1]), fileText(argv[2])};
  const GtkTargetEntry targets[] = {
      {const_cast<gchar*>("text/html"), 0, 0},
      {const_cast<gchar*>("UTF8_STRING"), 0, 1},
      {const_cast<gchar*>("text/plain;charset=utf-8"), 0, 1},
      {const_cast<gchar*>("text/plain"), 0, 1},
  };
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (!gtk_clipboard_set_with_data(clipboard, targets, G_N_ELEMENTS(targets), provide, nullptr,
                                   &offer))
    return 1;
  std::printf("ready\n");
  std::fflush(stdout);
  gtk_main();
  return 0;
}
