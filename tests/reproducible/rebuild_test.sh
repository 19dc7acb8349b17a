#!/usr/bin/env bash
# Builds this checkout's commit a second time, with ./build.sh in a fresh clone
# at another path, and compares the executables and VantorelMenu.dll in out/
# and out/x64/, out/Vantorel.msi, the Windows 11 package and the custom
# actions' DLL with the ones here byte for byte; the first difference is
# named by file and offset. Changes to tracked files that are not committed
# yet go into the clone too. Run after ./build.sh here (test.sh does).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
outputs=(Vantorel.exe x64/Vantorel.exe VantorelShell.exe x64/VantorelShell.exe VantorelMenu.dll
  x64/VantorelMenu.dll Vantorel.msi Vantorel-sparse.msix x64/VantorelSetup.dll)
for output in "${outputs[@]}"; do
  [ -f "out/$output" ] || { echo "rebuild_test.sh: out/$output is missing: run ./build.sh first"; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vantorel-rebuild.XXXXXX")
trap 'rm -rf "$work"' EXIT
git clone --quiet --no-checkout "$root" "$work/src"
git -C "$work/src" checkout --quiet --detach "$(git rev-parse HEAD)"
if ! git diff --quiet HEAD --; then
  echo "rebuild_test.sh: with the changes not committed yet"
  git diff --binary HEAD -- | git -C "$work/src" apply
fi

started=$(date +%s)
if ! (cd "$work/src" && ./build.sh) >"$work/build.log" 2>&1; then
  echo "rebuild_test.sh: the second build failed:"
  tail -n 40 "$work/build.log"
  exit 1
fi
echo "rebuild_test.sh: second build in $work/src took $(($(date +%s) - started)) s"

/usr/bin/python3 - "$root/out" "$work/src/out" "${outputs[@]}" <<'PYTHON'
import sys

first_dir, second_dir, names = sys.argv[1], sys.argv[2], sys.argv[3:]
differing = 0
for name in names:
    with open('%s/%s' % (first_dir, name), 'rb') as first, \
            open('%s/%s' % (second_dir, name), 'rb') as second:
        a, b = first.read(), second.read()
    if a == b:
        print('out/%s: the same %d bytes' % (name, len(a)))
        continue
    differing += 1
    offset = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
    print('out/%s DIFFERS: first at offset %d (0x%x); %d and %d bytes'
          % (name, offset, offset, len(a), len(b)))
sys.exit(1 if differing else 0)
PYTHON
