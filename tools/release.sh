#!/usr/bin/env bash
# Publishes a Linux release of the game into a releases folder that the account
# site serves at /telechargements/: the package, its minisign signature and the
# manifest maj.json that running games check, and the Debian packages of the
# game and the site.
#
#   tools/release.sh VERSION RELEASES_DIR [--notes TEXT] [--program FILE] [--screenshots DIR]
#
# Settings, from the environment:
#   OLVANE_SITE_URL       https address of the account site (packages are
#                         announced at $OLVANE_SITE_URL/telechargements/...)
#   OLVANE_RELEASE_KEY    the minisign secret key that signs releases
#                         (default ~/.minisign/minisign.key; minisign asks for
#                         its password when it has one)
#
# Without --program it builds the program in build-release/ with the release
# key's public half built in, so the game only ever accepts packages signed
# with that key, and makes from that build olvane_<version>_<arch>.deb and
# olvane-site_<version>_<arch>.deb (tools/packages.sh), each signed with the same
# key. --program publishes a program built elsewhere, and no Debian packages.
# Either way the program must report VERSION, and the package is verified with
# minisign before the manifest announces it; maj.json is replaced in one step,
# last. --screenshots copies the pictures the game's AppStream metainfo names
# from DIR (made by tools/screenshots.mjs) beside the releases.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  sed -n '5p' "$0" | sed 's/^#   //' >&2
  exit 2
}
(($# >= 2)) || usage
version=${1#v}
releases=$2
shift 2
notes=""
program=""
screenshots=""
while (($#)); do
  case $1 in
    --notes) notes=$2; shift 2 ;;
    --program) program=$2; shift 2 ;;
    --screenshots) screenshots=$2; shift 2 ;;
    *) usage ;;
  esac
done

[[ $version =~ ^(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)(-[0-9A-Za-z.-]+)?(\+[0-9A-Za-z.-]+)?$ ]] ||
  { echo "release: $version is not a semantic version" >&2; exit 2; }
site=${OLVANE_SITE_URL:?set OLVANE_SITE_URL to the account site https address}
[[ $site =~ ^https://[^/]+$ ]] || { echo "release: OLVANE_SITE_URL must be https://host" >&2; exit 2; }
secret=${OLVANE_RELEASE_KEY:-$HOME/.minisign/minisign.key}
[ -f "$secret" ] || { echo "release: no secret key at $secret" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
minisign -R -s "$secret" -p "$work/release.pub" >/dev/null

debian_packages=()
if [ -z "$program" ]; then
  cmake -S "$repo" -B "$repo/build-release" -DCMAKE_BUILD_TYPE=Release \
    -DOLVANE_RELEASE_PUBLIC_KEY="$(base64 -w0 "$work/release.pub")" \
    -DOLVANE_SITE_URL="$site" >/dev/null
  "$repo/tools/packages.sh" "$repo/build-release" "$work/debs" >/dev/null
  debian_version=$(sed -E 's/^([0-9]+\.[0-9]+\.[0-9]+)-/\1~/' <<<"$version")
  for deb in "$work"/debs/*.deb; do
    [ "$(dpkg-deb --field "$deb" Version)" = "$debian_version" ] ||
      { echo "release: $(basename "$deb") is not version $debian_version" >&2; exit 1; }
    debian_packages+=("$(basename "$deb")")
    mv "$deb" "$work/"
  done
  program=$repo/build-release/olvane
fi
program=$(realpath "$program")
reported=$("$program" --version)
[ "$reported" = "Olvane $version" ] ||
  { echo "release: the program says \"$reported\", not \"Olvane $version\"" >&2; exit 1; }

arch=$(uname -m)
name="olvane-$version-linux-$arch.zip"
mkdir -p "$work/package" "$releases"
cp "$program" "$work/package/olvane"
chmod 0755 "$work/package/olvane"
(cd "$work/package" && cmake -E tar cf "../$name" --format=zip olvane)

minisign -S -s "$secret" -m "$work/$name" -x "$work/$name.minisig" \
  -t "$(printf 'version:%s\tfile:%s' "$version" "$name")"
# The Debian packages in one signing, so a protected key asks once more only.
if ((${#debian_packages[@]})); then
  (cd "$work" && minisign -S -s "$secret" -t "version:$version" -m "${debian_packages[@]}")
fi
shipped=("$name" "${debian_packages[@]}")
for file in "${shipped[@]}"; do
  minisign -V -q -p "$work/release.pub" -m "$work/$file" -x "$work/$file.minisig"
done

if [ -n "$screenshots" ]; then
  grep -o 'telechargements/[^<]*' "$repo/packaging/game/fr.olvane.clicks.metainfo.xml.in" |
    while read -r address; do cp "$screenshots/${address#telechargements/}" "$releases/"; done
fi
for file in "${shipped[@]}"; do cp "$work/$file" "$work/$file.minisig" "$releases/"; done
SIGNATURE=$(base64 -w0 "$work/$name.minisig") VERSION=$version NOTES=$notes \
  URL="$site/telechargements/$name" KEY="linux-$arch-zip" node -e '
    const e = process.env;
    const manifest = {
      version: e.VERSION,
      pub_date: new Date().toISOString().replace(/\.\d+Z$/, "Z"),
      platforms: { [e.KEY]: { url: e.URL, signature: e.SIGNATURE } },
    };
    if (e.NOTES) manifest.notes = e.NOTES;
    process.stdout.write(JSON.stringify(manifest, null, 2) + "\n");
  ' >"$releases/.maj.json.tmp"
mv "$releases/.maj.json.tmp" "$releases/maj.json"
echo "release: $releases/$name and $releases/maj.json announce $version"
for deb in "${debian_packages[@]}"; do echo "release: $releases/$deb"; done
