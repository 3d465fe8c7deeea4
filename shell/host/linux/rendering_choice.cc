/*
 * Finds the graphics driver's name and feeds it to the choice of compositing. The probe goes from
 * cheap to costly: a look into /dev/dri first, then a short-lived EGL display that is ended again
 * before the name is returned. A failure at any step travels as a Result to decideRendering, which
 * settles the policy.
 */
#include "shell/host/linux/rendering_choice.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string_view>

#include "app.h"

namespace olvane::host::gtk {

namespace {

// Only the name counts, as in "renderD128"; whether the node can be opened is not tried.
bool hasRenderNode() {
  DIR* folder = opendir("/dev/dri");
  if (!folder) return false;
  bool found = false;
  while (dirent* entry = readdir(folder)) {
    if (std::string_view(entry->d_name).starts_with("renderD")) {
      found = true;
      break;
    }
  }
  closedir(folder);
  return found;
}

// An extension list holds NAME as a whole word.
bool lists(const char* extensions, std::string_view name) {
  std::string_view list = extensions ? extensions : "";
  // A hit inside a longer word is passed over and the search resumes one character on. For
  // "EGL_foo" in "EGL_foo_bar EGL_foo", the hit at 0 ends at '_' and fails; the one at 12 ends at
  // 19, the list's size, and counts.
  for (size_t at = list.find(name); at != std::string_view::npos; at = list.find(name, at + 1)) {
    size_t end = at + name.size();
    if ((at == 0 || list[at - 1] == ' ') && (end == list.size() || list[end] == ' ')) return true;
  }
  return false;
}

// eglGetError also resets the error, so this must run before any further EGL call.
std::string eglFailure(const char* step) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%04x", unsigned(eglGetError()));
  return std::string(step) + " (EGL error " + code + ")";
}

}  // namespace

Result<std::string> eglRenderer() {
  // Without a display EGL lists its client extensions, or gives null where it cannot; null reads
  // as an empty list and leads to the default display.
  const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  EGLDisplay display =
      lists(client, "EGL_MESA_platform_surfaceless")
          ? eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
          : eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (display == EGL_NO_DISPLAY) return Failure{eglFailure("EGL has no display")};
  if (!eglInitialize(display, nullptr, nullptr)) {
    return Failure{eglFailure("EGL did not start")};
  }
  // Holds a copy, since EGL owns the strings it returns and the display ends below.
  std::optional<std::string> name;
  if (lists(eglQueryString(display, EGL_EXTENSIONS), "EGL_MESA_query_driver")) {
    auto driverName = reinterpret_cast<PFNEGLGETDISPLAYDRIVERNAMEPROC>(
        eglGetProcAddress("eglGetDisplayDriverName"));
    if (const char* driver = driverName ? driverName(display) : nullptr) name = driver;
  }
  if (!name) {
    const char* vendor = eglQueryString(display, EGL_VENDOR);
    if (vendor) name = vendor;
  }
  // The web view starts its own display later; this one goes with its driver.
  eglTerminate(display);
  eglReleaseThread();
  if (!name) return Failure{"EGL names neither its driver nor its vendor"};
  return *name;
}

Result<std::string> findRenderer() {
  if (!hasRenderNode()) return Failure{"no GPU render node in /dev/dri"};
  return eglRenderer();
}

RenderingPolicy chooseRendering(CompositingChoice choice) {
  // Stays empty if the decision never calls the probe, and the line then names no cost.
  std::optional<std::chrono::duration<double, std::milli>> spent;
  RenderingPolicy policy = decideRendering(choice, [&spent] {
    auto start = std::chrono::steady_clock::now();
    Result<std::string> renderer = findRenderer();
    spent = std::chrono::steady_clock::now() - start;
    return renderer;
  });
  std::string line = renderingLine(policy);
  if (spent) {
    char cost[48];
    std::snprintf(cost, sizeof cost, " (probed in %.2f ms)", spent->count());
    line += cost;
  }
  note(line);
  return policy;
}

}  // namespace olvane::host::gtk
