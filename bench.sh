#!/usr/bin/env bash
# Measures speed and size, side by side in one run, and prints a table:
#   - MD5 throughput, ours against OpenSSL (Google Benchmark, in-process);
#   - instructions of one whole RunCommand (callgrind) and of its MD5 alone;
#   - wall time of out/x64/Vantorel.exe under wine64, and of the shipped
#     out/Vantorel.exe under WoW64 (where the machine runs 32-bit code, else
#     under the 32-bit Wine emulated by qemu-i386; VANTOREL_WINE32 forces
#     either, as for the tests), each against a program that only calls
#     CreateProcessW built for the same machine, with a netsh.exe that exits
#     at once;
#   - the size of out/Vantorel.exe and what it is made of;
#   - whole selections of 1, 10, 50 and 150 paths run by the companion's
#     worker (out/x64/VantorelShell.exe) under wine64 with a netsh stand-in
#     that takes 250 ms, beside the same selections run by a bench-only
#     build of it that runs one netsh at a time;
#   - 150 programs blocked by that worker against the firewall double holding
#     10,000 rules, beside the same selection where the firewall cannot
#     answer;
#   - in the same prefix, with a netsh stand-in that takes no time and a
#     store of 10,000 rules: 300 programs blocked where all of them are
#     already blocked (no netsh), beside 300 programs restored where none of
#     them has a rule (no netsh: the restore's walk of the rules and its
#     matching alone), and 300 blocked programs restored (300 netsh deletes);
#   - the companion's window under wine64 with the firewall double holding
#     10,000 rules, 1,000 of them Vantorel's: from its start until its list
#     is full, beside a bare enumeration of the same store, and the longest
#     it took to answer while it filled its list; the longest and the median
#     answer of its list while the programs' icons and descriptions are
#     looked up; the floor (a program that only shows a window like it,
#     with 1,000 rows it makes up) beside the same bare enumeration; then
#     the same pairs with a store of 10 rules, for the window's own start.
#   ./bench.sh            the table
#   ./bench.sh --summary  only "name value" lines
# BENCH_DIR (default build/bench) holds its builds and wine prefix; OUT_DIR
# (default out) holds the executables measured, which ./build.sh makes when
# they are missing. Benchmarks are not tests: nothing here passes or fails.
set -euo pipefail
cd "$(dirname "$0")"

summary=false
[ "${1:-}" = --summary ] && summary=true
bench=$(realpath -m "${BENCH_DIR:-build/bench}")
out=$(realpath -m "${OUT_DIR:-out}")
python=/usr/bin/python3  # Debian's, which has pefile
jobs=$(nproc)
mkdir -p "$bench"
results=$bench/results.txt
: >"$results"
note() { $summary || echo "bench.sh: $*" >&2; }

if [ ! -f "$out/Vantorel.exe" ] || [ ! -f "$out/x64/Vantorel.exe" ]; then
  note "building the executables"
  ./build.sh >/dev/null
fi

# In-process figures: a Release build like the unit tests'.
note "building the benchmarks"
cmake -S bench -B "$bench/native" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$bench/native" -j "$jobs" >/dev/null

note "MD5 throughput"
# Repetitions in random order, so that a change in the machine's load falls
# on ours and OpenSSL's alike.
"$bench/native/md5_bench" --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_min_time=0.2 \
  --benchmark_out="$bench/md5.json" --benchmark_out_format=json \
  >"$bench/md5_bench.log" 2>&1

note "instructions of one run (callgrind)"
count_instructions() {  # mode, function
  valgrind --tool=callgrind --callgrind-out-file="$bench/callgrind.$1" --toggle-collect="$2" \
    "$bench/native/run_once" "$1" >/dev/null 2>&1 || return 1
  sed -n 's/^totals: *//p' "$bench/callgrind.$1"
}
run=$(count_instructions run 'MeasuredRun*') && md5=$(count_instructions md5 'MeasuredMd5*') ||
  { echo "bench.sh: callgrind failed" >&2; exit 1; }
echo "run_instructions $run" >>"$results"
echo "md5_40_instructions $md5" >>"$results"

# Wall time under Wine, in a prefix of its own whose netsh.exe exits at once:
# the x86-64 build under wine64, and the shipped i686 one under WoW64
# (a copy of wine64 beside Debian's 32-bit Wine, fetched into build/wine32 as
# the tests fetch them) or, where that cache is emulated, under its 32-bit wine
# in a 32-bit prefix, each against the baseline built for its own machine.
# Run in a subshell: it exports the prefix and stops its server on exit.
wall_time() {  # name, compiler, prefix, netsh folder, Vantorel.exe; the environment picks the Wine
  # (BENCH_WINE: the wine binary, default wine64)
  local name=$1 compiler=$2 folder=$4 exe=$5 program
  for program in netsh_standin start_baseline; do
    $compiler -std=c++17 -O2 -mwindows -static -s "bench/$program.cc" \
      -o "$bench/$name-$program.exe" -lshell32 || return 1
  done
  export WINEPREFIX=$3 WINEDEBUG=-all WINEDLLOVERRIDES=netsh.exe=n
  local wine=${BENCH_WINE:-/usr/lib/wine/wine64}
  [ -d "$WINEPREFIX/drive_c/windows/$folder" ] || $wine wineboot -i >/dev/null 2>&1
  cp "$bench/$name-netsh_standin.exe" "$WINEPREFIX/drive_c/windows/$folder/netsh.exe" || return 1
  /usr/lib/wine/wineserver -w  # until the server of wineboot or of an earlier run has ended
  /usr/lib/wine/wineserver -p  # one server for every run, stopped when the subshell ends
  trap '/usr/lib/wine/wineserver -k >/dev/null 2>&1 || true' EXIT
  local vantorel=("$exe" block 'C:\Program Files\Example\bin\example.exe')
  local baseline=("$bench/$name-start_baseline.exe")
  microseconds() {  # command...: runs it under wine, prints its wall time
    local start end
    start=$(date +%s%N)
    "$wine" "$@" >/dev/null 2>&1 || return 1  # status 0: netsh was started
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
    sleep 0.1  # lets the netsh stand-in end before the next run
  }
  local status=0 i a b pairs=21
  # Warm-up: the prefix's files into the page cache; both must start netsh.
  if microseconds "${vantorel[@]}" >/dev/null && microseconds "${baseline[@]}" >/dev/null; then
    for ((i = 0; i < pairs; ++i)); do
      a=$(microseconds "${vantorel[@]}") && b=$(microseconds "${baseline[@]}") ||
        { echo "bench.sh: a timed run failed ($name)" >&2; status=1; break; }
      echo "${name}_pair_us $a $b" >>"$results"
    done
  else
    echo "bench.sh: Vantorel.exe or the baseline did not start netsh under wine ($name)" >&2
    status=1
  fi
  return $status
}
note "wall time under wine64"
(wall_time wine x86_64-w64-mingw32-g++-win32 "$bench/wineprefix" system32 "$out/x64/Vantorel.exe") ||
  exit 1
wine32=$PWD/build/wine32
# Wine's exit status alone proves nothing here (wine64 exits 0 for a 32-bit
# program that never ran): the 32-bit loader must start at all.
if ! tests/wine32/fetch.sh "$wine32"; then
  note "the i686 build not timed: the 32-bit Wine could not be fetched"
  echo "wine_i686_unmeasured 1" >>"$results"
elif [ "$(cat "$wine32/mode")" = emulated ]; then
  note "wall time of the i686 build in 32-bit Wine emulated by qemu-i386 (this machine runs no" \
    "32-bit code, or VANTOREL_WINE32=emulated)"
  echo "wine_i686_emulated 1" >>"$results"
  if "$wine32/wine" --version >/dev/null 2>&1; then
    (BENCH_WINE=$wine32/wine WINEARCH=win32 WINESERVER=/usr/lib/wine/wineserver \
      WINEDLLPATH=$wine32/i386/usr/lib/i386-linux-gnu/wine wall_time wine_i686 \
      i686-w64-mingw32-g++-win32 "$bench/wineprefix-i686-emulated" system32 "$out/Vantorel.exe") ||
      echo "wine_i686_unmeasured 1" >>"$results"
  else
    note "the i686 build not timed: the emulated 32-bit Wine does not start"
    echo "wine_i686_unmeasured 1" >>"$results"
  fi
elif "$wine32/root/usr/lib/wine/wine" --version >/dev/null 2>&1; then
  note "wall time of the i686 build under WoW64, natively"
  # As the tests run it: a 32-bit process of its own under the copy of
  # wine64 beside the 32-bit loader.
  (BENCH_WINE=$wine32/wow64/usr/lib/wine/wine64 WINEDLLPATH=$wine32/root/usr/lib/i386-linux-gnu/wine \
    wall_time wine_i686 \
    i686-w64-mingw32-g++-win32 "$bench/wineprefix-wow64" syswow64 "$out/Vantorel.exe") ||
    echo "wine_i686_unmeasured 1" >>"$results"
else
  note "the i686 build not timed: the native 32-bit Wine does not start"
  echo "wine_i686_unmeasured 1" >>"$results"
fi

# Size: the shipped executable, and a map of the same build to break it down.
note "size of out/Vantorel.exe"
cmake -S . -B "$bench/i686-map" --no-warn-unused-cli -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DVANTOREL_OUT_DIR="$bench/i686-map/out" \
  -DCMAKE_EXE_LINKER_FLAGS="-Wl,-Map=$bench/i686-map/Vantorel.map" >/dev/null
cmake --build "$bench/i686-map" -j "$jobs" --target Vantorel >/dev/null
echo "exe_bytes $(stat -c %s "$out/Vantorel.exe")" >>"$results"
$python bench/map_breakdown.py "$bench/i686-map/Vantorel.map" "$bench/i686-map/out/Vantorel.exe" |
  sed 's/^/size_/' >>"$results"

# Selections: the product's worker beside a build of the same sources that
# runs one netsh at a time (VANTOREL_NETSH_AT_ONCE=1), in one prefix, the
# two alternating. The x86-64 build's test helpers start the worker and close
# its box.
note "selections under wine64 (250 ms netsh)"
cmake -S . -B "$bench/x64-one" --no-warn-unused-cli -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake -DVANTOREL_OUT_DIR="$bench/x64-one/out" \
  -DCMAKE_CXX_FLAGS=-DVANTOREL_NETSH_AT_ONCE=1 >/dev/null
cmake --build "$bench/x64-one" -j "$jobs" --target VantorelShell fake_netsh launch drop_client \
  >/dev/null
rm -rf "$bench/selections"  # a prefix of their own (the harness sets the WINE variables)
$python bench/selection_bench.py "$bench/selections" "$out/x64/VantorelShell.exe" \
  "$bench/x64-one/out/VantorelShell.exe" "$bench/x64-one" >>"$results"

# Asking the firewall: the product's worker blocking 150 programs against
# the firewall double holding 10,000 rules, beside the same selection where
# the firewall cannot answer, alternating in one prefix; then in that prefix
# 300 programs already blocked beside 300 restored with nothing to delete,
# and 300 restored with a delete each, against 10,000 rules.
note "a selection asking the firewall of 10,000 rules, and large restores (firewall double)"
cmake --build build/x64 -j "$jobs" --target firewall_double fake_netsh launch drop_client >/dev/null
rm -rf "$bench/firewall"
$python bench/firewall_bench.py "$bench/firewall" "$out/x64/VantorelShell.exe" "$out" \
  "$PWD/build/x64" >>"$results"

# The window: its list of 1,000 programs read from the firewall double's
# 10,000 rules, beside a bare enumeration of the same store, in one prefix.
note "the window's list under wine64 (10,000 rules, 1,000 of them Vantorel's)"
cmake --build "$PWD/build/x64" -j "$jobs" --target window_client described firewall_double fake_netsh \
  launch >/dev/null
x86_64-w64-mingw32-g++-win32 -std=c++17 -O2 -static -s bench/enumerate_rules.cc \
  -o "$bench/enumerate_rules.exe" -lole32 -loleaut32 -luuid
(cd bench && x86_64-w64-mingw32-windres window_floor.rc -O coff -o "$bench/window_floor.res.o")
x86_64-w64-mingw32-g++-win32 -std=c++17 -O2 -static -s -mwindows bench/window_floor.cc \
  "$bench/window_floor.res.o" -o "$bench/window_floor.exe" -lcomctl32
rm -rf "$bench/window"  # a prefix of its own
$python bench/window_bench.py "$bench/window" "$out" "$PWD/build/x64" "$bench/enumerate_rules.exe" \
  "$bench/window_floor.exe" >>"$results"

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
$python bench/report.py "$bench/md5.json" "$results" "$cpu, $(nproc) CPUs" \
  "$($summary && echo --summary || true)"
