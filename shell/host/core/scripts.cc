#include "scripts.h"

#include <nlohmann/json.hpp>

namespace olvane::host {

namespace {

// Calls the file's function inside a block, so that no name of the host's
// reaches the page's global scope.
std::string called(std::string_view source, std::string_view arguments) {
  std::string script = "{\nconst hostScript =\n";
  script += source;
  script += "\nhostScript(";
  script += arguments;
  script += ");\n}\n";
  return script;
}

// JSON text is a valid script literal.
std::string literal(std::string_view text) { return nlohmann::json(std::string(text)).dump(); }

}  // namespace

std::string bridgeScript(std::string_view invokeKey, std::string_view windowLabel) {
  return called(kBridgeSource, literal(invokeKey) + ", " + literal(windowLabel));
}

std::string consoleScript() { return called(kConsoleSource, ""); }

}  // namespace olvane::host
