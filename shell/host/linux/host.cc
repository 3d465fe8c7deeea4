#include "host.h"

#include <errno.h>
#include <gio/gio.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <optional>

#include "gobject.h"
#include "icons.h"
#include "shell/config.h"
#include "shell/host/core/bridge.h"
#include "shell/host/core/grant.h"
#include "shell/host/core/invoke_key.h"
#include "shell/host/core/scripts.h"
#include "shell/host/core/self_check.h"

namespace olvane::host::gtk {

namespace {

constexpr int kResizeBorder = 6;   // px along each edge that resize the window
constexpr int kResizeCorner = 16;  // px from a corner that resize both ways

void fail(const std::string& message) { std::fprintf(stderr, "olvane: %s\n", message.c_str()); }

struct EventFree {
  void operator()(GdkEvent* event) const { gdk_event_free(event); }
};
// The press that started the current pointer action, for a window move that the
// page asks for a moment later.
using EventPtr = std::unique_ptr<GdkEvent, EventFree>;

class Host final : public WindowControl, public Desktop {
 public:
  explicit Host(const HostOptions& options) : options_(options), invokeKey_(makeInvokeKey()) {}

  int run();

  // WindowControl
  bool exists(std::string_view label) const override {
    return window_ != nullptr && label == config::kWindowLabel;
  }
  void minimize(std::string_view) override { gtk_window_iconify(window_); }
  void toggleMaximize(std::string_view) override {
    if (gtk_window_is_maximized(window_)) {
      gtk_window_unmaximize(window_);
    } else {
      gtk_window_maximize(window_);
    }
  }
  void close(std::string_view) override { gtk_window_close(window_); }
  void startDragging(std::string_view) override {
    if (!pressEvent_ || !webView_) return;
    // Too late if the button is already up: the window manager would keep the
    // pointer waiting for a release that already happened.
    GdkModifierType buttons{};
    gdk_window_get_device_position(gtk_widget_get_window(GTK_WIDGET(webView_)),
                                   gdk_event_get_device(pressEvent_.get()), nullptr, nullptr,
                                   &buttons);
    if (!(buttons & GDK_BUTTON1_MASK)) return;
    // The window manager takes the pointer from here on and the release never
    // reaches the web view: end the press for it now, or the page would wait for
    // that release and ignore every later click.
    GdkEvent* release = gdk_event_copy(pressEvent_.get());
    release->type = GDK_BUTTON_RELEASE;
    gtk_widget_event(GTK_WIDGET(webView_), release);
    gdk_event_free(release);
    gdk_seat_ungrab(gdk_event_get_seat(pressEvent_.get()));
    const GdkEventButton& press = pressEvent_->button;
    gtk_window_begin_move_drag(window_, press.button, int(press.x_root), int(press.y_root),
                               press.time);
    pressEvent_.reset();
  }

  // Desktop
  std::optional<std::string> openAddress(std::string_view address) override {
    GError* raw = nullptr;
    std::string uri(address);
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw)) {
      Error error(raw);
      return std::string(error ? error->message : "the address could not be opened");
    }
    return std::nullopt;
  }
  void requestRelaunch() override {
    relaunch_ = true;
    // The page gets its answer first; the loop ends when it reaches this.
    g_idle_add(
        [](gpointer self) -> gboolean {
          static_cast<Host*>(self)->endLoop();
          return G_SOURCE_REMOVE;
        },
        this);
  }

  bool relaunchRequested() const { return relaunch_; }

 private:
  bool prepareDataFolder();
  void buildWebView();
  void buildWindow();
  void addScripts(WebKitUserContentManager* manager);
  void endLoop();
  void finishSelfCheck(int code);

  static void serveRequest(WebKitURISchemeRequest* request, gpointer self);
  static gboolean onBridgeMessage(WebKitUserContentManager*, JSCValue* value,
                                  WebKitScriptMessageReply* reply, gpointer self);
  static void onConsoleMessage(WebKitUserContentManager*, WebKitJavascriptResult* result,
                               gpointer self);
  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self);
  static gboolean onButtonPress(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean onMotion(GtkWidget*, GdkEventMotion* event, gpointer self);
  static gboolean onZoomGesture(GtkWidget*, GdkEvent* event, gpointer);
  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                     gpointer self);
  static void onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session,
                                  gpointer self);
  std::optional<GdkWindowEdge> edgeAt(GtkWidget* view, double x, double y) const;

  const HostOptions& options_;
  const std::string invokeKey_;
  std::string dataFolder_;
  std::string cacheFolder_;
  Ref<WebKitWebContext> context_;
  GtkWindow* window_ = nullptr;       // owned by GTK until destroyed
  WebKitWebView* webView_ = nullptr;  // owned by the window
  EventPtr pressEvent_;
  bool relaunch_ = false;
  bool pageCommitted_ = false;
  int exitCode_ = 0;
  SelfCheckTally tally_;
  bool edgeCursor_ = false;
};

bool Host::prepareDataFolder() {
  Text data(g_build_filename(g_get_user_data_dir(), config::kIdentifier.data(), nullptr));
  Text cache(g_build_filename(g_get_user_cache_dir(), config::kIdentifier.data(), nullptr));
  if (g_mkdir_with_parents(data.get(), 0700) != 0) {
    fail(std::string("cannot create the data folder ") + data.get() + ": " + std::strerror(errno));
    return false;
  }
  dataFolder_ = data.get();
  cacheFolder_ = cache.get();
  return true;
}

void Host::serveRequest(WebKitURISchemeRequest* request, gpointer self) {
  auto* host = static_cast<Host*>(self);
  std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  // Only the private origin is answered; "olvane://elsewhere/" is not ours.
  std::string_view origin = config::kPageOrigin;
  if (!uri.starts_with(origin) || (uri.size() > origin.size() && uri[origin.size()] != '/')) {
    Error error(g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such origin"));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  std::string_view path = uri.substr(origin.size());
  serving::Response answer = host->options_.serve(path.empty() ? "/" : path);

  Bytes body(g_bytes_new(answer.body.data(), answer.body.size()));
  auto stream = adopt(g_memory_input_stream_new_from_bytes(body.get()));
  auto response = adopt(webkit_uri_scheme_response_new(stream.get(), answer.body.size()));
  webkit_uri_scheme_response_set_status(response.get(), answer.status, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes them
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

gboolean Host::onBridgeMessage(WebKitUserContentManager*, JSCValue* value,
                               WebKitScriptMessageReply* reply, gpointer self) {
  auto* host = static_cast<Host*>(self);
  std::string message;
  if (jsc_value_is_string(value)) {
    Text text(jsc_value_to_string(value));
    message = text.get();
  }
  std::string origin =
      host->webView_ ? originOf(webkit_web_view_get_uri(host->webView_) ?: "") : std::string();
  BridgeHost bridge{gameGrant(), host->invokeKey_, *host, *host};
  Answer answer = dispatch(bridge, message, origin);
  if (!answer.ok) {
    webkit_script_message_reply_return_error_message(reply, answer.error.c_str());
    return TRUE;
  }
  JSCContext* js = jsc_value_get_context(value);
  auto result =
      adopt(answer.value.is_null() ? jsc_value_new_null(js)
                                   : jsc_value_new_from_json(js, answer.value.dump().c_str()));
  webkit_script_message_reply_return_value(reply, result.get());
  return TRUE;
}

void Host::onConsoleMessage(WebKitUserContentManager*, WebKitJavascriptResult* result,
                            gpointer self) {
  auto* host = static_cast<Host*>(self);
  Text text(jsc_value_to_string(webkit_javascript_result_get_js_value(result)));
  std::printf("%s\n", text.get());
  std::fflush(stdout);
  if (auto code = host->tally_.take(text.get())) host->finishSelfCheck(*code);
}

void Host::finishSelfCheck(int code) {
  exitCode_ = code;
  if (code != kSelfCheckPassed) {
    fail(std::to_string(tally_.failed) + " of " + std::to_string(kSelfCheckCount) +
         " self-checks failed");
  }
  endLoop();
}

gboolean Host::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                              WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(navigation);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (navigationAllowed(uri ? uri : "")) return FALSE;
  }
  // The game never leaves its origin, opens no window and has no use for
  // frames from elsewhere.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean Host::onScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self) {
  auto* host = static_cast<Host*>(self);
  // Under WebKitWebDriver the driver answers dialogs itself.
  if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_CONFIRM ||
      webkit_web_view_is_controlled_by_automation(view)) {
    return FALSE;
  }
  GtkWidget* box = gtk_message_dialog_new(
      host->window_, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", webkit_script_dialog_get_message(dialog));
  gtk_dialog_add_buttons(GTK_DIALOG(box), "Non", GTK_RESPONSE_NO, "Oui", GTK_RESPONSE_YES, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_NO);
  gtk_window_set_title(GTK_WINDOW(box), config::kWindowTitle.data());
  int response = gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  webkit_script_dialog_confirm_set_confirmed(dialog, response == GTK_RESPONSE_YES);
  return TRUE;
}

std::optional<GdkWindowEdge> Host::edgeAt(GtkWidget* view, double x, double y) const {
  GdkWindowState state = gdk_window_get_state(gtk_widget_get_window(GTK_WIDGET(window_)));
  if (state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) return std::nullopt;
  int width = gtk_widget_get_allocated_width(view);
  int height = gtk_widget_get_allocated_height(view);
  bool left = x < kResizeBorder, right = x >= width - kResizeBorder;
  bool top = y < kResizeBorder, bottom = y >= height - kResizeBorder;
  bool nearLeft = x < kResizeCorner, nearRight = x >= width - kResizeCorner;
  bool nearTop = y < kResizeCorner, nearBottom = y >= height - kResizeCorner;
  if ((top && nearLeft) || (left && nearTop)) return GDK_WINDOW_EDGE_NORTH_WEST;
  if ((top && nearRight) || (right && nearTop)) return GDK_WINDOW_EDGE_NORTH_EAST;
  if ((bottom && nearLeft) || (left && nearBottom)) return GDK_WINDOW_EDGE_SOUTH_WEST;
  if ((bottom && nearRight) || (right && nearBottom)) return GDK_WINDOW_EDGE_SOUTH_EAST;
  if (top) return GDK_WINDOW_EDGE_NORTH;
  if (bottom) return GDK_WINDOW_EDGE_SOUTH;
  if (left) return GDK_WINDOW_EDGE_WEST;
  if (right) return GDK_WINDOW_EDGE_EAST;
  return std::nullopt;
}

const char* cursorName(GdkWindowEdge edge) {
  switch (edge) {
    case GDK_WINDOW_EDGE_NORTH_WEST:
      return "nw-resize";
    case GDK_WINDOW_EDGE_NORTH:
      return "n-resize";
    case GDK_WINDOW_EDGE_NORTH_EAST:
      return "ne-resize";
    case GDK_WINDOW_EDGE_WEST:
      return "w-resize";
    case GDK_WINDOW_EDGE_EAST:
      return "e-resize";
    case GDK_WINDOW_EDGE_SOUTH_WEST:
      return "sw-resize";
    case GDK_WINDOW_EDGE_SOUTH:
      return "s-resize";
    case GDK_WINDOW_EDGE_SOUTH_EAST:
      return "se-resize";
  }
  return "default";
}

// There is no system border: the outer few pixels of the page resize the window.
gboolean Host::onMotion(GtkWidget* view, GdkEventMotion* event, gpointer self) {
  auto* host = static_cast<Host*>(self);
  auto edge = host->edgeAt(view, event->x, event->y);
  if (!edge && !host->edgeCursor_) return FALSE;
  GdkWindow* surface = gtk_widget_get_window(view);
  if (edge) {
    auto cursor =
        adopt(gdk_cursor_new_from_name(gdk_window_get_display(surface), cursorName(*edge)));
    gdk_window_set_cursor(surface, cursor.get());
    host->edgeCursor_ = true;
    return TRUE;  // the page keeps its own cursor out of the border
  }
  gdk_window_set_cursor(surface, nullptr);
  host->edgeCursor_ = false;
  return FALSE;
}

gboolean Host::onButtonPress(GtkWidget* view, GdkEventButton* event, gpointer self) {
  auto* host = static_cast<Host*>(self);
  if (event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY) {
    if (auto edge = host->edgeAt(view, event->x, event->y)) {
      gtk_window_begin_resize_drag(host->window_, *edge, event->button, int(event->x_root),
                                   int(event->y_root), event->time);
      return TRUE;
    }
  }
  host->pressEvent_.reset(event->type == GDK_BUTTON_PRESS
                              ? gdk_event_copy(reinterpret_cast<GdkEvent*>(event))
                              : nullptr);
  return FALSE;
}

// The layout is never scaled by accident: no Ctrl+wheel, no pinch.
gboolean Host::onZoomGesture(GtkWidget*, GdkEvent* event, gpointer) {
  if (event->type == GDK_TOUCHPAD_PINCH) return TRUE;
  if (event->type == GDK_SCROLL && (event->scroll.state & GDK_CONTROL_MASK)) return TRUE;
  return FALSE;
}

void Host::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<Host*>(self)->pageCommitted_ = true;
}

void Host::onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                  gpointer self) {
  auto* host = static_cast<Host*>(self);
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  if (!host->pageCommitted_) {
    fail("the web view could not be created: its web process ended at start");
    host->exitCode_ = 1;
    host->endLoop();
    return;
  }
  fail(reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
           ? "the page's web process ran out of memory"
           : "the page's web process crashed");
}

void Host::onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, config::kProductName.data());
  webkit_application_info_set_version(info, 0, 4, 1);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view",
                   G_CALLBACK(+[](WebKitAutomationSession*, gpointer self) -> WebKitWebView* {
                     return static_cast<Host*>(self)->webView_;
                   }),
                   self);
}

void Host::addScripts(WebKitUserContentManager* manager) {
  const std::string pages = std::string(config::kPageOrigin) + "/*";
  const gchar* const allow[] = {pages.c_str(), nullptr};
  auto add = [&](const std::string& source) {
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
  };
  if (options_.launch.selfCheck) {
    webkit_user_content_manager_register_script_message_handler(
        manager, std::string(kConsoleHandler).c_str());
    g_signal_connect(manager, "script-message-received::olvaneConsole",
                     G_CALLBACK(onConsoleMessage), this);
    add(consoleScript());
  }
  webkit_user_content_manager_register_script_message_handler_with_reply(
      manager, std::string(kBridgeHandler).c_str(), nullptr);
  g_signal_connect(manager, "script-message-with-reply-received::olvane",
                   G_CALLBACK(onBridgeMessage), this);
  add(bridgeScript(invokeKey_, config::kWindowLabel));
  for (const std::string& extra : options_.extraScripts) add(extra);
}

void Host::buildWebView() {
  auto data =
      adopt(webkit_website_data_manager_new("base-data-directory", dataFolder_.c_str(),
                                            "base-cache-directory", cacheFolder_.c_str(), nullptr));
  context_ = adopt(webkit_web_context_new_with_website_data_manager(data.get()));
  WebKitWebContext* context = context_.get();
  webkit_web_context_set_cache_model(context, options_.tuning.documentViewer
                                                  ? WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER
                                                  : WEBKIT_CACHE_MODEL_WEB_BROWSER);
  const std::string scheme(config::kPageScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serveRequest, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  if (options_.launch.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(onAutomationStarted), this);
  }

  auto settings = adopt(webkit_settings_new());
  WebKitSettings* s = settings.get();
  webkit_settings_set_enable_javascript(s, TRUE);
  webkit_settings_set_media_playback_requires_user_gesture(s, FALSE);
  webkit_settings_set_enable_webaudio(s, TRUE);
  webkit_settings_set_enable_fullscreen(s, TRUE);
  webkit_settings_set_enable_html5_local_storage(s, TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(s, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(s, FALSE);
  webkit_settings_set_enable_developer_extras(s, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(s, options_.tuning.consoleToStdout);
  webkit_settings_set_enable_smooth_scrolling(s, options_.tuning.smoothScrolling);
  webkit_settings_set_hardware_acceleration_policy(
      s, options_.tuning.compositing ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                     : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  auto manager = adopt(webkit_user_content_manager_new());
  addScripts(manager.get());

  webView_ = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", s, "user-content-manager",
      manager.get(), "is-controlled-by-automation", gboolean(options_.launch.automation), nullptr));
  GtkWidget* view = GTK_WIDGET(webView_);
  // Files dropped on the window stay with the host: the view is no drop target.
  gtk_drag_dest_unset(view);
  gtk_widget_add_events(view, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK);
  g_signal_connect(view, "button-press-event", G_CALLBACK(onButtonPress), this);
  g_signal_connect(view, "motion-notify-event", G_CALLBACK(onMotion), this);
  g_signal_connect(view, "event", G_CALLBACK(onZoomGesture), nullptr);
  g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), this);
  g_signal_connect(view, "script-dialog", G_CALLBACK(onScriptDialog), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), this);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);
  // The driver of an automated session closes the view when the session ends.
  g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer self) {
                     Host* host = static_cast<Host*>(self);
                     if (host->window_) gtk_window_close(host->window_);
                   }),
                   this);
  g_signal_connect(view, "create",
                   G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* {
                     return nullptr;
                   }),
                   nullptr);
  // The page's full screen is the window's full screen.
  g_signal_connect(view, "enter-fullscreen", G_CALLBACK(+[](WebKitWebView*, gpointer self) {
                     Host* host = static_cast<Host*>(self);
                     if (host->window_) gtk_window_fullscreen(host->window_);
                     return FALSE;
                   }),
                   this);
  g_signal_connect(view, "leave-fullscreen", G_CALLBACK(+[](WebKitWebView*, gpointer self) {
                     Host* host = static_cast<Host*>(self);
                     if (host->window_) gtk_window_unfullscreen(host->window_);
                     return FALSE;
                   }),
                   this);
}

void Host::buildWindow() {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, config::kWindowTitle.data());
  gtk_window_set_decorated(window_, FALSE);
  gtk_window_set_default_size(window_, config::kWindowWidth, config::kWindowHeight);
  GdkGeometry hints{};
  hints.min_width = config::kWindowMinWidth;
  hints.min_height = config::kWindowMinHeight;
  gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  GList* icons = loadWindowIcons();
  if (icons) {
    gtk_window_set_icon_list(window_, icons);
    g_list_free_full(icons, g_object_unref);
  }
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     Host* host = static_cast<Host*>(self);
                     host->window_ = nullptr;
                     host->webView_ = nullptr;
                     gtk_main_quit();
                   }),
                   this);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(webView_));
}

void Host::endLoop() {
  // Ends as a close does: the window and its web view go, then the loop.
  if (window_) {
    gtk_widget_destroy(GTK_WIDGET(window_));
  } else {
    gtk_main_quit();
  }
}

int Host::run() {
  if (!prepareDataFolder()) return 1;
  buildWebView();
  buildWindow();
  gtk_widget_show_all(GTK_WIDGET(window_));
  gtk_window_present(window_);

  std::string page = std::string(config::kPageOrigin) + std::string(config::kPagePath);
  if (options_.launch.selfCheck) {
    page += "#test";
    g_timeout_add_seconds(
        kSelfCheckSeconds,
        [](gpointer self) -> gboolean {
          Host* host = static_cast<Host*>(self);
          fail("the self-check did not finish within " + std::to_string(kSelfCheckSeconds) +
               " s (" + std::to_string(host->tally_.passed + host->tally_.failed) + " of " +
               std::to_string(kSelfCheckCount) + " checks reported)");
          host->exitCode_ = kSelfCheckUnfinished;
          host->endLoop();
          return G_SOURCE_REMOVE;
        },
        this);
  }
  // A session ending (SIGTERM) or Ctrl+C in a terminal closes like the window does.
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    g_unix_signal_add(
        signal,
        [](gpointer self) -> gboolean {
          static_cast<Host*>(self)->endLoop();
          return G_SOURCE_REMOVE;
        },
        this);
  }
  webkit_web_view_load_uri(webView_, page.c_str());
  gtk_main();
  context_.reset();
  return exitCode_;
}

void startSuccessor(const HostOptions& options) {
  std::vector<std::string> command = relaunchCommand(options.executable, options.launch);
  std::vector<gchar*> argv;
  for (std::string& arg : command) argv.push_back(arg.data());
  argv.push_back(nullptr);
  GError* raw = nullptr;
  // A successor that cannot start is not reported: the old process ends all the same.
  if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr,
                     &raw)) {
    Error error(raw);
  }
}

}  // namespace

int run(const HostOptions& options) {
  if (!gtk_init_check(nullptr, nullptr)) {
    fail("no display: the game needs a graphical session (DISPLAY or WAYLAND_DISPLAY)");
    return 1;
  }
  g_set_prgname("olvane");
  g_set_application_name(config::kProductName.data());
  bool relaunch = false;
  int code = 0;
  {
    Host host(options);
    code = host.run();
    relaunch = host.relaunchRequested();
  }
  // Let the web view's processes see the end of the view before a successor
  // opens the same storage.
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  if (relaunch) startSuccessor(options);
  return code;
}

}  // namespace olvane::host::gtk
