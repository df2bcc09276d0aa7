#!/usr/bin/env bash
# scripts/build on a tiny project whose configure fails until a needed file appears: the failure
# must show CMake's reason, and the next build, once the file is there, must configure and build.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/scripts"
cp "$repo/scripts/build" "$work/scripts/build"
cat > "$work/CMakeLists.txt" <<'CM'
cmake_minimum_required(VERSION 3.16)
project(probe C)
if(NOT EXISTS ${CMAKE_SOURCE_DIR}/needed.txt)
  message(FATAL_ERROR "needed.txt is missing (stands in for a missing package)")
endif()
add_executable(probe probe.c)
CM
echo 'int main(void) { return 0; }' > "$work/probe.c"

fail() { echo "FAIL: $*" >&2; exit 1; }
export BUILD_DIR=build  # the tiny project's own build folder, whatever the caller's is

if out=$(OMP_NUM_THREADS=1 "$work/scripts/build" 2>&1); then
  fail "the first build succeeded without needed.txt"
fi
grep -q "needed.txt is missing" <<<"$out" || fail "the configure error was not shown: $out"

touch "$work/needed.txt"
out=$(OMP_NUM_THREADS=1 "$work/scripts/build" 2>&1) || fail "the build after the failed configure failed: $out"
[ -x "$work/build/probe" ] || fail "nothing was built: $out"

# A configured tree builds again without configuring.
out=$(OMP_NUM_THREADS=1 "$work/scripts/build" 2>&1) || fail "the rebuild failed: $out"
echo "build after failed configure ok"
