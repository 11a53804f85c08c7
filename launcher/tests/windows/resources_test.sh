#!/usr/bin/env bash
# The programs' resources in the zip: both carry their version (GetFileVersionInfoW under Wine
# reads the project's version, the product, the description and the original file name), and
# the launcher's manifest declares Windows 10 and 11 and no DPI awareness (Qt sets its own).
# Runs inside scripts/wine-session.
#   resources_test.sh ZIP PROBE_EXE VERSION
set -euo pipefail
zip_file="$1"
probe="$2"
version="$3"
wine="${QV_WINE:-/usr/lib/wine/wine64}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

unzip -q "$zip_file" -d "$dir"
top="$dir/TORVANEKBOT"
check_version() {  # program, description
  local exe="$1" description="$2" info
  info="$(timeout 60 "$wine" "$probe" version-info "$(timeout 60 "$wine" winepath -w "$exe" 2>/dev/null | tr -d '\r')" \
    2>/dev/null | tr -d '\r')" || fail "$(basename "$exe") has no version resource"
  local name
  name="$(basename "$exe")"
  for line in "Fixed=$version.0" "ProductName=TORVANEKBOT" "ProductVersion=$version" "FileVersion=$version" \
              "FileDescription=$description" "OriginalFilename=$name" "InternalName=${name%.exe}"; do
    grep -qxF "$line" <<<"$info" || fail "$name: no $line in its version resource: $(tr '\n' ' ' <<<"$info")"
  done
  echo "$name: $(tr '\n' ' ' <<<"$info")"
}
check_version "$top/TORVANEKBOT.exe" "TORVANEKBOT"
check_version "$top/bot/engine/quorvel.exe" "TORVANEKBOT engine (quorvel)"

manifest=$(tr -c '[:print:]\n' '\n' < "$top/TORVANEKBOT.exe" | sed -n '/<assembly /,/<\/assembly>/p')
[ -n "$manifest" ] || fail "TORVANEKBOT.exe carries no manifest"
for entry in '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' \
             "name=\"TORVANEKBOT\" version=\"$version.0\"" 'level="asInvoker"'; do
  grep -qF "$entry" <<<"$manifest" || fail "the manifest lacks $entry"
done
if grep -qiE '<[a-z0-9]*:?dpiAware' <<<"$manifest"; then fail "the manifest declares a DPI awareness"; fi
echo "the manifest declares Windows 10 and 11, version $version.0, no DPI awareness"
