#!/usr/bin/env bash
# Sets up a Debian machine for Kelvo, builds it and runs one of its jobs.
#   bash tools/setup.sh demo   install, build, install the bundles, render the demo phrase
#   bash tools/setup.sh test   install, build with the tests, run every test; then again under
#                              AddressSanitizer+UBSan with the fuzz targets, and the unit and thread
#                              tests under ThreadSanitizer (KELVO_SANITIZERS=0 skips these stages)
set -euo pipefail

job="${1:-demo}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KELVO_BUILD_DIR:-$root/build}"
jobs="$(nproc)"

packages=(
    cmake g++ make ninja-build pkg-config ccache libpng-dev libjpeg-dev zlib1g-dev
    juce-modules-source
    libmsgpack-cxx-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth libx11-dev libxtst-dev
    liblilv-dev ardour
    clang-14 libclang-rt-14-dev
)

install_packages() {
    local missing=()
    for package in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local command="apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then
        echo "Kelvo needs these packages: ${missing[*]}" >&2
        echo "Install them as root, then run this again:" >&2
        echo "  sudo sh -c '$command'" >&2
        exit 1
    fi
    echo "== Installing ${missing[*]}"
    sh -c "$command"
}

configure_and_build() {
    local tests="$1"
    echo "== Building Kelvo (tests: $tests) in $build"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVO_BUILD_TESTS="$tests"
    cmake --build "$build" --parallel "$jobs"
}

# The sanitizer builds: clang, lean optimisation, folders of their own beside the normal build.
sanitizer_build() {
    local folder="$1" sanitizer="$2"
    shift 2
    echo "== Building Kelvo under the $sanitizer sanitizer in $folder"
    CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKELVO_BUILD_TESTS=ON -DKELVO_SANITIZE="$sanitizer"
    cmake --build "$folder" --parallel "$jobs" "$@"
}

run_sanitizer_stages() {
    local asan="${build}-asan" tsan="${build}-tsan"

    sanitizer_build "$asan" address
    echo "== Every test, the soak and the fuzz targets under AddressSanitizer and UBSan"
    ctest --test-dir "$asan" --output-on-failure --parallel "$jobs" --timeout 600

    # The unit tests hold every test that runs threads of its own (the thread stress test, the
    # display feed, state and NKS tests, the knob renderers' workers); the rest cost little more.
    sanitizer_build "$tsan" thread --target kelvo_unit_tests
    echo "== The unit and thread tests under ThreadSanitizer"
    # First, in a process of its own: the test that makes the editors' shared pictures from
    # several threads at once only checks that while nothing has made them yet.
    "$tsan/kelvo_unit_tests" --gtest_brief=1 --gtest_filter='SharedArt.*'
    "$tsan/kelvo_unit_tests" --gtest_brief=1 --gtest_filter='-SharedArt.*'
}

artefacts() {
    echo "$build/Kelvo_artefacts/Release"
}

install_bundles() {
    local from
    from="$(artefacts)"
    mkdir -p "$HOME/.vst3" "$HOME/.lv2"
    rm -rf "$HOME/.vst3/Kelvo.vst3" "$HOME/.lv2/Kelvo.lv2"
    cp -r "$from/VST3/Kelvo.vst3" "$HOME/.vst3/"
    cp -r "$from/LV2/Kelvo.lv2" "$HOME/.lv2/"
    echo "== Installed Kelvo.vst3 in $HOME/.vst3 and Kelvo.lv2 in $HOME/.lv2"
}

# The factory bank goes into the machine-wide folder the plug-in lists (JUCE's common application
# data folder); the generator asks JUCE where that is.
install_factory_presets() {
    if "$(artefacts)/kelvo-presetgen" install "$root/resources/presets"; then
        return 0
    fi
    echo "== The factory presets were not installed; as root, run:" >&2
    echo "  \"$(artefacts)/kelvo-presetgen\" install \"$root/resources/presets\"" >&2
}

case "$job" in
    demo)
        install_packages
        configure_and_build OFF
        install_bundles
        install_factory_presets
        mkdir -p "$root/out"
        "$(artefacts)/kelvo-render" --output "$root/out/kelvo-demo.wav" --tail
        echo "== The demo phrase through Kelvo is in $root/out/kelvo-demo.wav"
        ;;
    test)
        install_packages
        configure_and_build ON
        ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 600
        [ "${KELVO_SANITIZERS:-1}" = 0 ] || run_sanitizer_stages
        ;;
    *)
        echo "usage: bash tools/setup.sh demo|test" >&2
        exit 2
        ;;
esac
