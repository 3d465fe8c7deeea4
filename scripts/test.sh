#!/usr/bin/env bash
# Sets up, builds and runs every test: rules, type check, lint, native code, and the
# page in headless Chromium. A missing browser or display makes the run fail.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
ctest --test-dir build --output-on-failure --timeout 900 "$@"
