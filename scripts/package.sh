#!/usr/bin/env bash
# Builds the Debian package of the tool into build/package/ (CMake's install rules, CPack's DEB
# generator; dpkg-shlibdeps names the libraries it needs).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
install_packages cmake ninja-build g++ qt6-base-dev qt6-l10n-tools dpkg-dev
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target package_contents
rm -rf build/package
(cd build && cpack -G DEB)
ls build/package/tarvik-registration_*.deb
