#!/usr/bin/env bash
# Runs a command on a private Xvfb display with openbox as window manager, then
# stops both. A missing Xvfb or openbox, or one that does not come up, fails the
# run instead of letting the command run without it.
set -euo pipefail
for tool in Xvfb openbox xprop; do
  command -v "$tool" >/dev/null || { echo "with-display: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
work=$(mktemp -d)
# One display starts or stops at a time on this machine: an X server choosing its
# display number while another starts or ends can be left unreachable.
lock="${TMPDIR:-/tmp}/olvane-with-display.lock"
exec 4>"$lock"
flock 4
exec 3<>"$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
cleanup() {
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
  # An X server removes its socket file as it ends: a display starting meanwhile
  # could take the same number and lose its new socket to this end.
  # Still starting, this run holds the lock already (and the X server holds it too).
  flock 4 2>/dev/null || { exec 4>"$lock" && flock 4; }
  kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# A loaded machine can take a while to start either one; a minute is far past that.
for _ in $(seq 1200); do
  [ -s "$work/display" ] || ! kill -0 "$xvfb" 2>/dev/null && break
  sleep 0.05
done
display=$(head -n1 "$work/display" | tr -d '[:space:]')
[ -n "$display" ] || { echo "with-display: Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$display"
# The window list is the last thing openbox sets up, and what the window tests read.
window_list_up() { xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q 'window id'; }
# Now and then openbox, started the moment Xvfb gives its number, cannot open the
# display yet and ends at once: it gets a few more tries while the X server runs.
for _ in 1 2 3 4 5; do
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm=$!
  for _ in $(seq 1200); do
    window_list_up && break
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.05
  done
  if window_list_up || kill -0 "$wm" 2>/dev/null || ! kill -0 "$xvfb" 2>/dev/null; then break; fi
  sleep 0.2
done
if ! window_list_up; then
  echo "with-display: openbox did not come up:" >&2
  cat "$work/openbox.log" "$work/xvfb.log" >&2
  exit 1
fi
flock -u 4
exec 3>&- 4>&-
status=0
"$@" || status=$?
kill -0 "$wm" 2>/dev/null || { echo "with-display: openbox ended during the run:" >&2; cat "$work/openbox.log" >&2; }
exit "$status"
