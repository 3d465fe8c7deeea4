/*
 * Two signal handlers confine the view: one puts the address of each navigation to
 * navigationAllowed, the other makes no view for a new window.
 */
#include "navigation_policy.h"

#include "shell/host/core/grant.h"

namespace olvane::host::gtk {

namespace {

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer) {
  // FALSE leaves the decision to WebKit's default handling, while TRUE says it is settled here.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(navigation);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (navigationAllowed(uri ? uri : "")) return FALSE;
  }
  // A refused address ends here, and so does a new-window action, which matches neither type
  // above.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Null tells WebKit that no new view exists.
GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

}  // namespace

void connectNavigationPolicy(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(onCreate), nullptr);
}

}  // namespace olvane::host::gtk
