#!/usr/bin/env bash
# Installs the npm package "fcs" (an FCS reader that is not ours; the tests check our files with
# it) into the given folder, exactly the version and contents locked in tests/fcs/npm.
# With --system-packages, node and npm are first installed from Debian when missing; with
# --optional (the build's own call) a failure is reported but does not stop the build: the
# tests that need the package then fail and say why.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--optional" ]; then
  shift
  scripts/install-npm-fcs.sh "$@" || echo "WARNING: the npm package fcs could not be installed; the FCS reader tests will fail" >&2
  exit 0
fi
if [ "${1:-}" = "--system-packages" ]; then
  shift
  if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y --no-install-recommends nodejs npm
  fi
fi
dest="${1:?usage: install-npm-fcs.sh [--system-packages] <folder>}"
# The stamp is written last, after a complete install: the build looks for it.
stamp="$dest/installed.stamp"
if [ -f "$stamp" ] && [ -f "$dest/node_modules/fcs/fcs.js" ] && cmp -s tests/fcs/npm/package-lock.json "$dest/package-lock.json"; then
  touch "$stamp"
  exit 0
fi
rm -f "$stamp"
mkdir -p "$dest"
cp tests/fcs/npm/package.json tests/fcs/npm/package-lock.json "$dest/"
# npm ci takes exactly the locked version and checks its integrity hash; no install scripts run.
npm ci --prefix "$dest" --ignore-scripts --no-audit --no-fund
test -f "$dest/node_modules/fcs/fcs.js"
touch "$stamp"
