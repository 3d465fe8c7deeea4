#include "single_instance.h"

#include <fcntl.h>
#include <gdk/gdkx.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "app.h"

namespace olvane::host::gtk {

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for a game that is still starting, or ending, to answer or to
// let the lock go.
constexpr auto kPatience = std::chrono::seconds(5);
constexpr auto kRetryEvery = std::chrono::milliseconds(100);
constexpr std::string_view kShown = "ok\n";

std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

struct FileCloser {
  int file;
  ~FileCloser() {
    if (file >= 0) close(file);
  }
};

// Asks the running game to show its window; why not when it did not.
Result<Done> askToShow(const std::string& socketPath, Clock::time_point until) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socketPath.size() >= sizeof address.sun_path)
    return Failure{"the path of its socket is too long"};
  std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
  FileCloser socketFile{socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
  if (socketFile.file < 0) return Failure{systemError("no socket")};
  if (connect(socketFile.file, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    return Failure{systemError("cannot reach " + socketPath)};
  }
  std::string answer;
  char buffer[8];
  while (answer.size() < kShown.size()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    pollfd ready{socketFile.file, POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, int(left.count())) <= 0)
      return Failure{"it did not answer"};
    const ssize_t length = read(socketFile.file, buffer, sizeof buffer);
    if (length <= 0) return Failure{"it is closing"};
    answer.append(buffer, size_t(length));
  }
  if (answer != kShown) return Failure{"it gave an unknown answer"};
  return Done{};
}

void bringToFront(GtkWindow* window) {
  // A window manager may refuse focus without a recent user time: the server's
  // own time stands for the later start, which the player just made.
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  if (surface && GDK_IS_X11_WINDOW(surface)) {
    gtk_window_present_with_time(window, gdk_x11_get_server_time(surface));
  } else {
    gtk_window_present(window);
  }
}

gboolean onLaterStart(GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
  auto* app = static_cast<App*>(data);
  // A closing game does not answer: the later start then waits for the lock.
  if (!app->window) return TRUE;
  bringToFront(app->window);
  GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
  // A later start that went away before the answer needs none.
  g_output_stream_write_all(out, kShown.data(), kShown.size(), nullptr, nullptr, nullptr);
  return TRUE;
}

}  // namespace

InstanceLock::InstanceLock(int file, std::string socketPath)
    : file_(file), socketPath_(std::move(socketPath)) {}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : file_(std::exchange(other.file_, -1)), socketPath_(std::move(other.socketPath_)) {}

InstanceLock::~InstanceLock() {
  if (file_ < 0) return;
  unlink(socketPath_.c_str());
  close(file_);  // lets the lock go
}

Result<std::optional<InstanceLock>> claimInstance(const std::string& dataFolder) {
  const std::string lockPath = dataFolder + "/instance.lock";
  const std::string socketPath = dataFolder + "/instance.socket";
  const Clock::time_point until = Clock::now() + kPatience;
  for (;;) {
    // Close-on-exec: the web view's processes and a successor must not inherit it.
    const int file = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (file < 0) return Failure{systemError("cannot open " + lockPath)};
    if (flock(file, LOCK_EX | LOCK_NB) == 0) {
      return std::optional<InstanceLock>(std::in_place, file, socketPath);
    }
    const int lockError = errno;
    close(file);
    if (lockError != EWOULDBLOCK) {
      errno = lockError;
      return Failure{systemError("cannot lock " + lockPath)};
    }
    const Result<Done> shown = askToShow(socketPath, until);
    if (shown) return std::optional<InstanceLock>();
    if (Clock::now() >= until) {
      return Failure{
          "Olvane is already running on these saves, but its window could not "
          "be brought to the front: " +
          shown.error()};
    }
    std::this_thread::sleep_for(kRetryEvery);
  }
}

void answerLaterStarts(App& app, const InstanceLock& lock) {
  // Ours under the lock: a file left by a game that was killed goes.
  unlink(lock.socketPath().c_str());
  auto address = adopt(g_unix_socket_address_new(lock.socketPath().c_str()));
  app.laterStarts = adopt(g_socket_service_new());
  GError* raw = nullptr;
  if (!g_socket_listener_add_address(G_SOCKET_LISTENER(app.laterStarts.get()), address.get(),
                                     G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_DEFAULT, nullptr,
                                     nullptr, &raw)) {
    // The game plays all the same; a later start says it cannot reach it.
    Error error(raw);
    fail(std::string("later starts cannot reach this one: ") + error->message);
    app.laterStarts.reset();
    return;
  }
  g_signal_connect(app.laterStarts.get(), "incoming", G_CALLBACK(onLaterStart), &app);
  g_socket_service_start(app.laterStarts.get());
}

}  // namespace olvane::host::gtk
