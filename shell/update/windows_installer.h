// How a Windows build hands a verified package to its installer: file names,
// the command line of an NSIS installer or of the Windows Installer, and what to
// tell the player when the shell cannot start it. Plain text work, so it is
// tested here and used as it is by a Windows host.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace olvane::update::windows {

enum class InstallMode { kPassive, kBasicUi, kQuiet };

// The start of the name of the temporary folder a ZIP package is unpacked into.
std::string unpackFolderPrefix(std::string_view appName, std::string_view version);
// The name a bare installer is written under; `extension` is "exe" or "msi".
std::string installerFileName(std::string_view appName, std::string_view version,
                              std::string_view extension);

// One argument as an NSIS installer reads it back: quoted when empty or when it
// holds a space, a tab or a "/" (which would start an installer option), with
// backslashes doubled where the command-line rules would otherwise eat them.
std::string nsisQuoted(std::string_view argument);

// Every argument of the installer, each ready to be joined by single spaces.
// `gameArguments` are the game's own, without the program path; the installer
// passes them to the game it starts again.
std::vector<std::string> nsisArguments(InstallMode mode,
                                       const std::vector<std::string>& gameArguments,
                                       const std::vector<std::string>& installerArguments);

// One of the game's arguments inside the LAUNCHAPPARGS property.
std::string launchAppArgument(std::string_view argument);

struct Command {
  std::string program;
  std::vector<std::string> arguments;  // joined by single spaces
};

// msiexec in the system folder (`systemRoot` is the SYSTEMROOT variable).
Command msiexecCommand(InstallMode mode, std::string_view packagePath,
                       const std::vector<std::string>& gameArguments,
                       const std::vector<std::string>& installerArguments,
                       const std::optional<std::string>& systemRoot);

std::string joinArguments(const std::vector<std::string>& arguments);

// The text for a failed ShellExecuteW, from the code it returned.
// `systemMessage` gives the operating system's own text for a code.
std::string shellExecuteFailure(long code, const std::function<std::string(long)>& systemMessage);

}  // namespace olvane::update::windows
