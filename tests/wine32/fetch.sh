#!/usr/bin/env bash
# Fetches Debian's 32-bit Wine files at exactly the installed Wine version and
# unpacks them under a cache folder (build/wine32 unless given), without
# installing anything: a throwaway apt configuration downloads libwine:i386,
# wine32:i386 and the 32-bit libraries Wine loads at run time that the
# machine lacks (FreeType and fontconfig: without them every text measures
# zero), and dpkg-deb unpacks them.
# The 32-bit Wine runs in one of two modes, from VANTOREL_WINE32:
#   native     the machine's own 32-bit mode (fails here when the machine has
#              none);
#   emulated   user-mode emulation: qemu-i386 (qemu-user 10 from
#              bookworm-backports) runs the 32-bit loader in a complete i386
#              root, for machines whose kernel runs no 32-bit code;
#   unset      native where /lib/ld-linux.so.2 runs, else emulated.
#   <cache>/root/usr/lib/i386-linux-gnu/wine   WINEDLLPATH for wine64 (WoW64)
#                                              and for the native 32-bit wine
#   <cache>/root/usr/lib/wine/wine             the 32-bit loader (WINEARCH=win32)
#   <cache>/wow64/usr/lib/wine/wine64          the 64-bit loader that runs the
#                                              WoW64 prefixes: a copy of the
#                                              machine's, beside a copy of the
#                                              32-bit one, as a machine with
#                                              wine32 installed has them
#   <cache>/i386                               emulated: the i386 root (libc,
#                                              Wine and all it links), with its
#                                              own ld.so.cache
#   <cache>/qemu-i386                          emulated: the emulator
#   <cache>/wine                               emulated: starts the 32-bit
#                                              loader of the i386 root under it
#   <cache>/environment                        NAME=value lines every 32-bit
#                                              Wine run takes (the libraries'
#                                              folders, the mode)
#   <cache>/mode                               native or emulated
#   <cache>/version                            what was unpacked: the Wine
#                                              version, this script's layout,
#                                              the mode (and the emulator's
#                                              version)
# Does nothing when the cache already holds them. Exits non-zero, with the
# reason on stderr, when the files cannot be had.
set -euo pipefail
cd "$(dirname "$0")/../.."
cache=${1:-$PWD/build/wine32}
layout=4  # raised when what the cache holds changes

wine_version=$(dpkg-query -W -f='${Version}' libwine 2>/dev/null) || {
  echo "fetch.sh: libwine is not installed: run build.sh first" >&2
  exit 1
}
# 0 where the machine runs 32-bit x86 code; a kernel without it refuses the
# program (126, "Exec format error").
i386_status=0
/lib/ld-linux.so.2 --version >/dev/null 2>&1 || i386_status=$?
case ${VANTOREL_WINE32:-} in
  native)
    if [ "$i386_status" -ne 0 ]; then
      echo "fetch.sh: VANTOREL_WINE32=native, but this machine does not run 32-bit x86 code" \
        "(/lib/ld-linux.so.2 --version exits $i386_status); unset it or set it to emulated" >&2
      # Nor may the tests run what the cache held before, of the other mode.
      rm -f "$cache/mode" "$cache/version"
      exit 1
    fi
    mode=native ;;
  emulated) mode=emulated ;;
  '') if [ "$i386_status" -eq 0 ]; then mode=native; else mode=emulated; fi ;;
  *)
    echo "fetch.sh: VANTOREL_WINE32 must be native, emulated or unset, not \"$VANTOREL_WINE32\"" >&2
    exit 1 ;;
esac
version="$wine_version layout $layout $mode"
if [ -f "$cache/version" ] && [ "$(cut -d ' ' -f 1-4 "$cache/version")" = "$version" ] &&
  [ -x "$cache/root/usr/lib/wine/wine" ] && [ -x "$cache/wow64/usr/lib/wine/wine64" ] &&
  { [ "$mode" = native ] || "$cache/wine" --version >/dev/null 2>&1; }; then
  exit 0
fi

rm -rf "$cache"
mkdir -p "$cache/apt/lists/partial" "$cache/apt/archives/partial" "$cache/debs"
: >"$cache/apt/empty-status"
# Only the package lists of this throwaway state, for both architectures; the
# system's own state and architectures are left alone. The emulator comes
# from bookworm-backports, added to this state only.
apt_options=(
  -o "APT::Architectures::=amd64" -o "APT::Architectures::=i386"
  -o "Dir::State::Lists=$cache/apt/lists" -o "Dir::Cache::archives=$cache/apt/archives"
  -o "Debug::NoLocking=1" -o "APT::Install-Recommends=false" -q
)
if [ "$mode" = emulated ]; then
  # The system's sources, wherever they are listed, and the backports suite.
  mkdir -p "$cache/apt/sources"
  if [ -f /etc/apt/sources.list ]; then
    cp /etc/apt/sources.list "$cache/apt/sources/system.list"
  fi
  for source in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    if [ -f "$source" ]; then cp "$source" "$cache/apt/sources/"; fi
  done
  echo "deb http://deb.debian.org/debian bookworm-backports main" >"$cache/apt/sources/backports.list"
  apt_options+=(-o "Dir::Etc::SourceList=$cache/apt/sources/none.list"
    -o "Dir::Etc::SourceParts=$cache/apt/sources")
fi
apt-get "${apt_options[@]}" -o "Dir::State::status=/var/lib/dpkg/status" update >"$cache/apt.log" 2>&1 || {
  echo "fetch.sh: apt-get update for i386 failed (see $cache/apt.log)" >&2
  exit 1
}
# The i386 packages as apt resolves them for a machine that has nothing.
resolve() {  # package...: the i386 packages of their closure, one a line
  apt-get "${apt_options[@]}" -o "Dir::State::status=$cache/apt/empty-status" -s install "$@" \
    2>>"$cache/apt.log" | awk '$1 == "Inst" && $2 ~ /:i386$/ {print $2}'
}
# Natively the C library is the machine's own (libc6-i386), so it and its
# base package are left out of what the font libraries need.
libraries=$(resolve libfreetype6:i386 libfontconfig1:i386 |
  grep -v -x -e libc6:i386 -e gcc-12-base:i386) || true
if [ -z "$libraries" ]; then
  echo "fetch.sh: apt could not resolve the 32-bit FreeType and fontconfig (see $cache/apt.log)" >&2
  exit 1
fi
wine_packages=("libwine:i386=$wine_version" "wine32:i386=$wine_version")
# Emulated, the i386 root holds everything the 32-bit Wine links, the C
# library included.
closure=
if [ "$mode" = emulated ]; then
  closure=$(resolve "${wine_packages[@]}" libfreetype6:i386 libfontconfig1:i386 |
    grep -v -x -e libwine:i386 -e wine32:i386) || true
  if ! grep -q -x libc6:i386 <<<"$closure"; then
    echo "fetch.sh: apt could not resolve what wine32:i386 $wine_version needs (see $cache/apt.log)" >&2
    exit 1
  fi
fi
# shellcheck disable=SC2046,SC2086  # one package a word
(cd "$cache/debs" && apt-get "${apt_options[@]}" -o "Dir::State::status=/var/lib/dpkg/status" download \
  "${wine_packages[@]}" $(echo "$libraries" "$closure" | tr ' ' '\n' | sort -u)) >>"$cache/apt.log" 2>&1 || {
  echo "fetch.sh: could not download libwine:i386 and wine32:i386 at $wine_version with" \
    $libraries $closure "(see $cache/apt.log)" >&2
  exit 1
}
unpack() {  # folder, package...: unpacks the downloaded .debs of those packages
  local folder=$1 package
  shift
  mkdir -p "$folder"
  for package in "$@"; do
    dpkg-deb -x "$cache/debs/${package%%:*}"_*_i386.deb "$folder" || return 1
  done
}
# shellcheck disable=SC2086  # one package a word
unpack "$cache/root" libwine:i386 wine32:i386 $libraries || {
  echo "fetch.sh: could not unpack the downloaded packages into $cache/root" >&2
  exit 1
}
# What wine32's install script does: the system's zlib1.dll beside the i386
# DLLs (wineboot of a 32-bit prefix fails without it).
zlib_dll=/usr/lib/x86_64-linux-gnu/wine/i386-windows/zlib1.dll
cp "$zlib_dll" "$cache/root/usr/lib/i386-linux-gnu/wine/i386-windows/"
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
# symlinks, of the two loaders, so that their own folder is this one. (The
# WoW64 runs need the machine's own 32-bit mode: emulated, they are not run.)
wow64=$cache/wow64/usr/lib
mkdir -p "$wow64/wine" "$wow64/x86_64-linux-gnu" "$wow64/i386-linux-gnu" "$cache/wow64/usr/share"
cp /usr/lib/wine/wine64 "$wow64/wine/wine64"
cp "$cache/root/usr/lib/wine/wine" "$wow64/wine/wine"
ln -s /usr/lib/wine/wineserver "$wow64/wine/wineserver"
ln -s /usr/lib/x86_64-linux-gnu/wine "$wow64/x86_64-linux-gnu/wine"
ln -s "$cache/root/usr/lib/i386-linux-gnu/wine" "$wow64/i386-linux-gnu/wine"
ln -s /usr/share/wine "$cache/wow64/usr/share/wine"
qemu_version=
if [ "$mode" = emulated ]; then
  (cd "$cache/debs" && apt-get "${apt_options[@]}" -o "Dir::State::status=$cache/apt/empty-status" \
    download qemu-user/bookworm-backports) >>"$cache/apt.log" 2>&1 || {
    echo "fetch.sh: could not download qemu-user from bookworm-backports (see $cache/apt.log)" >&2
    exit 1
  }
  # Only the emulator of 32-bit x86 (statically linked).
  dpkg-deb --fsys-tarfile "$cache"/debs/qemu-user_*_amd64.deb |
    tar -x -O ./usr/bin/qemu-i386 >"$cache/qemu-i386" || {
    echo "fetch.sh: could not unpack qemu-i386 from the qemu-user package" >&2
    exit 1
  }
  chmod +x "$cache/qemu-i386"
  # 10 or later: older ones ignore MAP_FIXED_NOREPLACE, so that every Wine
  # process takes about a minute of CPU.
  qemu_version=$("$cache/qemu-i386" --version 2>/dev/null | sed -n 's/^qemu-i386 version \([0-9.]*\).*/\1/p')
  if [ "${qemu_version%%.*}" -lt 10 ] 2>/dev/null || [ -z "$qemu_version" ]; then
    echo "fetch.sh: $cache/qemu-i386 does not run or is older than 10 (\"$qemu_version\")" >&2
    exit 1
  fi
  root=$cache/i386
  # The files it shares with the native layout linked, not copied.
  mkdir -p "$root"
  cp -al "$cache/root/." "$root/"
  # shellcheck disable=SC2046  # one package a word
  unpack "$root" $(echo "$closure" | grep -v -x -F "$libraries") || {
    echo "fetch.sh: could not unpack the downloaded packages into $root" >&2
    exit 1
  }
  rm -rf "$root/usr/share/doc" "$root/usr/share/man" "$root/usr/share/locale" "$root/etc/ld.so.conf.d"
  cp "$zlib_dll" "$root/usr/lib/i386-linux-gnu/wine/i386-windows/"
  # The root's own library cache, so that its loader never takes the
  # machine's 32-bit libraries.
  printf '%s\n' /lib/i386-linux-gnu /usr/lib/i386-linux-gnu >"$root/etc/ld.so.conf"
  ldconfig -r "$root" || {
    echo "fetch.sh: ldconfig could not make the i386 root's library cache" >&2
    exit 1
  }
  # Wine starts each 32-bit process as <its folder>/wine-preloader <its
  # folder>/wine ...: there, this starts the loader under the emulator. The
  # loader must not start itself again through a preloader (there is none
  # under emulation), and takes its libraries from the root alone.
  cat >"$root/usr/lib/wine/wine-preloader" <<EOF
#!/bin/sh
unset LD_LIBRARY_PATH
export WINELOADERNOEXEC=1
exec "$cache/qemu-i386" -L "$root" "\$@"
EOF
  # The first process starts again through that preloader (it handles
  # --version before that).
  cat >"$cache/wine" <<EOF
#!/bin/sh
unset LD_LIBRARY_PATH
exec "$cache/qemu-i386" -L "$root" "$root/usr/lib/wine/wine" "\$@"
EOF
  chmod +x "$root/usr/lib/wine/wine-preloader" "$cache/wine"
  if ! "$cache/wine" --version >/dev/null 2>>"$cache/apt.log"; then
    echo "fetch.sh: the 32-bit Wine does not start under $cache/qemu-i386 (see $cache/apt.log)" >&2
    exit 1
  fi
fi
rm -rf "$cache/debs" "$cache/apt"
# Wine's 32-bit side finds the unpacked libraries there (64-bit programs pass
# over them).
{
  echo "LD_LIBRARY_PATH=$cache/root/usr/lib/i386-linux-gnu:$cache/root/lib/i386-linux-gnu"
  echo "VANTOREL_WINE32=$mode"
} >"$cache/environment"
echo "$mode" >"$cache/mode"
echo "$version${qemu_version:+ qemu $qemu_version}" >"$cache/version"
