/*
 * Turns the arguments into a CommandLine in two stages: a loop reads words in any order, then the
 * command, its argument and the combinations of options are checked once all are known. A value
 * that is missing, out of range or unknown stops parsing with a sentence for the user. Nothing is
 * opened or looked up on disk here, so a wrong path shows only when the command runs.
 */
#include "site/src/options.h"

#include <charconv>
#include <set>

#include "site/src/client_address.h"
#include "site/src/cors.h"

namespace olvane::site {

namespace {

// The commands a command line may name. "help" is absent because only --help and -h set it, and
// they return before this set is consulted.
const std::set<std::string> kCommands = {"serve",       "create-account",    "set-password",
                                         "set-profile", "reset-leaderboard", "backup"};

// An option's whole number within its range, or the sentence that gives the range.
Result<int> number(const std::string& option, const std::string& text, int low, int high) {
  // from_chars accepts neither leading spaces nor a plus sign, and reports empty text and overflow
  // as errors.
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Comparing `end` with the end of the text refuses trailing characters: "80x" parses as 80 but
  // stops one short. Both bounds are allowed values.
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return Failure{option + " needs a number from " + std::to_string(low) + " to " +
                   std::to_string(high)};
  }
  return value;
}

}  // namespace

std::string usage() {
  // The three defaults inserted below are read from a fresh CommandLine, so changing them there
  // changes the help too. The other defaults are written out in the text and have to be edited by
  // hand.
  const CommandLine defaults;
  // The text is cut into raw strings around those numbers. Each piece ends with an opening
  // parenthesis and the next begins with the closing one, so `()"` and `R"()` are a printed
  // parenthesis beside a delimiter, not an empty pair.
  return R"(olvane-site: the Olvane account site (accounts, leaderboard, profiles, releases)

Usage:
  olvane-site serve [options]                 serve the site until SIGTERM or Ctrl-C
  olvane-site create-account NAME [--email ADDRESS] [--display-name TEXT] [--avatar URL]
  olvane-site set-password NAME               also signs the account out everywhere
  olvane-site set-profile NAME [--display-name TEXT] [--avatar URL]
  olvane-site reset-leaderboard               every score back to 0; the game hears of it
  olvane-site backup FILE                     consistent copy, safe while the site serves
  olvane-site --help

create-account and set-password read the password from the first line of standard
input (never from the command line, where other users could see it).

Options of every command:
  --database FILE     SQLite database, created when missing (olvane-site.db)
  --postgres CONNINFO PostgreSQL instead (libpq connection string, such as
                      "host=127.0.0.1 dbname=olvane user=olvane"): several site
                      processes may serve from one database; the schema is made
                      or migrated at start; backup runs pg_dump (custom format)

Options of serve:
  --address ADDR      address to listen on (127.0.0.1); plain HTTP only on loopback
  --port N            port (8787); 0 picks a free one
  --cert FILE         HTTPS certificate chain (PEM), with --key
  --key FILE          HTTPS private key (PEM)
  --releases DIR      serves DIR/maj.json at /telechargements/maj.json and the packages
                      beside it at /telechargements/NAME (204 while there is no maj.json)
  --files DIR         serves the pictures of DIR at /api/files/NAME (avatars)
  --game DIR          serves the game for browsers and phones from DIR at /jouer/ (the
                      build's page-site folder; the package installs it)
  --origin ORIGIN     a web origin allowed to call the API; repeat for several. Default:
                      olvane://app (the desktop game) and http://127.0.0.1:8080 (browser mode)
  --token-days N      days a sign-in token lasts ()" +
         std::to_string(defaults.tokenDays) + R"()
  --posts-per-minute N  score posts one account may send a minute ()" +
         std::to_string(defaults.postsPerMinute) + R"()
  --saves-per-minute N  saved games one account may upload a minute ()" +
         std::to_string(defaults.savesPerMinute) + R"()
  --threads N         worker threads, each answering one request that has fully
                      arrived (64)
  --connections-per-address N  connections one client address (an IPv6 /64) may hold
                      open at once (32); behind a reverse proxy, at least the proxy's
  --quiet             no request log (otherwise one line per request on stderr)
  --behind-proxy      behind nginx on this machine: per-address limits use the
                      X-Real-IP header of requests from loopback, and the count of
                      connections per address is left to the proxy

The first line on standard output is "listening on http(s)://ADDRESS:PORT".
Limits: a request's line and headers (after the TLS handshake) must all arrive within
5 s of the connection opening or of its previous answer, 16 KiB at most (408 or 431,
then closed; an idle connection is closed); its body, announced by Content-Length (411
otherwise), within 5 s more plus 1 s per KiB, 16 KiB at most (413 beyond); an answer
must be taken within 10 s plus 1 s per 4 KiB. Connections over the count of their
address, or over what the limit on open files allows, are closed at once. Score posts
beyond --posts-per-minute are refused with 429; sign-in: 10 failures per account
per 15 minutes and 30 attempts per address per minute (429 beyond); sign-up: 5
accounts per address per hour; saved games: --saves-per-minute uploads per account
(429 beyond), 8 KiB of record each (413 beyond). An account keeps its 20 newest saved
games, the newest of each of the last 30 days, and those kept through a conflict in
the last 30 days; backup copies them with everything else.
)";
}

// Options and positional words may be mixed, so `--quiet serve` equals `serve --quiet`. A repeated
// option keeps its last value, except --origin, which collects them. Options are not tied to
// commands: `backup FILE --port 0` parses, and the port is simply not used.
Result<CommandLine> parseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  std::vector<std::string> positional;
  // These two record that the user gave a value, so that the defaults applied after the loop do
  // not override it.
  bool customOrigins = false;
  bool customPerAddress = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Wins over whatever follows, even an unknown option, but an error in an earlier word is
    // reported first.
    if (arg == "--help" || arg == "-h") {
      line.command = "help";
      return line;
    }
    if (arg == "--quiet") {
      line.quiet = true;
      continue;
    }
    if (arg == "--behind-proxy") {
      line.behindProxy = true;
      continue;
    }
    // Only two dashes mark an option; a word with a single dash, other than -h, is taken as a
    // command or its argument.
    if (!arg.starts_with("--")) {
      positional.push_back(arg);
      continue;
    }
    // Every option past this point takes a value. The test comes before the name is recognised, so
    // an unknown option in last place is reported as lacking a value.
    if (i + 1 >= args.size()) return Failure{arg + " needs a value"};
    // The next word is consumed whatever it looks like: `--database --quiet` names a file
    // "--quiet" and does not silence the log.
    const std::string& value = args[++i];
    if (arg == "--database") {
      line.database = value;
    } else if (arg == "--postgres") {
      line.postgres = value;
    } else if (arg == "--address") {
      line.listen.address = value;
    } else if (arg == "--port") {
      auto port = number(arg, value, 0, 65535);
      if (!port) return Failure{port.error()};
      line.listen.port = *port;
    } else if (arg == "--cert") {
      line.listen.certFile = value;
    } else if (arg == "--key") {
      line.listen.keyFile = value;
    } else if (arg == "--threads") {
      auto threads = number(arg, value, 1, 1024);
      if (!threads) return Failure{threads.error()};
      line.listen.threads = *threads;
    } else if (arg == "--connections-per-address") {
      auto connections = number(arg, value, 1, 1'000'000);
      if (!connections) return Failure{connections.error()};
      // The lower bound of 1 guarantees that the cast to an unsigned type never sees a negative
      // number.
      line.listen.limits.perAddress = static_cast<size_t>(*connections);
      customPerAddress = true;
    } else if (arg == "--releases") {
      line.releasesDir = value;
    } else if (arg == "--files") {
      line.filesDir = value;
    } else if (arg == "--game") {
      line.gameDir = value;
    } else if (arg == "--origin") {
      // Origins are given one by one, so a wildcard is refused here instead of being stored as if
      // it were an origin.
      if (value == "*" || value.empty()) return Failure{"--origin needs one exact origin"};
      customOrigins = true;
      line.origins.push_back(value);
    } else if (arg == "--token-days") {
      auto days = number(arg, value, 1, 3650);
      if (!days) return Failure{days.error()};
      line.tokenDays = *days;
    } else if (arg == "--posts-per-minute") {
      auto posts = number(arg, value, 1, 1'000'000);
      if (!posts) return Failure{posts.error()};
      line.postsPerMinute = *posts;
    } else if (arg == "--saves-per-minute") {
      auto saves = number(arg, value, 1, 1'000'000);
      if (!saves) return Failure{saves.error()};
      line.savesPerMinute = *saves;
    } else if (arg == "--email") {
      line.email = value;
    } else if (arg == "--display-name") {
      line.displayName = value;
    } else if (arg == "--avatar") {
      line.avatarUrl = value;
    } else {
      return Failure{"unknown option " + arg};
    }
  }
  if (positional.empty()) return Failure{"no command given"};
  line.command = positional[0];
  if (!kCommands.contains(line.command)) return Failure{"unknown command " + line.command};
  bool takesArgument = line.command != "serve" && line.command != "reset-leaderboard";
  // The count includes the command itself: `backup FILE` has two words, `serve` one. A name with a
  // space must be quoted, or its second half counts as a third word.
  if (positional.size() != (takesArgument ? 2U : 1U)) {
    return Failure{line.command + (takesArgument ? " takes one argument" : " takes no argument")};
  }
  if (takesArgument) line.argument = positional[1];
  // One --origin replaces the default list instead of adding to it, so whoever still wants the
  // defaults has to repeat them.
  if (!customOrigins) line.origins = defaultOrigins();
  // Behind a proxy every connection comes from the proxy, which holds the count per
  // player itself.
  if (line.behindProxy && !customPerAddress) {
    // Equal to the overall maximum, the count per address can no longer be the one that refuses
    // first. A number given by the user is kept.
    line.listen.limits.perAddress = line.listen.limits.maxConnections;
  }
  // True when exactly one of the two is empty. Since this runs for every command, the test below
  // can look at the certificate alone.
  if (line.listen.certFile.empty() != line.listen.keyFile.empty()) {
    return Failure{"--cert and --key go together"};
  }
  // Keeps passwords and sign-in tokens from crossing a network unencrypted. The maintainer's
  // commands listen on nothing and are exempt; --behind-proxy does not lift the rule, as that
  // proxy connects over loopback.
  if (line.command == "serve" && line.listen.certFile.empty() && !isLoopback(line.listen.address)) {
    return Failure{"plain HTTP only on a loopback address: give --cert and --key"};
  }
  return line;
}

}  // namespace olvane::site
