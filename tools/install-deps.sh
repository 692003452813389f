#!/usr/bin/env bash
# Installs the Debian packages Larvanto needs that are not on the machine yet.
#   tools/install-deps.sh          what building and running the program needs
#   tools/install-deps.sh --test   that, plus what the tests, benchmarks and real-window tests need
# Does nothing when everything is already installed.
set -euo pipefail

packages=(cmake g++ make pkg-config qt6-base-dev libsqlite3-dev libxcb1-dev fonts-dejavu-core qt6-translations-l10n)
if [[ "${1:-}" == "--test" ]]; then
  packages+=(libbenchmark-dev xvfb xauth xdotool xclip imagemagick icewm
             desktop-file-utils appstream dpkg-dev python3-pyatspi dbus-daemon at-spi2-core)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
