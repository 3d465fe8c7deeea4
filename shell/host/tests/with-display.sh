#!/usr/bin/env bash
# Runs a command on a private Xvfb display with openbox as window manager, then
# stops both. A missing Xvfb or openbox fails the run instead of skipping it.
set -euo pipefail
for tool in Xvfb openbox xprop; do
  command -v "$tool" >/dev/null || { echo "with-display: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
fd_file=$(mktemp)
exec 3<>"$fd_file"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() {
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -f "$fd_file"
}
trap cleanup EXIT
for _ in $(seq 100); do
  [ -s "$fd_file" ] && break
  sleep 0.05
done
display=$(head -n1 "$fd_file" | tr -d '[:space:]')
[ -n "$display" ] || { echo "with-display: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
"$@"
