// olvane-site: serves the account site, or runs one maintainer command on its
// database. `olvane-site --help` lists everything.
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <thread>

#include "site/src/account_rows.h"
#include "site/src/name_key.h"
#include "site/src/names.h"
#include "site/src/options.h"
#include "site/src/pages.h"
#include "site/src/pg_limit.h"
#include "site/src/pg_store.h"
#include "site/src/secrets.h"
#include "site/src/server.h"
#include "site/src/site.h"
#include "site/src/sqlite_store.h"

namespace olvane::site {
namespace {

// The first line of standard input, without echo when a person types it.
std::string readPassword() {
  // Input from a pipe or a file gets no prompt, and the terminal calls, which would fail on it,
  // are skipped.
  bool typed = isatty(STDIN_FILENO) != 0;
  termios saved{};
  if (typed) {
    std::cerr << "Mot de passe : " << std::flush;
    tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  std::string password;
  std::getline(std::cin, password);
  if (typed) {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    // With echo off, the Enter that was typed did not move the cursor to a new line.
    std::cerr << "\n";
  }
  // getline removes only the line feed, so a line ended by CR LF would otherwise leave a carriage
  // return in the password.
  if (!password.empty() && password.back() == '\r') password.pop_back();
  return password;
}

// The signals that end the server, from a thread of their own.
sigset_t stopSignals() {
  // Both the mask set in run and the wait in serveSite use this set. They must agree: a signal
  // waited for but not blocked could end the process by its default action.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

// Returns the exit status as well as printing, so a command can end with `return fail(...)`.
int fail(const std::string& text) {
  std::cerr << "olvane-site: " << text << "\n";
  return 1;
}

// An absent or empty avatar passes, which lets an account have no picture.
Result<Done> checkAvatar(const std::optional<std::string>& avatar) {
  if (avatar && !avatar->empty() && !isPictureAddress(*avatar)) {
    return Failure{"the avatar must start with https://, http:// or /api/files/"};
  }
  return Done{};
}

// Everything from the command line is checked before the password is asked for, so a bad option
// fails without anyone typing one. Whether the name or the e-mail address is free is learnt only
// from the store's answer to the creation itself.
int createAccount(Store& store, const CommandLine& line) {
  // The composed form is what gets checked and stored. Broken UTF-8 comes through unchanged, and
  // checkName then refuses it.
  std::string name = composedName(line.argument);
  if (auto checked = checkName(name); !checked) return fail(checked.error());
  if (line.email) {
    if (auto email = checkEmail(*line.email); !email) return fail(email.error());
  }
  if (auto shown = checkDisplayName(line.displayName.value_or("")); !shown) {
    return fail(shown.error());
  }
  if (auto avatar = checkAvatar(line.avatarUrl); !avatar) return fail(avatar.error());
  std::string password = readPassword();
  if (auto secret = checkPassword(password); !secret) return fail(secret.error());
  auto result = store.createAccount({name, line.email.value_or(""), line.displayName.value_or(""),
                                     line.avatarUrl.value_or(""), hashPassword(password)},
                                    wallClockMs());
  if (result == CreateResult::kNameTaken) {
    return fail("the name " + name + " is taken, or one that looks like it");
  }
  if (result == CreateResult::kEmailTaken) return fail("the e-mail address already has an account");
  std::cout << "account " << name << " created\n";
  return 0;
}

int setPassword(Store& store, const CommandLine& line) {
  std::string password = readPassword();
  if (auto secret = checkPassword(password); !secret) return fail(secret.error());
  // The store's answer is also the test that the account exists, so an unknown name is reported
  // only after the password has been read.
  if (!store.setPasswordHash(line.argument, hashPassword(password))) {
    return fail("no account named " + line.argument);
  }
  std::cout << "password of " << line.argument << " changed; its sign-ins are ended\n";
  return 0;
}

int setProfile(Store& store, const CommandLine& line) {
  auto account = store.findAccount(line.argument);
  // An argument that meansEmail recognises is refused even if the lookup found an account: this
  // command goes by name.
  if (!account || meansEmail(line.argument)) {
    return fail("no account named " + line.argument);
  }
  // An omitted option keeps the account's present value, while one given as an empty string
  // replaces it: `--avatar ""` removes the picture and leaves the display name alone.
  std::string displayName = line.displayName.value_or(account->displayName);
  std::string avatar = line.avatarUrl.value_or(account->avatarUrl);
  if (auto shown = checkDisplayName(displayName); !shown) return fail(shown.error());
  if (auto checked = checkAvatar(avatar); !checked) return fail(checked.error());
  store.setProfile(account->name, displayName, avatar);
  std::cout << "profile of " << account->name << " changed\n";
  return 0;
}

int serveSite(Store& store, const CommandLine& line) {
  SiteConfig config;
  // With any other store the cast gives null and makeLimit keeps the default of SiteConfig.
  if (auto* shared = dynamic_cast<PgStore*>(&store)) {
    // Every process on the database counts the same limits.
    config.makeLimit = [shared](std::string_view kind, size_t max, int64_t windowMs) {
      // The lambda keeps a plain pointer to the store, so the store must outlive the site; run
      // owns it until serveSite has returned.
      return std::make_unique<PgLimit>(shared->limitPool(), std::string(kind), max, windowMs);
    };
  }
  config.origins = line.origins;
  config.releasesDir = line.releasesDir;
  config.filesDir = line.filesDir;
  config.gameDir = line.gameDir;
  config.behindProxy = line.behindProxy;
  config.postsPerMinute = static_cast<size_t>(line.postsPerMinute);
  config.savesPerMinute = static_cast<size_t>(line.savesPerMinute);
  config.tokenLifetimeMs = line.tokenDays * kDayMs;
  Site site(store, config);

  sigset_t signals = stopSignals();
  // Writing to a connection the client has closed then fails with an error instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);

  // Empty until serve has been given it. The waiter holds a reference to this variable, not a
  // copy, and calls it once a signal arrives, so it must be filled by then.
  std::function<void()> stop;
  std::thread waiter;
  auto ready = [&](int port) {
    std::string scheme = line.listen.certFile.empty() ? "http" : "https";
    // An IPv6 address goes in brackets so that its colons stay apart from the port's: ::1 on port
    // 8787 prints as [::1]:8787.
    std::string host = line.listen.address.find(':') != std::string::npos
                           ? "[" + line.listen.address + "]"
                           : line.listen.address;
    // std::endl flushes, so a program reading this line through a pipe gets it at once and learns
    // which port was chosen for 0.
    std::cout << "listening on " << scheme << "://" << host << ":" << port << std::endl;
    // Started only once the server is ready; if serve fails earlier there is no thread, hence the
    // joinable test below. It inherits the blocked mask, which sigwait relies on.
    waiter = std::thread([&stop, signals] {
      int received = 0;
      sigwait(&signals, &received);
      stop();
    });
  };
  RequestLog log(line.quiet ? nullptr : stderr, line.behindProxy);
  auto served = serve(site, line.listen, log, ready, stop);
  // After a normal end the waiter has had its signal, so join returns soon and `stop` outlives the
  // call. After a failure no signal may ever come and join could block for good. The thread must
  // be detached then, because destroying a joinable std::thread terminates the process.
  if (waiter.joinable()) {
    if (served) {
      waiter.join();
    } else {
      waiter.detach();
    }
  }
  if (!served) return fail(served.error());
  return 0;
}

// The store the command line names: a PostgreSQL server, else the SQLite file.
Result<std::unique_ptr<Store>> openStore(const CommandLine& line) {
  // Generic over the opened type: turns the result for either concrete store into one holding the
  // base pointer, passing the error text on.
  auto store = [](auto opened) -> Result<std::unique_ptr<Store>> {
    if (!opened) return Failure{opened.error()};
    return std::unique_ptr<Store>(std::move(opened.value()));
  };
  if (line.postgres.empty()) return store(SqliteStore::open(line.database));
  return store(PgStore::open(line.postgres));
}

int run(const std::vector<std::string>& args) {
  auto parsed = parseCommandLine(args);
  if (!parsed) {
    std::cerr << "olvane-site: " << parsed.error() << "\n\n" << usage();
    // A command line that cannot be parsed exits with 2, a command that fails with 1, so scripts
    // can tell them apart.
    return 2;
  }
  const CommandLine& line = *parsed;
  if (line.command == "help") {
    std::cout << usage();
    return 0;
  }
  initSecrets();
  if (line.command == "serve") {
    // Blocked before the store starts its threads, so that they inherit the mask
    // and only the server's waiter takes these signals.
    sigset_t signals = stopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  }
  auto opened = openStore(line);
  if (!opened) return fail(opened.error());
  Store& store = *opened.value();
  if (line.command == "serve") return serveSite(store, line);
  if (line.command == "create-account") return createAccount(store, line);
  if (line.command == "set-password") return setPassword(store, line);
  if (line.command == "set-profile") return setProfile(store, line);
  if (line.command == "reset-leaderboard") {
    int64_t at = store.resetLeaderboard(wallClockMs());
    std::cout << "leaderboard reset at " << at << "\n";
    return 0;
  }
  // Only backup can reach this point, as parseCommandLine refuses unknown commands. A command
  // added to its list needs a branch above, or it would run a backup.
  if (auto backup = store.backupTo(line.argument); !backup) return fail(backup.error());
  std::cout << "backup written to " << line.argument << "\n";
  return 0;
}

}  // namespace
}  // namespace olvane::site

int main(int argc, char** argv) {
  // Exceptions, such as those name_key.cc throws when ICU fails, end as one line on stderr and
  // status 1 instead of std::terminate.
  try {
    return olvane::site::run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& error) {
    std::cerr << "olvane-site: " << error.what() << "\n";
    return 1;
  }
}
