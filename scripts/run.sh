#!/usr/bin/env bash
# Sets up, builds and starts the game in its own window. Without a display it
# says so and offers the browser mode.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display here (neither DISPLAY nor WAYLAND_DISPLAY is set), so the game's"
  echo "window cannot open. Play it in a browser instead:"
  echo "    node tools/serve.mjs build/page"
  exit 1
fi
exec build/olvane "$@"
