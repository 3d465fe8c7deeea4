// Owning handles for GLib and GObject references, so no return path can leak one.
#pragma once

#include <glib-object.h>

#include <memory>
#include <utility>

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

// A main-loop source (idle, timeout, signal watch) that ends with its owner, so
// no callback runs on an object that is gone.
class Source {
 public:
  Source() = default;
  explicit Source(guint id) : id_(id) {}
  Source(Source&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  Source& operator=(Source&& other) noexcept {
    if (this != &other) {
      reset();
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  ~Source() { reset(); }

  bool pending() const { return id_ != 0; }
  // Called by a callback that returns G_SOURCE_REMOVE: the loop drops it itself.
  void forget() { id_ = 0; }
  void reset() {
    if (id_ != 0) g_source_remove(std::exchange(id_, 0));
  }

 private:
  guint id_ = 0;
};

}  // namespace olvane::host::gtk
