// Owning handles for GLib and GObject references, so no return path can leak one.
#pragma once

#include <glib-object.h>

#include <memory>

namespace olvane::host::gtk {

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using Ref = std::unique_ptr<T, ObjectUnref>;

// Takes over a reference the caller already owns (a "transfer full" return).
template <typename T>
Ref<T> adopt(T* object) {
  return Ref<T>(object);
}

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using Error = std::unique_ptr<GError, ErrorFree>;

struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};
using Text = std::unique_ptr<gchar, GFree>;

struct BytesUnref {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
using Bytes = std::unique_ptr<GBytes, BytesUnref>;

}  // namespace olvane::host::gtk
