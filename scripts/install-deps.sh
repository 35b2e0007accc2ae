#!/bin/sh
# Installs the Debian packages the build and the tests need, only when one is missing.
set -e
PACKAGES="g++ make cmake libncurses-dev libgtest-dev googletest tmux clang libclang-rt-14-dev nlohmann-json3-dev neovim"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
