// The host benchmark's player: presses the left button where the pointer is, as
// real input through the X server (the XTest extension), at a steady rate, and
// prints the X server's time of each press as the server stamped it, read back
// from its raw input events. On Xorg and Xvfb that time is CLOCK_MONOTONIC in
// milliseconds, the clock the benchmark converts it from.
//   olvane-bench-presses COUNT PER_SECOND
// Prints "press TIME" once per press seen, after the last one.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A finger's press lasts a moment; a press and its release in the same instant
// would be a click no player makes.
constexpr auto kHold = std::chrono::milliseconds(15);

struct Listener {
  Display* display;
  int inputOpcode;
  std::vector<unsigned long> times;

  // Takes the server's events until `until`.
  void readUntil(Clock::time_point until) {
    for (;;) {
      while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        XGenericEventCookie* cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != inputOpcode ||
            !XGetEventData(display, cookie)) {
          continue;
        }
        auto* raw = static_cast<XIRawEvent*>(cookie->data);
        if (raw->evtype == XI_RawButtonPress && raw->detail == 1) times.push_back(raw->time);
        XFreeEventData(display, cookie);
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
      if (left.count() <= 0) return;
      pollfd connection{ConnectionNumber(display), POLLIN, 0};
      poll(&connection, 1, int(left.count()));
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: olvane-bench-presses COUNT PER_SECOND\n");
    return 2;
  }
  int count = std::atoi(argv[1]);
  double perSecond = std::atof(argv[2]);
  Display* display = XOpenDisplay(nullptr);
  if (!display || count <= 0 || perSecond <= 0) return 1;
  int opcode = 0, firstEvent = 0, firstError = 0;
  int testEvent = 0, testError = 0, testMajor = 0, testMinor = 0;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &firstEvent, &firstError) ||
      !XTestQueryExtension(display, &testEvent, &testError, &testMajor, &testMinor)) {
    std::fprintf(stderr, "olvane-bench-presses: the X server lacks XInput 2 or XTest\n");
    return 1;
  }
  // Raw events go to every client that asks, whichever window the pointer is over.
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawButtonPress);
  XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
  XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
  XSync(display, False);

  Listener listener{display, opcode, {}};
  auto period =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1 / perSecond));
  auto next = Clock::now();
  for (int i = 0; i < count; ++i) {
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    listener.readUntil(next + kHold);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    next += period;
    listener.readUntil(next);
  }
  listener.readUntil(Clock::now() + std::chrono::milliseconds(200));
  for (unsigned long time : listener.times) std::printf("press %lu\n", time);
  XCloseDisplay(display);
  return 0;
}
