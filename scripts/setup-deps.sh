#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the IDE host need, when missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libgl-dev
    # team libraries on a PostgreSQL server: Qt's driver, and the server of the tests' own cluster
    # (scripts/lib/private-postgres.sh)
    libqt6sql6-psql postgresql
    # twsnip lsp's test against a real client: Neovim's built-in one
    neovim
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    xvfb xauth libxtst-dev x11-utils xdotool imagemagick
    # the session bus that starts the add-in's process (also private in the tests), dbus-send
    dbus-daemon dbus-bin
    # gdbus, GLib's D-Bus client, that the server's tests use as an outside client
    libglib2.0-bin
    fonts-dejavu-core
    # scripts/fuzz.sh: clang, and libFuzzer (libclang_rt.fuzzer, in libclang-rt-N-dev)
    clang libclang-rt-dev
    # the manual pages' check (groff), and bench/twsnip.sh's reference reader of the library
    groff-base sqlite3
    # the Debian package and its checks (scripts/package-test.sh)
    dpkg-dev lintian desktop-file-utils appstream
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    SUDO=""
    if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -q
    $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
