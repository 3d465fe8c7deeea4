/*
 * Builds the names, command lines and failure texts for starting a Windows installer, purely from
 * its arguments and without calling the system. The two installers read quotes differently, so
 * each has its own quoting: nsisQuoted escapes with backslashes, launchAppArgument by repeating
 * quotes. Their results are meant to be joined by single spaces and must not be quoted again.
 */
#include "windows_installer.h"

namespace olvane::update::windows {

std::string unpackFolderPrefix(std::string_view appName, std::string_view version) {
  return std::string(appName) + "-" + std::string(version) + "-updater-";
}

std::string installerFileName(std::string_view appName, std::string_view version,
                              std::string_view extension) {
  return std::string(appName) + "-" + std::string(version) + "-installer." + std::string(extension);
}

std::string nsisQuoted(std::string_view argument) {
  bool wrap = argument.empty() || argument.find_first_of(" \t/") != std::string_view::npos;
  std::string out = wrap ? "\"" : "";
  // Backslashes are held back until the next character shows whether they stand before a quote,
  // where they need escaping.
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      // Each waiting backslash is doubled and one more escapes the quote itself: one backslash
      // before a quote becomes three.
      out.append(2 * backslashes + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out += c;
  }
  out.append(wrap ? 2 * backslashes : backslashes, '\\');
  if (wrap) out += '"';
  return out;
}

std::vector<std::string> nsisArguments(InstallMode mode,
                                       const std::vector<std::string>& gameArguments,
                                       const std::vector<std::string>& installerArguments) {
  std::vector<std::string> out;
  if (mode == InstallMode::kPassive) out.push_back("/P");
  if (mode == InstallMode::kQuiet) out.push_back("/S");
  out.push_back("/UPDATE");
  // The basic interface gets none of /P, /S and /R, so its arguments start with /UPDATE /ARGS.
  if (mode != InstallMode::kBasicUi) out.push_back("/R");
  out.push_back("/ARGS");
  for (const auto& argument : gameArguments) out.push_back(nsisQuoted(argument));
  out.insert(out.end(), installerArguments.begin(), installerArguments.end());
  return out;
}

std::string launchAppArgument(std::string_view argument) {
  // The result lands inside the quoted LAUNCHAPPARGS value, where two quotes stand for one: these
  // four leave an empty quoted argument.
  if (argument.empty()) return "\"\"\"\"";
  if (argument.find_first_of(" \"") == std::string_view::npos) return std::string(argument);
  std::string escaped;
  for (char c : argument) escaped += c == '"' ? "\"\"\"\"" : std::string(1, c);
  auto equals = escaped.find('=');
  // Only the value of an option is quoted, so --name=a b becomes --name=""a b"" and the option's
  // name stays outside the quotes.
  if (escaped.starts_with('-') && equals != std::string::npos)
    return escaped.substr(0, equals + 1) + "\"\"" + escaped.substr(equals + 1) + "\"\"";
  return "\"\"" + escaped + "\"\"";
}

Command msiexecCommand(InstallMode mode, std::string_view packagePath,
                       const std::vector<std::string>& gameArguments,
                       const std::vector<std::string>& installerArguments,
                       const std::optional<std::string>& systemRoot) {
  Command command;
  // With the system folder known, the full path keeps the program search out of it; otherwise the
  // bare name has to be looked up.
  command.program = systemRoot ? *systemRoot + "\\System32\\msiexec.exe" : "msiexec.exe";
  const char* ui = mode == InstallMode::kQuiet     ? "/quiet"
                   : mode == InstallMode::kBasicUi ? "/qb+"
                                                   : "/passive";
  command.arguments = {"/i", "\"" + std::string(packagePath) + "\"", ui, "/promptrestart"};
  command.arguments.insert(command.arguments.end(), installerArguments.begin(),
                           installerArguments.end());
  command.arguments.push_back("AUTOLAUNCHAPP=True");
  std::vector<std::string> launchArguments;
  for (const auto& argument : gameArguments) launchArguments.push_back(launchAppArgument(argument));
  // The outer quotes hold all the game's arguments together as one property value, which is why
  // each was escaped for this nesting first.
  command.arguments.push_back("LAUNCHAPPARGS=\"" + joinArguments(launchArguments) + "\"");
  return command;
}

std::string joinArguments(const std::vector<std::string>& arguments) {
  std::string out;
  for (std::size_t i = 0; i < arguments.size(); ++i) out += (i == 0 ? "" : " ") + arguments[i];
  return out;
}

std::string shellExecuteFailure(long code, const std::function<std::string(long)>& systemMessage) {
  switch (code) {
    case 0:
      return "the system is out of memory or resources";
    case 2:
    case 3:
    case 5:
    case 8:
    case 11:
      // These codes agree with the system's own error numbers, such as 2 for a file not found, so
      // the system can word them. From 26 on, ShellExecuteW gives its codes meanings of their own,
      // hence the fixed texts below.
      return systemMessage(code);
    case 26:
      return "a sharing violation occurred";
    case 27:
    case 31:
      return "no application is associated with the installer";
    case 28:
    case 29:
    case 30:
      return "the DDE transaction failed";
    case 32:
      return "the specified DLL was not found";
    default:
      return "ShellExecuteW failed with code " + std::to_string(code);
  }
}

}  // namespace olvane::update::windows
