# Configures and builds one of CMakePresets.json's presets, each in its own folder, with $TARVIK_JOBS
# jobs (every core when unset).
jobs=${TARVIK_JOBS:-$(nproc)}
build_preset() {
    cmake --preset "$1"
    cmake --build --preset "$1" -j "$jobs"
}
