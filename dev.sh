#!/usr/bin/env bash
# One entry point for setting up, building, running and testing Orvalis on Debian 12.
#   ./dev.sh run     install what is missing, build, start the program
#   ./dev.sh test    install what is missing, build, run every test
#   ./dev.sh build   install what is missing, build
#   ./dev.sh deps    install the Debian packages only
#   ./dev.sh test-sanitize   build and run every test with AddressSanitizer and UBSan
#   ./dev.sh bench   build optimised and run the benchmarks
#   ./dev.sh tidy    build, then run clang-tidy's checks (.clang-tidy) on the project's sources
#   ./dev.sh fuzz [seconds [target...]]  build the fuzz targets with clang, run each a while
#   ./dev.sh package install what is missing, build, make the Debian package in the build folder
set -euo pipefail
cd "$(dirname "$0")"

BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}

# Everything the project needs beyond a compiler, CMake and GoogleTest.
PACKAGES=(
    build-essential cmake pkg-config
    googletest libgtest-dev libgmock-dev
    qt6-base-dev libgl-dev
    qt6-charts-dev qt6-svg-dev
    libqt6opengl6-dev # Qt Charts' CMake files need Qt OpenGL's, which its package does not pull in
    libopencv-dev
    liberfa-dev
    libcfitsio-dev libexiv2-dev zlib1g-dev
    libbenchmark-dev
    tzdata
    fonts-dejavu-core fonts-nanum
    qt6-image-formats-plugins
)

# Only for the fuzz targets: clang and its libFuzzer runtime.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)

# Only for ./dev.sh tidy: clang-tidy with run-clang-tidy.
TIDY_PACKAGES=(clang-tidy)

# Only for ./dev.sh bench: hyperfine times the whole-process figures (bench/whole-process.sh).
BENCH_PACKAGES=(hyperfine)

# Sanitizer reports end the program with a failure; leaks are checked at exit, with the
# reviewed suppressions of libraries we do not build.
SANITIZER_ENV=(
    "ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "LSAN_OPTIONS=suppressions=$PWD/sanitize/lsan.supp:print_suppressions=0"
)

# What making the Debian package (dpkg-shlibdeps, file) and checking it (the validators) needs.
PACKAGE_TOOLS=(dpkg-dev file desktop-file-utils appstream)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing Debian packages: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure_and_build() {
    cmake -S . -B "$BUILD_DIR" "$@"
    cmake --build "$BUILD_DIR" -j "$JOBS"
}

# clang-tidy on the program's, tools', benchmarks' and fuzz targets' sources (not the tests
# nor the build's generated files), with the build's compile_commands.json.
run_tidy() {
    local root sources
    root=$(printf '%s' "$PWD" | sed 's/[][\.*^$()+?{}|]/\\&/g')
    sources="^$root/(astro|imaging|limbfit|measure|camera|workflow|plot|app|cli|tools|bench|fuzz)/"
    # Clang 14 lacks std::source_location with GCC 12's library: the fuzz build's stand-in.
    local tidy=(run-clang-tidy -p "$BUILD_DIR" -j "$JOBS" -quiet
                "-extra-arg=-include$PWD/fuzz/compat/SourceLocation.h")
    "${tidy[@]}" "$sources"
}

case "${1:-}" in
    deps)
        install_packages "${PACKAGES[@]}"
        ;;
    build)
        install_packages "${PACKAGES[@]}"
        configure_and_build
        ;;
    run)
        install_packages "${PACKAGES[@]}"
        configure_and_build
        exec "$BUILD_DIR/app/orvalis"
        ;;
    test)
        install_packages "${PACKAGES[@]}"
        configure_and_build
        ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error -j "$JOBS"
        ;;
    test-sanitize)
        install_packages "${PACKAGES[@]}"
        BUILD_DIR=${BUILD_DIR_SANITIZE:-build-sanitize}
        configure_and_build -DORVALIS_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug # quicker to build
        env "${SANITIZER_ENV[@]}" \
            ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error -j "$JOBS"
        ;;
    tidy)
        install_packages "${PACKAGES[@]}" "${TIDY_PACKAGES[@]}"
        configure_and_build
        run_tidy
        ;;
    bench)
        install_packages "${PACKAGES[@]}" "${BENCH_PACKAGES[@]}"
        BUILD_DIR=${BUILD_DIR_BENCH:-build-bench}
        configure_and_build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
        "$BUILD_DIR/bench/orvalis_bench" "${@:2}"
        ;;
    fuzz)
        install_packages "${PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
        fuzz/run.sh "${@:2}"
        ;;
    package)
        install_packages "${PACKAGES[@]}" "${PACKAGE_TOOLS[@]}"
        configure_and_build
        rm -f "$BUILD_DIR"/orvalis_*.deb
        (cd "$BUILD_DIR" && cpack -G DEB)
        ;;
    *)
        sed -n '2,/^set /p' "$0" | sed -n 's/^# \{0,1\}//p'
        exit 2
        ;;
esac
