#!/usr/bin/env bash
# Builds the Debian package of the tool into build-package/ (CMake preset package: CMake's install
# rules, CPack's DEB generator; dpkg-shlibdeps names the libraries it needs).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
source scripts/preset.sh
install_packages cmake ninja-build g++ qt6-base-dev qt6-l10n-tools dpkg-dev
build_preset package
rm -f build-package/tarvik-registration_*.deb
cpack --preset package
ls build-package/tarvik-registration_*.deb
