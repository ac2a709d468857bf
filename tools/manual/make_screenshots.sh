#!/usr/bin/env bash
# Makes the manual's screenshots (docs/manual/images) from the program's windows on the sample
# data, in a private home folder so that the user's own data and settings play no part.
# Usage: tools/manual/make_screenshots.sh [build folder]   (after building the program)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
[ -x "$build/tools/manual/manual_screenshots" ] || { echo "build the target manual_screenshots first" >&2; exit 1; }
# A readable name: the export dialog shows the home folder.
home=$(mktemp -d "${TMPDIR:-/tmp}/lumora-home.XXXXXX")
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/Documents"
cp -r "$build/data" "$home/Documents/Lumora"
HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DOCUMENTS_DIR="$home/Documents" \
  QT_QPA_PLATFORM=offscreen "$build/tools/manual/manual_screenshots" docs/manual/images
# The help window needs a real display; the browser's sandbox cannot run as root.
if command -v xvfb-run >/dev/null; then
  sandbox=""
  [ "$(id -u)" -ne 0 ] || sandbox="QTWEBENGINE_DISABLE_SANDBOX=1"
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DOCUMENTS_DIR="$home/Documents" \
    xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb $sandbox \
    "$build/tools/manual/manual_screenshots" --help-window docs/manual/images docs/manual/index.html \
    || echo "no help-window picture: the help window could not run" >&2
fi
echo "Screenshots written to docs/manual/images"
