#!/usr/bin/env bash
# Installs the sample data folder (default build/data) as the user's data folder, and the
# CD-antigen database beside it, each only when missing.
#
# The Documents folder is found by the program's own rule (the Qt documents location on Linux):
# the XDG_DOCUMENTS_DIR line of user-dirs.dirs in $XDG_CONFIG_HOME (default ~/.config), else
# ~/Documents. `xdg-user-dir DOCUMENTS` answers the home folder itself when the file is missing,
# which the program never reads.
set -euo pipefail
sample=${1:-build/data}

if [ -z "${HOME:-}" ] || [ "$HOME" = / ]; then
  echo "No usable home folder: the sample data folder was not installed." >&2
  exit 0
fi
home=${HOME%/}

documents_folder() {
  local config=${XDG_CONFIG_HOME:-}
  [ -n "$config" ] || config=$home/.config
  local file=$config/user-dirs.dirs result="" line value
  if [ -r "$file" ]; then
    while IFS= read -r line || [ -n "$line" ]; do
      case $line in
        XDG_DOCUMENTS_DIR=*)
          value=${line#XDG_DOCUMENTS_DIR=}
          if [ ${#value} -gt 2 ] && [ "${value:0:1}" = '"' ] && [ "${value: -1}" = '"' ]; then
            value=${value:1:${#value}-2}
          fi
          case $value in
            '$HOME'*) value=$home${value:5} ;;
          esac
          if [ ${#value} -gt 1 ]; then
            value=${value%/}
          fi
          result=$value
          ;;
      esac
    done <"$file"
  fi
  # The program refuses a relative folder or the root and takes ~/Documents then.
  case $result in
    /?*) ;;
    *) result=$home/Documents ;;
  esac
  printf '%s\n' "$result"
}

docs=$(documents_folder)
if [ ! -d "$docs/Lumora" ] && [ -d "$sample" ]; then
  mkdir -p "$docs"
  cp -r "$sample" "$docs/Lumora"
  rm -rf "$docs/Lumora/CDDB"
  echo "Installed the sample data folder into $docs/Lumora"
fi
# The manual and the probe dictionary belong to the program: a data folder installed by an older
# build receives them when they are missing.
for part in Manual ISAC; do
  if [ -d "$docs/Lumora" ] && [ ! -e "$docs/Lumora/$part" ] && [ -d "$sample/$part" ]; then
    cp -r "$sample/$part" "$docs/Lumora/$part"
    echo "Installed $part into $docs/Lumora"
  fi
done
# The CD-antigen database has a folder of its own beside the data folder.
if [ ! -d "$docs/CDDB" ] && [ -d "$sample/CDDB" ]; then
  mkdir -p "$docs"
  cp -r "$sample/CDDB" "$docs/CDDB"
  echo "Installed the CD-antigen database into $docs/CDDB"
fi
