#!/usr/bin/env bash
# Builds the lookup's fuzz target with clang in its own folder and fuzzes it for a
# bounded time. Without clang or libFuzzer this fails: it never skips quietly.
#   shell/serving/fuzz/run.sh <build folder> <seconds>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
mkdir -p "$1"
build="$(cd "$1" && pwd)"
seconds="$2"

command -v clang++ >/dev/null || { echo "fuzz: clang++ is missing (scripts/setup.sh installs it)" >&2; exit 1; }
[ -f "$build/CMakeCache.txt" ] ||
  cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOLVANE_FUZZ=ON >/dev/null
cmake --build "$build" --target olvane-lookup-fuzzer --parallel "$(nproc)"

# The corpus grows in the build folder; the committed seeds stay as they are.
corpus="$build/lookup-corpus"
mkdir -p "$corpus"
cd "$build"
./shell/serving/olvane-lookup-fuzzer -max_total_time="$seconds" -max_len=4096 \
  -dict="$here/lookup.dict" -print_final_stats=1 "$corpus" "$here/seeds"
