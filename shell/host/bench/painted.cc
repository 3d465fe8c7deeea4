// The host benchmark's eye on painting: how much of a window its program drew over
// a while, as the X server saw it (the Damage extension, one rectangle per drawing
// request). Painting in software is what an idle window costs, so the area drawn
// per second explains the processor time beside it, whatever else the machine does.
//   olvane-bench-painted WINDOW SECONDS
// Prints "painted PIXELS RECTANGLES" once the time is up.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: olvane-bench-painted WINDOW SECONDS\n");
    return 2;
  }
  Window window = std::strtoul(argv[1], nullptr, 0);
  auto until = std::chrono::steady_clock::now() +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                   std::chrono::duration<double>(std::atof(argv[2])));
  Display* display = XOpenDisplay(nullptr);
  if (!display || !window) return 1;
  int damageEvent = 0, damageError = 0;
  if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
    std::fprintf(stderr, "olvane-bench-painted: the X server lacks the Damage extension\n");
    return 1;
  }
  XDamageCreate(display, window, XDamageReportRawRectangles);
  XSync(display, False);

  long long pixels = 0;
  long rectangles = 0;
  for (;;) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != damageEvent + XDamageNotify) continue;
      const XRectangle& area = reinterpret_cast<XDamageNotifyEvent*>(&event)->area;
      pixels += static_cast<long long>(area.width) * area.height;
      ++rectangles;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, int(left.count()));
  }
  std::printf("painted %lld %ld\n", pixels, rectangles);
  XCloseDisplay(display);
  return 0;
}
