#!/usr/bin/env bash
# Builds the tool as it is released (CMake preset run, in build-run/) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
source scripts/preset.sh
source scripts/alias_config.sh
install_packages cmake ninja-build g++ qt6-base-dev qt6-l10n-tools dpkg-dev fonts-liberation2
build_preset run
alias_config_notice
exec build-run/tarvik-registration
