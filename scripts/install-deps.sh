#!/bin/sh
# Installs the Debian 12 packages that building, running and testing Brimlox need.
# Safe to run again: apt-get skips what is already there.
# fonts-wqy-microhei covers Chinese, Japanese and Korean: without a font for them Qt leaves such
# text out of printed pages and PDFs, where a user expects to see it.
set -eu
PACKAGES="build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-private-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n qt6-svg-dev libicu-dev
  libnuspell-dev libhunspell-dev hunspell-sk hunspell-cs hunspell-hu hunspell-en-us
  ccache
  fonts-liberation2 fonts-dejavu-core fonts-wqy-microhei
  xvfb xauth xdotool imagemagick poppler-utils
  clang libclang-rt-14-dev
  appstream desktop-file-utils python3
  dpkg-dev file"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing:$missing"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
