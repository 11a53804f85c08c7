#!/usr/bin/env bash
# The arabic install folder lies on the profile's Desktop, which a new Wine prefix links to the
# Unix home. A scratch home holds a file in its own "محمد تجربة" folder; a Wine session of its
# own, its prefix made with that home, runs the arabic zip test: it passes and the file is still
# there. With the Desktop linked to the home again (a prefix as Wine makes it), the zip test
# refuses the install folder and the file is still there.
#   home_folder_test.sh WINE_SESSION ZIP_STARTS_TEST ZIP PROBE_EXE SCRATCH_DIR
set -euo pipefail
session="$1"
zip_test="$2"
zip_file="$3"
probe="$4"
scratch="$5"
rm -rf "$scratch"
trap 'rm -rf "$scratch"' EXIT
export LC_ALL=C.UTF-8
export HOME="$scratch/home"
keep="$HOME/محمد تجربة/keep.txt"
mkdir -p "${keep%/*}"
echo "the user's own file" > "$keep"
mkdir -p "$scratch/session"

QV_WINE_SESSION_TIMEOUT=600 "$session" "$scratch/session" bash -c '
  set -euo pipefail
  zip_test="$1" zip_file="$2" probe="$3" keep="$4"
  fail() { echo "FAIL: $*" >&2; exit 1; }
  desktop="$WINEPREFIX/drive_c/users/$(id -un)/Desktop"
  [ -L "$desktop" ] && fail "the prefix links its Desktop to $(readlink "$desktop")"
  "$zip_test" "$zip_file" "$probe" arabic || fail "the arabic zip test failed"
  [ -f "$keep" ] || fail "the arabic zip test deleted $keep"
  echo "the arabic zip test left the home alone"

  rmdir "$desktop"
  ln -s "$HOME" "$desktop"
  if "$zip_test" "$zip_file" "$probe" arabic 2>"$HOME/refused.err"; then
    fail "the arabic zip test installed on a Desktop linked to the home"
  fi
  cat "$HOME/refused.err" >&2
  grep -q "lies outside the Wine prefix" "$HOME/refused.err" || fail "the arabic zip test failed otherwise"
  [ -f "$keep" ] || fail "the refused arabic zip test deleted $keep"
  echo "on a Desktop linked to the home the arabic zip test refused the install folder"
' home_folder_test "$zip_test" "$zip_file" "$probe" "$keep"
