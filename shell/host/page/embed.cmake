# Turns one of the host's page scripts into C++ source at build time:
#   cmake -DSOURCE=bridge.js -DOUTPUT=bridge_js.cc -DNAME=kBridgeSource -P embed.cmake
file(READ "${SOURCE}" text)
string(FIND "${text}" ")olvane_js\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${SOURCE} holds the raw string's closing mark")
endif()
file(WRITE "${OUTPUT}.new"
  "// Generated from ${SOURCE}: edit that file instead.\n"
  "#include \"shell/host/core/scripts.h\"\n\n"
  "namespace olvane::host {\n"
  "const std::string_view ${NAME} = R\"olvane_js(${text})olvane_js\";\n"
  "}  // namespace olvane::host\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
