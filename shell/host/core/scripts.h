// The scripts the host adds to the page before its own script runs. Their text
// lives in shell/host/page/ as JavaScript, checked with the page's scripts, and
// is compiled into the program.
#pragma once

#include <string>
#include <string_view>

namespace olvane::host {

inline constexpr std::string_view kBridgeHandler = "olvane";
inline constexpr std::string_view kConsoleHandler = "olvaneConsole";

// The files' text, each one function expression.
extern const std::string_view kBridgeSource;
extern const std::string_view kConsoleSource;

// `hostBridge`, the title strip's window moves, and the link interception.
std::string bridgeScript(std::string_view invokeKey, std::string_view windowLabel);

// Self-check runs only: forwards every console line and uncaught error.
std::string consoleScript();

}  // namespace olvane::host
