#!/usr/bin/env bash
# Builds (./build.sh) and writes a release to dist/:
#   Vantorel-<version>.msi          the Windows Installer package
#   Vantorel-<version>-win32.zip    the portable form: Vantorel.exe, README.md,
#                                   LICENSE, THIRD-PARTY-NOTICES
#   SHA256SUMS                      of both, for sha256sum -c
#   winget/                         the package's winget manifests, where the
#                                   release has a web address (below)
#
# Settings, from the environment:
#   VANTOREL_SIGN_CERT, VANTOREL_SIGN_KEY  PEM files of a code-signing
#       certificate (with its chain) and its unencrypted key: the executables,
#       the DLLs and the Windows 11 package (Vantorel-sparse.msix) are signed
#       before they are packed, then the MSI; without them the release is
#       unsigned. The certificate's subject must be the publisher the build
#       gave the Windows 11 package (VANTOREL_PACKAGE_PUBLISHER, by default
#       CN=<maker's name>): Windows registers the package only then.
#   VANTOREL_TIMESTAMP_URL  an RFC 3161 time-stamping service for the
#       signatures.
#   VANTOREL_RELEASE_URL    the web address of the folder the files will be
#       published in (the manifests' InstallerUrl); <maker URL>/releases/<version>
#       when not given; without either (the default build has no maker URL)
#       no winget manifests are written, and release.sh says so.
#   VANTOREL_DIST_DIR       another folder than dist/.
#   VANTOREL_MAKER_NAME, VANTOREL_MAKER_URL, VANTOREL_PACKAGE_PUBLISHER,
#       SOURCE_DATE_EPOCH  as for build.sh.
# Option: --no-build  releases the build that is there (the tests use it).
set -euo pipefail
cd "$(dirname "$0")"

if [ "${1:-}" = "--no-build" ]; then
  shift
else
  ./build.sh
fi
if [ $# -gt 0 ]; then
  echo "usage: release.sh [--no-build]" >&2
  exit 2
fi

python=/usr/bin/python3
settings=build/native/package/package.json
setting() {  # name: one value of the build's package settings
  "$python" -c 'import json, sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])' "$settings" "$1"
}
version=$(setting version)
maker_name=$(setting maker_name)
maker_url=$(setting maker_url)
package_publisher=$(setting package_publisher)

msi_name=Vantorel-$version.msi
zip_name=Vantorel-$version-win32.zip
dist=${VANTOREL_DIST_DIR:-dist}
stage=$(mktemp -d "${TMPDIR:-/tmp}/vantorel-release.XXXXXX")
trap 'rm -rf "$stage"' EXIT

signing=false
if [ -n "${VANTOREL_SIGN_CERT:-}" ] && [ -n "${VANTOREL_SIGN_KEY:-}" ]; then
  signing=true
elif [ -n "${VANTOREL_SIGN_CERT:-}${VANTOREL_SIGN_KEY:-}" ]; then
  echo "release.sh: VANTOREL_SIGN_CERT and VANTOREL_SIGN_KEY go together" >&2
  exit 2
else
  echo "release.sh: the release is unsigned (set VANTOREL_SIGN_CERT and VANTOREL_SIGN_KEY to sign it)"
fi
# The certificate's subject as Windows writes a package's publisher
# ("CN=..., O=..., C=US": the most specific part first, S for the state).
if $signing; then
  subject=$(openssl x509 -in "$VANTOREL_SIGN_CERT" -noout -subject \
    -nameopt utf8,sep_comma_plus_space,dn_rev,sname | sed -e 's/^subject=//' -e 's/\bST=/S=/g')
  if [ "$subject" != "$package_publisher" ]; then
    echo "release.sh: the certificate's subject \"$subject\" is not the Windows 11 package's" \
      "publisher \"$package_publisher\": build with VANTOREL_PACKAGE_PUBLISHER=\"$subject\"" >&2
    exit 2
  fi
fi
timestamp=()
[ -n "${VANTOREL_TIMESTAMP_URL:-}" ] && timestamp=(-ts "$VANTOREL_TIMESTAMP_URL")

address=()
[ -n "$maker_url" ] && address=(-i "$maker_url")

sign() {  # input, output: an Authenticode signature with SHA-256 digests
  if ! osslsigncode sign -certs "$VANTOREL_SIGN_CERT" -key "$VANTOREL_SIGN_KEY" -h sha256 \
      -n "$maker_name" ${address[@]+"${address[@]}"} ${timestamp[@]+"${timestamp[@]}"} \
      -in "$1" -out "$2" >"$stage/sign.log" 2>&1; then
    echo "release.sh: signing $(basename "$1") failed:" >&2
    cat "$stage/sign.log" >&2
    exit 1
  fi
}

# The executables, the DLLs and the Windows 11 package are signed first, so
# that the installed files and the zip's file carry the signature (the
# Explorer companion runs elevated through the UAC prompt, which shows it;
# Windows registers only a signed package); the MSI is made from them, then
# signed. The DLLs are the x86-64 builds, as Windows 11 is 64-bit only.
for file in Vantorel.exe VantorelShell.exe x64/VantorelMenu.dll x64/VantorelSetup.dll \
    Vantorel-sparse.msix; do
  if $signing; then
    sign "out/$file" "$stage/$(basename "$file")"
  else
    cp "out/$file" "$stage/$(basename "$file")"
  fi
done
"$python" package/make_msi.py --settings "$settings" --exe "$stage/Vantorel.exe" \
  --shell-exe "$stage/VantorelShell.exe" --menu-dll "$stage/VantorelMenu.dll" \
  --sparse-package "$stage/Vantorel-sparse.msix" --setup-dll "$stage/VantorelSetup.dll" \
  --output "$stage/package.msi"

rm -rf "$dist"
mkdir -p "$dist"
if $signing; then
  sign "$stage/package.msi" "$dist/$msi_name"
else
  cp "$stage/package.msi" "$dist/$msi_name"
fi
"$python" package/release_files.py zip --settings "$settings" --output "$dist/$zip_name" \
  "$stage/Vantorel.exe" README.md LICENSE THIRD-PARTY-NOTICES
(cd "$dist" && sha256sum "$msi_name" "$zip_name" >SHA256SUMS)

release_url=${VANTOREL_RELEASE_URL:-}
[ -z "$release_url" ] && [ -n "$maker_url" ] && release_url=${maker_url%/}/releases/$version
written="$msi_name, $zip_name, SHA256SUMS"
if [ -n "$release_url" ]; then
  "$python" package/release_files.py winget --settings "$settings" --msi "$dist/$msi_name" \
    --url "$release_url" --output "$dist/winget"
  written="$written, winget/"
else
  echo "release.sh: no winget manifests: the release has no web address (set VANTOREL_RELEASE_URL)"
fi

signed=""
$signing && signed=", signed${timestamp[*]:+ and time-stamped}"
echo "release.sh: wrote $dist/: $written$signed"
