// The window icon, from the icon set compiled into the program.
#pragma once

#include <glib.h>

namespace olvane::host::gtk {

// GdkPixbuf list, one per size, for gtk_window_set_icon_list; nullptr when none
// loads (the window then has no icon of its own and nothing is reported).
GList* loadWindowIcons();

}  // namespace olvane::host::gtk
