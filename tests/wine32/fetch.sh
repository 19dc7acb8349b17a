#!/usr/bin/env bash
# Fetches Debian's 32-bit Wine files at exactly the installed Wine version and
# unpacks them under a cache folder (build/wine32 unless given), without
# installing anything: a throwaway apt configuration downloads libwine:i386 and
# wine32:i386, and dpkg-deb unpacks them.
#   <cache>/root/usr/lib/i386-linux-gnu/wine   WINEDLLPATH for wine64 (WoW64)
#                                              and for the 32-bit wine
#   <cache>/root/usr/lib/wine/wine             the 32-bit loader (WINEARCH=win32)
#   <cache>/version                            the version unpacked
# Does nothing when the cache already holds the installed version. Exits
# non-zero, with the reason on stderr, when the files cannot be had.
set -euo pipefail
cd "$(dirname "$0")/../.."
cache=${1:-$PWD/build/wine32}

version=$(dpkg-query -W -f='${Version}' libwine 2>/dev/null) || {
  echo "fetch.sh: libwine is not installed: run build.sh first" >&2
  exit 1
}
if [ -f "$cache/version" ] && [ "$(cat "$cache/version")" = "$version" ] &&
  [ -x "$cache/root/usr/lib/wine/wine" ]; then
  exit 0
fi

rm -rf "$cache"
mkdir -p "$cache/apt/lists/partial" "$cache/apt/archives/partial" "$cache/debs"
# Only the package lists of this throwaway state, for both architectures; the
# system's own state and architectures are left alone.
apt_options=(
  -o "APT::Architectures::=amd64" -o "APT::Architectures::=i386"
  -o "Dir::State::Lists=$cache/apt/lists" -o "Dir::Cache::archives=$cache/apt/archives"
  -o "Dir::State::status=/var/lib/dpkg/status" -o "Debug::NoLocking=1" -q
)
apt-get "${apt_options[@]}" update >"$cache/apt.log" 2>&1 || {
  echo "fetch.sh: apt-get update for i386 failed (see $cache/apt.log)" >&2
  exit 1
}
(cd "$cache/debs" && apt-get "${apt_options[@]}" download \
  "libwine:i386=$version" "wine32:i386=$version") >>"$cache/apt.log" 2>&1 || {
  echo "fetch.sh: could not download libwine:i386 and wine32:i386 at $version (see $cache/apt.log)" >&2
  exit 1
}
mkdir -p "$cache/root"
for deb in "$cache"/debs/*.deb; do
  dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$cache/root"
done
# What wine32's install script does: the system's zlib1.dll beside the i386
# DLLs (wineboot of a 32-bit prefix fails without it).
cp /usr/lib/x86_64-linux-gnu/wine/i386-windows/zlib1.dll \
  "$cache/root/usr/lib/i386-linux-gnu/wine/i386-windows/"
rm -rf "$cache/debs" "$cache/apt"
if [ ! -x "$cache/root/usr/lib/wine/wine" ] ||
  [ ! -d "$cache/root/usr/lib/i386-linux-gnu/wine/i386-windows" ]; then
  echo "fetch.sh: the unpacked packages lack usr/lib/wine/wine or the i386 DLLs" >&2
  exit 1
fi
echo "$version" >"$cache/version"
