#!/usr/bin/env bash
# Publishes a Linux release of the game into a releases folder that the account
# site serves at /telechargements/: the package, its minisign signature and the
# manifest maj.json that running games check.
#
#   tools/release.sh VERSION RELEASES_DIR [--notes TEXT] [--program FILE]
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
# with that key. --program packages a program built elsewhere. Either way the
# program must report VERSION, and the package is verified with minisign before
# the manifest announces it; maj.json is replaced in one step, last.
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
while (($#)); do
  case $1 in
    --notes) notes=$2; shift 2 ;;
    --program) program=$2; shift 2 ;;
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

if [ -z "$program" ]; then
  cmake -S "$repo" -B "$repo/build-release" -DCMAKE_BUILD_TYPE=Release \
    -DOLVANE_RELEASE_PUBLIC_KEY="$(base64 -w0 "$work/release.pub")" \
    -DOLVANE_SITE_URL="$site" >/dev/null
  cmake --build "$repo/build-release" --target olvane --parallel "$(nproc)"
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
minisign -V -q -p "$work/release.pub" -m "$work/$name" -x "$work/$name.minisig"

cp "$work/$name" "$work/$name.minisig" "$releases/"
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
