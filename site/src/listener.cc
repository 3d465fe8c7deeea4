/*
 * Resolves the address, then tries the results in order until one can be bound and listened on.
 * The caller owns the socket returned; a failure leaves none open.
 */
#include "site/src/listener.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "site/src/client_address.h"

namespace olvane::site {

Result<Listener> listenOn(const std::string& address, int port) {
  std::string where =
      "cannot listen on " + address + (port == 0 ? "" : " port " + std::to_string(port));
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
    return Failure{where};
  }
  // Frees the resolver's list on every way out, including the return inside the loop.
  std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> results(found, freeaddrinfo);
  for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    int socket = ::socket(entry->ai_family, entry->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0) continue;
    int on = 1;
    // Lets a restarted server bind its port while connections of the previous run are still in
    // TIME_WAIT.
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_storage bound{};
    socklen_t size = sizeof bound;
    // Asking the socket for its own address gives the real port when 0 was requested.
    if (bind(socket, entry->ai_addr, entry->ai_addrlen) == 0 && listen(socket, SOMAXCONN) == 0 &&
        getsockname(socket, reinterpret_cast<sockaddr*>(&bound), &size) == 0) {
      return Listener{socket, describeAddress(bound).port};
    }
    close(socket);
  }
  return Failure{where};
}

}  // namespace olvane::site
