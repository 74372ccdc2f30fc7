#!/usr/bin/env bash
# Installs the Debian packages the build needs when they are missing.
# As root it runs apt-get; otherwise it names what is missing and stops.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config ccache lld
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev qt6-svg-dev qt6-translations-l10n
    libcurl4-openssl-dev libssl-dev libzip-dev
    libpoppler-qt6-dev libsane-dev libqrcodegencpp-dev libqpdf-dev libharfbuzz-dev
    fonts-liberation fonts-dejavu-core breeze-icon-theme tzdata
    zip unzip
    libxml2-utils libxml2-dev
    qtkeychain-qt6-dev libgmime-3.0-dev python3-aiosmtpd openssl
    qpdf poppler-utils zbar-tools icc-profiles-free libsane1 sane-utils
    dovecot-imapd qt6-websockets-dev
    libfontconfig-dev libfreetype-dev
)
# The fuzz targets (clang with libFuzzer); without them tools/test.sh skips
# the fuzz build, so only root installs them. The same for the desktop
# session of the tests (an X server, a window manager, X input); without it
# the test DesktopSession is skipped.
optional=(clang libclang-rt-14-dev xvfb openbox xdotool)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for p in "${packages[@]}"; do
    installed "$p" || missing+=("$p")
done
if [ "$(id -u)" -eq 0 ]; then
    for p in "${optional[@]}"; do
        installed "$p" || missing+=("$p")
    done
fi
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Run this script as root (or install them) first." >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
