/*
 * Prepares what the web view is made from: the folders for its storage, the context that keeps
 * data there or in memory, and the settings. The tuning and the compositing choice vary the
 * result; the other settings are fixed.
 */
#include "web_view_settings.h"

#include <cerrno>
#include <cstring>

#include "shell/config.h"

namespace olvane::host::gtk {

Result<DataFolders> prepareDataFolders() {
  Text data(g_build_filename(g_get_user_data_dir(), config::kIdentifier.data(), nullptr));
  Text cache(g_build_filename(g_get_user_cache_dir(), config::kIdentifier.data(), nullptr));
  // An existing folder counts as success. A new one is open to its owner alone, and the cache
  // folder is only named here, not made.
  if (g_mkdir_with_parents(data.get(), 0700) != 0) {
    return Failure{std::string("cannot create the data folder ") + data.get() + ": " +
                   std::strerror(errno)};
  }
  // The strings are copied before Text frees the originals.
  return DataFolders{data.get(), cache.get()};
}

Ref<WebKitWebContext> makeWebContext(const std::optional<DataFolders>& folders,
                                     const Tuning& tuning) {
  auto data = adopt(folders ? webkit_website_data_manager_new(
                                  "base-data-directory", folders->data.c_str(),
                                  "base-cache-directory", folders->cache.c_str(), nullptr)
                            : webkit_website_data_manager_new_ephemeral());
  // The context holds its own reference to the data manager, so `data` may go at the return.
  auto context = adopt(webkit_web_context_new_with_website_data_manager(data.get()));
  webkit_web_context_set_cache_model(context.get(), tuning.documentViewer
                                                        ? WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER
                                                        : WEBKIT_CACHE_MODEL_WEB_BROWSER);
  return context;
}

Ref<WebKitSettings> makeSettings(const Tuning& tuning, bool compositing) {
  auto settings = adopt(webkit_settings_new());
  WebKitSettings* s = settings.get();
  webkit_settings_set_enable_javascript(s, TRUE);
  // Sound may start before the player's first click or key.
  webkit_settings_set_media_playback_requires_user_gesture(s, FALSE);
  webkit_settings_set_enable_webaudio(s, TRUE);
  webkit_settings_set_enable_fullscreen(s, TRUE);
  webkit_settings_set_enable_html5_local_storage(s, TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(s, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(s, FALSE);
  webkit_settings_set_enable_developer_extras(s, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(s, tuning.consoleToStdout);
  webkit_settings_set_enable_smooth_scrolling(s, tuning.smoothScrolling);
  // ALWAYS and NEVER leave WebKit no choice of its own, so the view follows the decision made at
  // start.
  webkit_settings_set_hardware_acceleration_policy(
      s, compositing ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                     : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  return settings;
}

}  // namespace olvane::host::gtk
