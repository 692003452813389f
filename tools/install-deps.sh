#!/usr/bin/env bash
# Installs the Debian packages Larvanto needs that are not on the machine yet.
#   tools/install-deps.sh          what building, running and packaging the program needs
#   tools/install-deps.sh --test   that, plus what the tests, benchmarks and real-window tests need
# Does nothing when everything is already installed. Installs as root, or through sudo; with
# neither, it prints the command to run as root and fails.
set -euo pipefail

# The Debian package takes its library dependencies from dpkg-shlibdeps, of dpkg-dev; the window
# loads Qt's own translations from qt6-translations-l10n; the Python module is built with pybind11
# against python3-dev.
packages=(cmake g++ make pkg-config qt6-base-dev libsqlite3-dev libxcb1-dev libfontconfig-dev
          fonts-dejavu-core qt6-translations-l10n dpkg-dev python3-dev pybind11-dev)
case "${1:-}" in
"") ;;
--test)
    # The real-window tests: an X server, a window manager, keys, window properties (xprop), the
    # clipboard, pictures and AT-SPI; the packaging tests: the validators and lintian; the bulk
    # tests: parallel, sqlite3; the figures of bulk runs: GNU time; the cross-check of --check and
    # the independent validators of the identity's columns: python3-stdnum.
    packages+=(libbenchmark-dev xvfb xauth xdotool x11-utils xclip imagemagick icewm
               desktop-file-utils appstream python3-pyatspi dbus-daemon at-spi2-core
               lintian parallel sqlite3 time python3-stdnum)
    ;;
*)
    echo "usage: $0 [--test]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

install=(apt-get install -y -qq --no-install-recommends "${missing[@]}")
sudo=()
if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo >/dev/null; then
        cat >&2 <<EOF
$0: these Debian packages are missing: ${missing[*]}
You are not root and there is no sudo to install them with. Run this as root, then run $0 again:
  apt-get update && ${install[*]}
EOF
        exit 1
    fi
    sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive "${install[@]}"
