#!/usr/bin/env bash
# Our C++ in one style: every .cc and .h file under common/, shell/ and site/ (generated
# sources live in the build folder and are not ours to style).
#   tools/cpp-style.sh naming BUILD_DIR   one naming style, by clang-tidy (.clang-tidy);
#                                         headers are checked through the files that
#                                         include them, and a file is checked again
#                                         only when it or a header it includes
#                                         changed (tools/cpp-naming.mjs)
#   tools/cpp-style.sh format             clang-format leaves every file unchanged
set -euo pipefail
cd "$(dirname "$0")/.."
check=${1:?naming or format}
mapfile -t sources < <(find common shell site -type f \( -name '*.cc' -o -name '*.h' \) 2>/dev/null | sort)
((${#sources[@]})) || { echo "cpp-style: no C++ source found" >&2; exit 1; }
case "$check" in
  naming)
    build=${2:?the build folder}
    command -v clang-tidy >/dev/null || { echo "cpp-style: clang-tidy is missing (scripts/setup.sh installs it)" >&2; exit 1; }
    [ -f "$build/compile_commands.json" ] || { echo "cpp-style: no $build/compile_commands.json" >&2; exit 1; }
    mapfile -t units < <(printf '%s\n' "${sources[@]}" | grep '\.cc$')
    node tools/cpp-naming.mjs "$build" "${units[@]}"
    ;;
  format)
    command -v clang-format >/dev/null || { echo "cpp-style: clang-format is missing (scripts/setup.sh installs it)" >&2; exit 1; }
    clang-format --dry-run --Werror "${sources[@]}"
    ;;
  *)
    echo "cpp-style: naming or format" >&2
    exit 2
    ;;
esac
