#!/usr/bin/env bash
# Installs everything Olvane needs to build, run and test on Debian 12, then the
# page's npm packages. Safe to run again: it only installs what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config clang libclang-rt-dev clang-tidy clang-format
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver libegl-dev libxi-dev libxtst-dev libxdamage-dev
  libcurl4-openssl-dev libssl-dev openssl libsodium-dev nlohmann-json3-dev libbrotli-dev libzip-dev
  libgtest-dev libgmock-dev minisign
  libcpp-httplib-dev libsqlite3-dev sqlite3 nginx-light wrk
  postgresql-15 postgresql-client-15 libpq-dev libicu-dev
  chromium xvfb openbox xdotool wmctrl x11-utils
  dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0
  gstreamer1.0-plugins-good gstreamer1.0-libav ffmpeg
  dpkg-dev file lintian desktop-file-utils appstream systemd curl python3-gi gir1.2-gtk-3.0
)
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# PostgreSQL refuses to run as root: the site's tests and benchmark start their
# own server as this system user, in a temporary folder it owns.
id -u olvane-pg >/dev/null 2>&1 ||
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin olvane-pg

# npm ci only when the lock file changed since the last install.
stamp=node_modules/.olvane-lock
if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
  npm ci --no-audit --no-fund
  cp package-lock.json "$stamp"
fi
