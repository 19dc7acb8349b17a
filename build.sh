#!/usr/bin/env bash
# Sets up a Debian 12 machine (installs what is missing) and builds:
#   out/Vantorel.exe           the shipped 32-bit Windows executable
#   out/VantorelShell.exe      its shipped 32-bit Explorer companion
#   out/VantorelMenu.dll       its Windows 11 first-menu handler (out/x64/ too)
#   out/x64/                   both for x86-64, run under wine64 by the tests
#   out/Vantorel.msi           the Windows Installer package of the 32-bit executables,
#                              with the Windows 11 handler and its package
#   out/Vantorel-sparse.msix   the Windows 11 package with external location
#   build/native/              the native unit tests
# The same commit gives the same bytes in all of them, wherever and whenever it
# is built: the build time stamps are the commit's time.
set -euo pipefail
cd "$(dirname "$0")"

packages=(
  cmake g++ make libgtest-dev
  g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32
  binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  wine64 libc6-i386 python3-pefile
  msitools wixl
  librsvg2-bin python3-pil icoutils
  clang libclang-rt-14-dev clang-tidy cppcheck valgrind libbenchmark-dev libssl-dev
  git gir1.2-libmsi-1.0 python3-gi python3-yaml openssl
  locales
)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
    || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "build.sh: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi

# osslsigncode signs the Windows 11 package (APPX/MSIX) from version 2.7 on;
# Debian 12's own is 2.5, so it comes from bookworm-backports (2.9 there).
osslsigncode_version=$(dpkg-query -W -f='${Version}' osslsigncode 2>/dev/null || true)
if ! dpkg --compare-versions "${osslsigncode_version:-0}" ge 2.7; then
  echo "build.sh: installing osslsigncode from bookworm-backports"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if ! grep -rqs '^[^#]*bookworm-backports' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "deb http://deb.debian.org/debian bookworm-backports main" |
      $sudo tee /etc/apt/sources.list.d/bookworm-backports.list >/dev/null
  fi
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q -t bookworm-backports osslsigncode
fi

# The locales the Wine tests run programs under (Wine takes the ANSI code
# page and the UI language from LC_ALL, and only from a locale the machine
# has): generated once, only those missing.
test_locales=(en_US de_DE de_AT ja_JP ru_RU pt_BR zh_TW zh_CN el_GR)
missing_locales=()
for name in "${test_locales[@]}"; do
  locale -a 2>/dev/null | grep -qix "$name.utf-\?8" || missing_locales+=("$name")
done
if [ ${#missing_locales[@]} -gt 0 ]; then
  echo "build.sh: generating the locales ${missing_locales[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  for name in "${missing_locales[@]}"; do
    grep -qx "$name.UTF-8 UTF-8" /etc/locale.gen ||
      echo "$name.UTF-8 UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
  done
  $sudo locale-gen >/dev/null
fi

# The time the builds record (the PE header's TimeDateStamp, the package's
# file and summary times): SOURCE_DATE_EPOCH when given, else the time of the
# commit checked out here, else (a source tree outside git) a fixed 1980-01-01,
# the earliest time a cabinet or a zip file can hold.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if [ -e .git ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
  else
    SOURCE_DATE_EPOCH=315532800
  fi
fi
export SOURCE_DATE_EPOCH

# The maker's name and web address, and the package publisher (the signing
# certificate's subject), when given, go to every build alike;
# when not, the defaults of CMakeLists.txt do (a value an earlier build was
# given is taken out of the cache, so that the environment alone decides).
settings=("-DVANTOREL_SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH")
for name in VANTOREL_MAKER_NAME VANTOREL_MAKER_URL VANTOREL_PACKAGE_PUBLISHER; do
  if [ -n "${!name:-}" ]; then
    settings+=("-D$name=${!name}")
  else
    settings+=("-U$name")
  fi
done

jobs=$(nproc)
configure_and_build() {  # build-dir, extra cmake arguments...
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "${settings[@]}" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

configure_and_build build/i686 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
  -DVANTOREL_OUT_DIR="$PWD/out"
configure_and_build build/x64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake \
  -DVANTOREL_OUT_DIR="$PWD/out/x64"
configure_and_build build/native -DVANTOREL_OUT_DIR="$PWD/out"
echo "build.sh: built out/Vantorel.exe, out/VantorelShell.exe, out/x64/ and out/Vantorel.msi (time stamp $SOURCE_DATE_EPOCH)"
