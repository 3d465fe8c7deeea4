#!/usr/bin/env bash
# Sets up, builds and runs every test: rules, type check, lint, native code, the page
# in headless Chromium, the desktop windows, the site and the packages. A missing
# browser or display makes the run fail. Tests run side by side, one per core.
#   scripts/test.sh              everything
#   scripts/test.sh --quick      the loop while you work: everything but the tests
#                                labelled `long` (desktop windows, packages, the
#                                fuzzer, the site and the account client on real servers)
# Other arguments go to ctest: scripts/test.sh -R '^page\.'
set -euo pipefail
cd "$(dirname "$0")/.."
selection=()
if [ "${1:-}" = --quick ]; then
  selection=(--label-exclude long)
  shift
fi
scripts/setup.sh
scripts/build.sh
ctest --test-dir build --output-on-failure --timeout 900 --parallel "$(nproc)" "${selection[@]}" "$@"
