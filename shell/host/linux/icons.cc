#include "icons.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "gobject.h"
#include "icons_data.h"

namespace olvane::host::gtk {

GList* loadWindowIcons() {
  GList* list = nullptr;
  for (const EmbeddedIcon& icon : embeddedIcons()) {
    auto loader = adopt(gdk_pixbuf_loader_new_with_type("png", nullptr));
    if (!loader) return list;
    bool ok = gdk_pixbuf_loader_write(loader.get(), icon.png, icon.length, nullptr);
    ok = gdk_pixbuf_loader_close(loader.get(), nullptr) && ok;
    GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
    // An image without alpha would not be the 32-bit icon: leave it out.
    if (pixbuf && gdk_pixbuf_get_has_alpha(pixbuf)) {
      list = g_list_append(list, g_object_ref(pixbuf));
    }
  }
  return list;
}

}  // namespace olvane::host::gtk
