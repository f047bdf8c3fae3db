#!/usr/bin/env bash
# Checks the sources' formatting, then builds the tool and runs every test: the development build
# (warnings as errors), its Debian package and the package's check, a build with the address and
# undefined-behaviour sanitizers, and a short fixed run of each fuzz target. Each build is one of
# CMakePresets.json's presets, in its own folder; $TARVIK_JOBS sets the number of jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
source scripts/preset.sh
install_packages cmake ninja-build g++ clang libclang-rt-14-dev qt6-base-dev qt6-l10n-tools qt6-translations-l10n \
    libbenchmark-dev xvfb xauth fonts-dejavu-core fonts-liberation2 clang-format dpkg-dev desktop-file-utils \
    libxml2-utils polkitd groff-base x11-utils acl fonts-urw-base35 devscripts lintian

bash scripts/format.sh --check

build_preset dev
ctest --preset dev -j "$jobs"
bash scripts/package.sh
bash scripts/check_package.sh

build_preset sanitize
ctest --preset sanitize -j "$jobs"

build_preset fuzz
for fuzzer in build-fuzz/*_fuzz; do
    [ -x "$fuzzer" ] || continue
    echo "fuzzing with $fuzzer"
    "$fuzzer" -runs=20000 -seed=1 -max_len=4096
done
