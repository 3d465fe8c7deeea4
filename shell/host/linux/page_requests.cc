/*
 * Each request on the private scheme is answered in one pass: its address becomes a path, the
 * app's serve option turns the path into a response, and that response is rebuilt from WebKit's
 * own objects. Registration hands over a plain pointer to the app, so the app must outlive the
 * requests of its web context.
 */
#include "page_requests.h"

#include <gio/gio.h>

#include <string>

#include "app.h"
#include "shell/config.h"
#include "shell/host/core/page_origin.h"

namespace olvane::host::gtk {

namespace {

void onRequest(WebKitURISchemeRequest* request, gpointer data) {
  const auto* app = static_cast<const App*>(data);
  const auto path = pagePathOf(webkit_uri_scheme_request_get_uri(request));
  // "olvane://elsewhere/" has the scheme but is not ours.
  if (!path) {
    Error error(g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such origin"));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  const serving::Response answer = app->options.serve(*path);

  // g_bytes_new copies the body: WebKit may still be reading the stream after this function has
  // returned and `answer` is gone.
  Bytes body(g_bytes_new(answer.body.data(), answer.body.size()));
  auto stream = adopt(g_memory_input_stream_new_from_bytes(body.get()));
  auto response = adopt(webkit_uri_scheme_response_new(stream.get(), gint64(answer.body.size())));
  webkit_uri_scheme_response_set_status(response.get(), guint(answer.status), nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), answer.contentType.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Appending keeps a repeated name as separate headers, where replacing would leave only the last
  // value.
  for (const auto& [name, value] : answer.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes them
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void registerPageScheme(App& app) {
  const std::string scheme(config::kPageScheme);
  webkit_web_context_register_uri_scheme(app.context.get(), scheme.c_str(), onRequest, &app,
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(app.context.get());
  // Unless the scheme counts as secure, WebKit may treat its pages as an insecure context and
  // withhold features from them.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace olvane::host::gtk
