#!/bin/sh
# Runs a command that trusts one more certificate authority, the way the desktop
# program trusts any: through the system's store. WebKitGTK on Debian reads only
# GnuTLS's built-in bundle file and no setting names another, so the command gets a
# private mount namespace in which that file also holds the authority; nothing
# outside the command sees it.
#   with-authority.sh CA.pem COMMAND [ARGUMENT...]
set -eu
store=/etc/ssl/certs/ca-certificates.crt
authority=$1
shift
bundle=$(mktemp)
cat "$store" "$authority" > "$bundle"
exec unshare --mount --propagation private \
  sh -c 'mount --bind "$1" "$2" && rm -f "$1" && shift 2 && exec "$@"' sh "$bundle" "$store" "$@"
