/*
 * Runs one PostgreSQL server for the test binary through a helper script. SetUp chooses a folder
 * and a port and keeps the connection string that the script prints; stop, start and TearDown name
 * the server by that same folder. instance() is usable only once SetUp has run, and wipe() needs
 * the server running because it connects to it.
 */
#include "site/tests/test_postgres.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>

#include "site/src/pg.h"

namespace olvane::site {

namespace {

// A loopback port nothing listens on right now.
int freePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still zero here, so the kernel picks a free one, and getsockname reads back which.
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

// Runs the helper script; its standard output, or throws.
std::string script(const std::string& arguments) {
  std::string command = std::string(OLVANE_TEST_POSTGRES) + " " + arguments;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string out;
  std::array<char, 512> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) out += buffer.data();
  // Releasing the pipe first keeps its deleter from closing it twice, and calling pclose here
  // gives the script's exit status.
  if (pclose(pipe.release()) != 0) throw std::runtime_error(command + " failed");
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TestPostgres* current = nullptr;

}  // namespace

TestPostgres& TestPostgres::instance() { return *current; }

void TestPostgres::SetUp() {
  std::random_device random;
  folder_ = (std::filesystem::temp_directory_path() /
             ("olvane-pg-test-" + std::to_string(random()) + std::to_string(random())))
                .string();
  current = this;
  try {
    // Durability is not under test here: no waits for the disk.
    conninfo_ = script("create " + folder_ + " " + std::to_string(freePort()) + " fsync=off");
  } catch (const std::exception& error) {
    FAIL() << "no PostgreSQL for the tests (scripts/setup.sh installs it): " << error.what();
  }
}

void TestPostgres::TearDown() {
  // The folder is named before the script runs, so a failed create is still cleaned up.
  if (!folder_.empty()) script("destroy " + folder_);
}

void TestPostgres::stop() { script("stop " + folder_); }
void TestPostgres::start() { script("start " + folder_); }

void TestPostgres::wipe() {
  PgConnection connection(conninfo_);
  // Dropping the schema takes its tables along; it is created again so that unqualified table
  // names have somewhere to go.
  connection.exec("DROP SCHEMA public CASCADE; CREATE SCHEMA public");
}

}  // namespace olvane::site
