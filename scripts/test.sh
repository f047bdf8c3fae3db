#!/usr/bin/env bash
# Checks the sources' formatting, then builds the tool and runs every test: a normal build (warnings
# as errors), its Debian package and the package's check, a build with the address and
# undefined-behaviour sanitizers, and a short fixed run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
install_packages cmake ninja-build g++ clang libclang-rt-14-dev qt6-base-dev qt6-l10n-tools qt6-translations-l10n \
    libbenchmark-dev xvfb xauth fonts-dejavu-core fonts-liberation2 clang-format dpkg-dev desktop-file-utils \
    libxml2-utils polkitd groff-base x11-utils acl fonts-urw-base35

bash scripts/format.sh --check

jobs=$(nproc)
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_WERROR=ON -DTARVIK_BENCHMARK=ON \
    -DTARVIK_TESTS=ON
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")
bash scripts/package.sh
bash scripts/check_package.sh

cmake -S . -B build-sanitize "${generator[@]}" -DCMAKE_BUILD_TYPE=Debug -DTARVIK_WERROR=ON -DTARVIK_SANITIZE=ON
cmake --build build-sanitize -j "$jobs"
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j "$jobs")

cmake -S . -B build-fuzz "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_WERROR=ON \
    -DCMAKE_CXX_COMPILER=clang++ -DTARVIK_FUZZ=ON -DTARVIK_TESTS=OFF
cmake --build build-fuzz -j "$jobs"
for fuzzer in build-fuzz/*_fuzz; do
    [ -x "$fuzzer" ] || continue
    echo "fuzzing with $fuzzer"
    "$fuzzer" -runs=20000 -seed=1 -max_len=4096
done
