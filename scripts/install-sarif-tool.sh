#!/bin/sh
# Installs the SARIF multitool that the tests of `mirn check --format sarif` validate with,
# from npm at the version locked in tools/sarif, into tools/sarif/node_modules (not tracked).
# The programs never need it. Does nothing when that version is there already.
set -e
cd "$(dirname "$0")/../tools/sarif"
tool=node_modules/.bin/sarif-multitool
if [ -x "$tool" ] && cmp -s package-lock.json node_modules/.package-lock.json.installed; then
  exit 0
fi
if ! command -v npm >/dev/null 2>&1; then
  echo "Installing: npm"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq npm
fi
echo "Installing the SARIF multitool for the tests"
npm ci --no-audit --no-fund --loglevel=error
# The package's own install step only marks its program executable.
chmod u+x node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool
cp package-lock.json node_modules/.package-lock.json.installed
