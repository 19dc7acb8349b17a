#!/usr/bin/env bash
# Builds everything (installing what is missing), then runs every test through
# ctest. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
./build.sh
ctest --test-dir build/native --output-on-failure -j "$(nproc)"
