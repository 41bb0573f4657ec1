#!/usr/bin/env bash
# Installs the Debian packages Quorvel needs. Idempotent: apt-get runs only when a listed package
# is missing.
#
#   install-deps.sh        what building and running the app need: compiler, CMake, Qt, the
#                          libraries the tests and benchmarks compile against (`make build`
#                          builds them too), the GStreamer plugins that decode custom
#                          reminder sounds and dpkg-dev for `make package`
#   install-deps.sh test   adds what running the tests needs: a private X server with a window
#                          manager and X tools, a PulseAudio server for recording the reminder
#                          tone, audio and image tools, the accessibility bus, Python, fonts
#                          and the validators of the menu entry and the AppStream description
#   install-deps.sh fuzz   adds the compiler and runtime the fuzz targets need
#
# The test tools stay out of the plain set on purpose: installing a PulseAudio server on a
# desktop whose sound runs through another server can take that server's place.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format dpkg-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-multimedia-dev
  qt6-speech-dev qt6-speech-flite-plugin qt6-declarative-dev
  qt6-image-formats-plugins libqt6svg6
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  libxcb1-dev libxcb-sync-dev libwayland-dev wayland-protocols libpulse-dev libfontconfig-dev
)

case "${1:-}" in
  "") ;;
  test)
    packages+=(
      xvfb xauth x11-utils x11-apps x11-xserver-utils xdotool wmctrl openbox imagemagick
      espeak-ng sox pulseaudio pulseaudio-utils trayer
      fonts-dejavu-core fonts-noto-core python3
      python3-gi gir1.2-atspi-2.0 at-spi2-core dbus dbus-x11
      desktop-file-utils appstream strace
      python3-dbusmock
    )
    ;;
  fuzz) packages+=(clang libclang-rt-14-dev) ;;
  *)
    echo "usage: $0 [test|fuzz]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
