#!/usr/bin/env bash
# Fetches Debian's 32-bit Wine files at exactly the installed Wine version and
# unpacks them under a cache folder (build/wine32 unless given), without
# installing anything: a throwaway apt configuration downloads libwine:i386,
# wine32:i386 and the 32-bit libraries Wine loads at run time that the
# machine lacks (FreeType and fontconfig: without them every text measures
# zero), and dpkg-deb unpacks them.
#   <cache>/root/usr/lib/i386-linux-gnu/wine   WINEDLLPATH for wine64 (WoW64)
#                                              and for the 32-bit wine
#   <cache>/root/usr/lib/wine/wine             the 32-bit loader (WINEARCH=win32)
#   <cache>/wow64/usr/lib/wine/wine64          the 64-bit loader that runs the
#                                              WoW64 prefixes: a copy of the
#                                              machine's, beside a copy of the
#                                              32-bit one, as a machine with
#                                              wine32 installed has them
#   <cache>/environment                        NAME=value lines every 32-bit
#                                              Wine run takes (the libraries'
#                                              folders)
#   <cache>/version                            what was unpacked: the Wine
#                                              version and this script's layout
# Does nothing when the cache already holds them. Exits non-zero, with the
# reason on stderr, when the files cannot be had.
set -euo pipefail
cd "$(dirname "$0")/../.."
cache=${1:-$PWD/build/wine32}
layout=3  # raised when what the cache holds changes

wine_version=$(dpkg-query -W -f='${Version}' libwine 2>/dev/null) || {
  echo "fetch.sh: libwine is not installed: run build.sh first" >&2
  exit 1
}
version="$wine_version layout $layout"
if [ -f "$cache/version" ] && [ "$(cat "$cache/version")" = "$version" ] &&
  [ -x "$cache/root/usr/lib/wine/wine" ] && [ -x "$cache/wow64/usr/lib/wine/wine64" ]; then
  exit 0
fi

rm -rf "$cache"
mkdir -p "$cache/apt/lists/partial" "$cache/apt/archives/partial" "$cache/debs"
: >"$cache/apt/empty-status"
# Only the package lists of this throwaway state, for both architectures; the
# system's own state and architectures are left alone.
apt_options=(
  -o "APT::Architectures::=amd64" -o "APT::Architectures::=i386"
  -o "Dir::State::Lists=$cache/apt/lists" -o "Dir::Cache::archives=$cache/apt/archives"
  -o "Debug::NoLocking=1" -o "APT::Install-Recommends=false" -q
)
apt-get "${apt_options[@]}" -o "Dir::State::status=/var/lib/dpkg/status" update >"$cache/apt.log" 2>&1 || {
  echo "fetch.sh: apt-get update for i386 failed (see $cache/apt.log)" >&2
  exit 1
}
# The i386 packages the font libraries need, as apt resolves them for a
# machine that has nothing; the C library itself is the machine's own
# (libc6-i386), so it and its base package are left out.
libraries=$(apt-get "${apt_options[@]}" -o "Dir::State::status=$cache/apt/empty-status" -s install \
  libfreetype6:i386 libfontconfig1:i386 2>>"$cache/apt.log" |
  awk '$1 == "Inst" && $2 ~ /:i386$/ && $2 != "libc6:i386" && $2 != "gcc-12-base:i386" {print $2}') || true
if [ -z "$libraries" ]; then
  echo "fetch.sh: apt could not resolve the 32-bit FreeType and fontconfig (see $cache/apt.log)" >&2
  exit 1
fi
# shellcheck disable=SC2086  # one package a word
(cd "$cache/debs" && apt-get "${apt_options[@]}" -o "Dir::State::status=/var/lib/dpkg/status" download \
  "libwine:i386=$wine_version" "wine32:i386=$wine_version" $libraries) >>"$cache/apt.log" 2>&1 || {
  echo "fetch.sh: could not download libwine:i386 and wine32:i386 at $wine_version with" \
    $libraries "(see $cache/apt.log)" >&2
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
  [ ! -d "$cache/root/usr/lib/i386-linux-gnu/wine/i386-windows" ] ||
  [ ! -e "$cache/root/usr/lib/i386-linux-gnu/libfreetype.so.6" ]; then
  echo "fetch.sh: the unpacked packages lack usr/lib/wine/wine, the i386 DLLs or FreeType" >&2
  exit 1
fi
# WoW64 as Debian's wine64 and wine32 give it when both are installed: the
# 64-bit loader finds the 32-bit one beside itself (in its own folder, symlinks
# resolved) and starts each 32-bit program with it, a 32-bit process whose
# kernel side is the 64-bit wineserver; each finds its DLLs and data from its
# own folder. The machine's wine64 alone has no 32-bit loader beside it, and
# Wine 8 then runs a 32-bit program in its experimental WoW64 mode instead, in
# which the 32-bit GDI refuses every object (SelectObject fails with
# ERROR_INVALID_HANDLE): no text has a size and no font is drawn. Copies, not
# symlinks, of the two loaders, so that their own folder is this one.
wow64=$cache/wow64/usr/lib
mkdir -p "$wow64/wine" "$wow64/x86_64-linux-gnu" "$wow64/i386-linux-gnu" "$cache/wow64/usr/share"
cp /usr/lib/wine/wine64 "$wow64/wine/wine64"
cp "$cache/root/usr/lib/wine/wine" "$wow64/wine/wine"
ln -s /usr/lib/wine/wineserver "$wow64/wine/wineserver"
ln -s /usr/lib/x86_64-linux-gnu/wine "$wow64/x86_64-linux-gnu/wine"
ln -s "$cache/root/usr/lib/i386-linux-gnu/wine" "$wow64/i386-linux-gnu/wine"
ln -s /usr/share/wine "$cache/wow64/usr/share/wine"
# Wine's 32-bit side finds the unpacked libraries there (64-bit programs pass
# over them).
echo "LD_LIBRARY_PATH=$cache/root/usr/lib/i386-linux-gnu:$cache/root/lib/i386-linux-gnu" >"$cache/environment"
echo "$version" >"$cache/version"
