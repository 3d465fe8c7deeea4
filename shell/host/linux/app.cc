#include "app.h"

#include <cstdio>
#include <utility>

namespace olvane::host::gtk {

void note(std::string_view message) {
  std::fprintf(stderr, "olvane: %.*s\n", int(message.size()), message.data());
}

void fail(std::string_view message) { note(message); }

App::App(const HostOptions& options, std::string invokeKey)
    : options(options), invokeKey(std::move(invokeKey)) {}

App::~App() {
  if (pageAnswer) g_cancellable_cancel(pageAnswer.get());
  if (scripts) g_signal_handlers_disconnect_by_data(scripts.get(), this);
  if (context) g_signal_handlers_disconnect_by_data(context.get(), this);
  if (laterStarts) {
    g_signal_handlers_disconnect_by_data(laterStarts.get(), this);
    g_socket_service_stop(laterStarts.get());
    g_socket_listener_close(G_SOCKET_LISTENER(laterStarts.get()));
  }
}

void App::end() {
  ending.reset();
  if (pageAnswer) g_cancellable_cancel(pageAnswer.get());
  if (window) {
    gtk_widget_destroy(GTK_WIDGET(window));
  } else {
    gtk_main_quit();
  }
}

namespace {

// How long a page that does not answer may hold a close it asked for.
constexpr guint kPageAnswerLimitMs = 2000;

gboolean endNow(gpointer self) {
  auto* app = static_cast<App*>(self);
  app->ending.forget();
  app->end();
  return G_SOURCE_REMOVE;
}

void endAtPageAnswer(GObject* view, GAsyncResult* result, gpointer self) {
  GError* raw = nullptr;
  Ref<JSCValue> value =
      adopt(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &raw));
  Error error(raw);
  // Cancelled: the run ended meanwhile, and the app may be gone.
  if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  // From the main loop, not from inside the view's own callback; this also drops
  // the time limit.
  auto* app = static_cast<App*>(self);
  app->ending = Source(g_idle_add(endNow, app));
}

}  // namespace

void App::endSoon() {
  if (pageAnswer) return;
  pageAnswer = adopt(g_cancellable_new());
  ending = Source(g_timeout_add(kPageAnswerLimitMs, endNow, this));
  // A round trip to the page: its answer travels behind every message the page sent
  // before it, so whatever the page asked together with this end (a relaunch beside
  // a close) has been handled when the answer comes. Waiting for the loop to be idle
  // instead lost such a request whenever a busy machine delayed the page's next one.
  if (webView) {
    webkit_web_view_evaluate_javascript(webView, "0", -1, nullptr, nullptr, pageAnswer.get(),
                                        endAtPageAnswer, this);
  }
}

}  // namespace olvane::host::gtk
