#!/usr/bin/env bash
# Makes the Debian packages of a build into a folder:
#   olvane_<version>_<arch>.deb       the game, for `apt install`
#   olvane-site_<version>_<arch>.deb  the account site as a system service
#
#   tools/packages.sh BUILD_DIR OUT_DIR
#
# CPack packs what the build's install rules (packaging/CMakeLists.txt) put in
# place, so only the two programs and their icons are built, never the tests.
# The program is the build's own: a package made from a release build updates
# through the package manager, whatever site and key the build holds.
set -euo pipefail
(($# == 2)) || { sed -n '6p' "$0" | sed 's/^#   //' >&2; exit 2; }
build=$(realpath "$1")
out=$2
[ -f "$build/CPackConfig.cmake" ] || { echo "packages: $build is not a configured build" >&2; exit 2; }

cmake --build "$build" --target olvane olvane-site --parallel "$(nproc)"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; exit 1; }
for deb in "$work"/*.deb; do
  mv "$deb" "$out/"
  echo "packages: $out/$(basename "$deb")"
done
