#!/usr/bin/env bash
# Installs the Debian packages Lumora builds and runs with (skipped when they are all present).
set -euo pipefail
PKGS="qt6-base-dev libqt6sql6-sqlite qt6-svg-dev qt6-webengine-dev libindigo-dev libalglib-dev libopenblas-dev liblapacke-dev libsqlite3-dev libcpp-httplib-dev libcurl4-openssl-dev libpcre2-dev xvfb xauth imagemagick fonts-dejavu-core pkg-config cmake g++ libgtest-dev libbenchmark-dev ninja-build libqcustomplot-dev clang-format poppler-utils clang libclang-rt-dev openbox x11-utils"
missing=$(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' $PKGS 2>/dev/null | awk '$1 != "ii" {print $2}' || true)
installed=$(dpkg-query -W -f='${Package}\n' $PKGS 2>/dev/null | wc -l || true)
if [ -z "$missing" ] && [ "$installed" -eq "$(echo $PKGS | wc -w)" ]; then
  exit 0
fi
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y --no-install-recommends $PKGS
