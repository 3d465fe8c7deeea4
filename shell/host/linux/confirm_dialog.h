// The page's window.confirm as a GTK question with "Oui" and "Non".
#pragma once

namespace olvane::host::gtk {

struct App;

void connectConfirmDialog(App& app);

}  // namespace olvane::host::gtk
