#!/usr/bin/env bash
# Formats every C++ source with the repository's .clang-format; with --check it only reports the
# files that are off and fails. The CMake target `format` and scripts/test.sh both run this.
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=$(command -v clang-format || command -v clang-format-14) ||
    { echo "clang-format not found (Debian package clang-format)" >&2; exit 1; }
mapfile -t sources < <(find app ConfigureTools dlg_ArchiveGDB Settings platform tests fuzz bench \
    -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
if [ "${1:-}" = "--check" ]; then
    "$clang_format" --dry-run -Werror "${sources[@]}"
else
    "$clang_format" -i "${sources[@]}"
fi
