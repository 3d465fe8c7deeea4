// The page's requests: the private scheme, answered from the resources compiled
// into the program and from nothing else.
#pragma once

namespace olvane::host::gtk {

struct App;

// Registers the scheme on the app's web context, secure and open to CORS.
void registerPageScheme(App& app);

}  // namespace olvane::host::gtk
