// The benchmark's two programs in one: "ours" is the game's host with a script
// that reports frames on its console; "bare" is a plain WebKitGTK window that
// loads the same page from a file, with no bridge and no scheme.
//   olvane-bench-host ours SCRIPT [--compositing=auto|on|off] [--browser-cache]
//   olvane-bench-host bare SCRIPT PAGE.html
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "shell/host/linux/host.h"

namespace {

std::string readFile(const char* path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int bare(const std::string& script, const char* page) {
  if (!gtk_init_check(nullptr, nullptr)) return 1;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1360, 860);
  gtk_window_set_title(GTK_WINDOW(window), "Olvane");
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  WebKitUserScript* user =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, user);
  webkit_user_script_unref(user);
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(manager);
  g_object_unref(manager);
  webkit_settings_set_enable_write_console_messages_to_stdout(
      webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)), TRUE);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gchar* uri = g_filename_to_uri(page, nullptr, nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri);
  g_free(uri);
  g_unix_signal_add(
      SIGTERM,
      [](gpointer w) -> gboolean {
        gtk_widget_destroy(GTK_WIDGET(w));
        return G_SOURCE_REMOVE;
      },
      window);
  gtk_main();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: olvane-bench-host ours|bare SCRIPT [PAGE|--flags]\n");
    return 2;
  }
  std::string script = readFile(argv[2]);
  if (std::strcmp(argv[1], "bare") == 0 && argc == 4) return bare(script, argv[3]);
  olvane::host::gtk::HostOptions options;
  options.serve = [](std::string_view request) { return olvane::serving::serve(request); };
  options.extraScripts.push_back(script);
  options.tuning.consoleToStdout = true;
  // The flags after SCRIPT are the program's own, the script standing for its name.
  options.launch = olvane::host::parseLaunch(argc - 2, argv + 2);
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--browser-cache") == 0) options.tuning.documentViewer = false;
  }
  return olvane::host::gtk::run(options);
}
