#!/usr/bin/env bash
# Builds everything (installing what is missing), checks the code (unit tests
# under AddressSanitizer+UBSan and valgrind, clang-tidy, cppcheck, a second
# build that must give the same bytes, a bounded fuzzing run), then runs every
# test through ctest, the end-to-end ones once for each build (x86-64, and
# the shipped i686 one under WoW64 and in 32-bit Windows, with Debian's
# 32-bit Wine fetched into build/wine32). Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
./build.sh

# Robustness checks, one line each; any finding fails the run.
mkdir -p build/checks
check() {  # name, command...: runs the command, its output kept in build/checks/<name>.log
  local name=$1 log=build/checks/$1.log
  shift
  if "$@" >"$log" 2>&1; then
    echo "test.sh: $name: no finding"
  else
    echo "test.sh: $name: FAILED ($log)"
    tail -n 60 "$log"
    exit 1
  fi
}
sanitize_unit_tests() {
  cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DVANTOREL_OUT_DIR="$PWD/build/asan/out" \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" &&
    cmake --build build/asan -j "$(nproc)" --target unit_tests &&
    ASAN_OPTIONS=detect_leaks=1 build/asan/unit_tests --gtest_brief=1
}
# nouserintercepts: the unit tests' own operator new/delete (which inject
# allocation failures) stay in use; memcheck still sees the malloc/free below.
valgrind_unit_tests() {
  valgrind --tool=memcheck --error-exitcode=1 --leak-check=full \
    --show-leak-kinds=definite,indirect,possible --errors-for-leak-kinds=definite,indirect,possible \
    --soname-synonyms=somalloc=nouserintercepts build/native/unit_tests --gtest_brief=1
}
# The product's sources as the builds compile them (test sources are left out:
# gtest's macros only make noise). The Windows edge is read through the x86-64
# build, with mingw-w64's C++ headers.
sources_of() {  # build-dir, target
  cmake -S . -B "$1" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null &&
    python3 -c 'import json, re, sys
for entry in json.load(open(sys.argv[1] + "/compile_commands.json")):
    output = re.search(r" -o (\S+)", entry["command"]).group(1)
    if sys.argv[2] + ".dir/" in output and entry["file"].endswith(".cc"):
        print(entry["file"])' "$1" "$2"
}
clang_tidy() {
  local core windows mingw_includes=()
  core=$(sources_of build/native vantorel_core && sources_of build/native vantorel_shell_core &&
    sources_of build/native vantorel_setup_core) &&
    windows=$( (sources_of build/x64 Vantorel && sources_of build/x64 VantorelShell && sources_of build/x64 vantorel_shell_win32 &&
      sources_of build/x64 VantorelMenu && sources_of build/x64 VantorelSetup) | sort -u) ||
    return 1
  for dir in $(echo | x86_64-w64-mingw32-g++-win32 -xc++ -E -v - 2>&1 | grep '^ .*include/c++'); do
    mingw_includes+=("--extra-arg=-isystem$dir")
  done
  echo "$core" | xargs -P "$(nproc)" -n 1 clang-tidy --quiet -p build/native &&
    echo "$windows" | xargs -P "$(nproc)" -n 1 clang-tidy --quiet -p build/x64 \
      --extra-arg=--target=x86_64-w64-mingw32 "${mingw_includes[@]}"
}
run_cppcheck() {
  local sources
  sources=$( (sources_of build/native vantorel_core && sources_of build/native vantorel_shell_core &&
    sources_of build/native vantorel_setup_core && sources_of build/x64 Vantorel &&
    sources_of build/x64 VantorelShell && sources_of build/x64 vantorel_shell_win32 &&
    sources_of build/x64 VantorelMenu && sources_of build/x64 VantorelSetup) | sort -u) || return 1
  # shellcheck disable=SC2086  # one path a word
  cppcheck --enable=warning,style,performance,portability --std=c++17 --language=c++ \
    --error-exitcode=1 --inline-suppr --suppress=missingIncludeSystem -I . --quiet \
    $sources fuzz/*.cc bench/*.cc
}
check sanitizers sanitize_unit_tests
check valgrind valgrind_unit_tests
check clang-tidy clang_tidy
check cppcheck run_cppcheck
# The same commit built again with build.sh in a clean clone elsewhere gives
# the same executables and package.
check reproducible tests/reproducible/rebuild_test.sh
if command -v clang++ >/dev/null; then
  fuzz/run.sh 20
else
  echo "test.sh: fuzzing skipped: clang++ is not installed"
fi

# The Wine that runs the i686 build (build/wine32, fetched once per Wine
# version and mode, never installed): natively where this machine runs
# 32-bit x86 code, else under user-mode emulation (qemu-i386 in an i386
# root); VANTOREL_WINE32=native or emulated forces either (tests/wine32/
# fetch.sh). The ctest runs take the mode from that cache. Emulated, the
# WoW64 runs need the machine's 32-bit mode: without it they are listed as
# not run.
wine32_failed=
tests/wine32/fetch.sh "$PWD/build/wine32" ||
  wine32_failed="fetching the 32-bit Wine (tests/wine32/fetch.sh, VANTOREL_WINE32=${VANTOREL_WINE32:-unset}) failed"
if [ -n "$wine32_failed" ]; then
  echo "test.sh: $wine32_failed; the tests of the i686 build will fail"
else
  echo "test.sh: the tests of the i686 build run under $(cat build/wine32/mode) 32-bit Wine" \
    "($(cat build/wine32/version))"
fi
i386_status=0
/lib/ld-linux.so.2 --version >/dev/null 2>&1 || i386_status=$?

status=0
ctest --test-dir build/native --output-on-failure -j "$(nproc)" \
  --output-junit "$PWD/build/native/ctest-results.xml" || status=$?
# What ships must have been tested: a suite of the i686 build listed as not
# run fails the run where this machine runs 32-bit code, and one of the
# 32-bit Windows runs (which emulation covers) fails it everywhere.
not_run=$(python3 -c 'import sys, xml.etree.ElementTree as tree
for case in tree.parse(sys.argv[1]).getroot().iter("testcase"):
    if case.get("status") in ("notrun", "disabled") and "_i686_" in case.get("name"):
        print(case.get("name"))' build/native/ctest-results.xml) || {
  echo "test.sh: could not read ctest's results (build/native/ctest-results.xml)"
  exit 1
}
for suite in $not_run; do
  if [ "$i386_status" -eq 0 ] || [[ $suite == *_i686_32 ]]; then
    echo "test.sh: $suite did not run"
    status=1
  else
    echo "test.sh: $suite not run: this machine does not run 32-bit x86 code, which WoW64 needs"
  fi
done
if [ -n "$wine32_failed" ]; then
  echo "test.sh: FAILED: $wine32_failed"
  status=1
fi
exit "$status"
