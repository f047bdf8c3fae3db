#!/usr/bin/env bash
# Builds the tool and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
source scripts/alias_config.sh
install_packages cmake ninja-build g++ qt6-base-dev qt6-l10n-tools fonts-liberation2
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIK_TESTS=OFF
cmake --build build -j "$(nproc)"
alias_config_notice
exec build/tarvik-registration
