# Installs the Debian packages named as arguments that are not installed yet.
# Sourced by run.sh and test.sh.
sonaro_install_missing() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

# What every build needs.
SONARO_BUILD_PACKAGES=(g++ cmake ninja-build pkg-config nlohmann-json3-dev)
# What the player needs to build and run: MIDI ports through RtMidi, the
# built-in synth on FluidSynth with a General MIDI SoundFont.
SONARO_PLAYER_PACKAGES=(librtmidi-dev libfluidsynth-dev fluid-soundfont-gm)
# What the karaoke page's syllable splitter needs: libhyphen and the patterns
# of its five languages.
SONARO_TEXT_PACKAGES=(libhyphen-dev hyphen-pl hyphen-en-us hyphen-de hyphen-sk hyphen-nl)
# What its tests add: a JACK server to play into.
SONARO_PLAYER_TEST_PACKAGES=(jackd2)
# The benchmarks, which the tests build (without running them) so that they
# keep building.
SONARO_BENCH_PACKAGES=(libbenchmark-dev)
# The windows: Qt 6 Widgets with SVG pictures, Qt's own texts in the five
# languages, and the fonts the lists use.
SONARO_UI_PACKAGES=(qt6-base-dev qt6-svg-dev qt6-multimedia-dev qt6-translations-l10n libgl-dev fonts-liberation
    xdg-utils)
