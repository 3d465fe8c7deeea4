/*
 * Replaces the web view with a plain GTK message. The view is moved into app.retiredView, a style
 * provider is added to the screen, and a centred column with a heading, a text and a button takes
 * the view's place. The button closes the window the ordinary way, so the run ends through the
 * window's destroy handler.
 */
#include "crash_notice.h"

#include "app.h"

namespace olvane::host::gtk {

namespace {

// The game's own colours, so the message reads as part of it.
constexpr const char* kStyle =
    ".olvane-notice { background: #09090a; color: #ededeb; }"
    ".olvane-notice label { font-size: 15px; }"
    ".olvane-notice .heading { color: #c6f24e; font-size: 18px; font-weight: bold; }"
    ".olvane-notice button { background: #111112; color: #ededeb; border: 1px solid #2b2b2e;"
    "  box-shadow: none; text-shadow: none; padding: 6px 28px; }"
    ".olvane-notice button:hover, .olvane-notice button:focus { border-color: #c6f24e; }";

void onClose(GtkButton*, gpointer data) {
  auto* app = static_cast<App*>(data);
  if (app->window) gtk_window_close(app->window);
}

GtkWidget* label(const char* text, const char* styleClass) {
  GtkWidget* widget = gtk_label_new(text);
  gtk_label_set_line_wrap(GTK_LABEL(widget), TRUE);
  gtk_label_set_justify(GTK_LABEL(widget), GTK_JUSTIFY_CENTER);
  // Wrapping needs a limit: without one the label would ask for the width of its whole text on one
  // line.
  gtk_label_set_max_width_chars(GTK_LABEL(widget), 60);
  if (styleClass) gtk_style_context_add_class(gtk_widget_get_style_context(widget), styleClass);
  return widget;
}

}  // namespace

void showCrashNotice(App& app) {
  if (!app.window || !app.webView) return;
  // Out of the window but alive until the run ends: WebKit still has work queued
  // for a view whose page died, and a view destroyed under it crashes the program.
  app.retiredView = Ref<WebKitWebView>(WEBKIT_WEB_VIEW(g_object_ref(app.webView)));
  gtk_container_remove(GTK_CONTAINER(app.window), GTK_WIDGET(app.webView));

  auto style = adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(style.get(), kStyle, -1, nullptr);
  // The provider applies to the whole screen, so each rule in kStyle starts with the notice's own
  // class. The screen keeps a reference, and the local one can go at the end of this function.
  gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(GTK_WIDGET(app.window)),
                                            GTK_STYLE_PROVIDER(style.get()),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

  GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 18);
  gtk_style_context_add_class(gtk_widget_get_style_context(page), "olvane-notice");
  GtkWidget* middle = gtk_box_new(GTK_ORIENTATION_VERTICAL, 18);
  gtk_widget_set_valign(middle, GTK_ALIGN_CENTER);
  gtk_widget_set_halign(middle, GTK_ALIGN_CENTER);
  // Expanding gives the column the full height of the page, and its centre alignment then places
  // it in the middle of that space.
  gtk_box_pack_start(GTK_BOX(page), middle, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(middle), label("LE JEU S’EST ARRÊTÉ", "heading"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(middle),
                     label("L’affichage du jeu s’est interrompu plusieurs fois de suite. "
                           "Votre partie est enregistrée : fermez Olvane puis relancez-le.",
                           nullptr),
                     FALSE, FALSE, 0);
  GtkWidget* close = gtk_button_new_with_label("Fermer");
  gtk_widget_set_halign(close, GTK_ALIGN_CENTER);
  g_signal_connect(close, "clicked", G_CALLBACK(onClose), &app);
  gtk_box_pack_start(GTK_BOX(middle), close, FALSE, FALSE, 0);

  // A GtkWindow holds a single child, so this works only because the view was removed above.
  gtk_container_add(GTK_CONTAINER(app.window), page);
  gtk_widget_show_all(page);
  // With the focus on the button, the keyboard alone can close the game.
  gtk_widget_grab_focus(close);
}

}  // namespace olvane::host::gtk
