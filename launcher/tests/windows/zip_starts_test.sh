#!/usr/bin/env bash
# The Windows zip: it unpacks to the installation's layout, both programs are static (only
# system DLLs imported), the launcher is a windowed program carrying its manifest and icon,
# the engine a console program, and the unpacked TORVANEKBOT.exe starts under Wine: its main
# window appears. KIND (ascii or arabic) is the install folder (install_folder.sh).
# Runs inside scripts/wine-session (WINEPREFIX, DISPLAY).
#   zip_starts_test.sh ZIP PROBE_EXE KIND
set -euo pipefail
zip_file="$1"
probe="$2"
kind="$3"
wine="${QV_WINE:-/usr/lib/wine/wine64}"
dir="$(mktemp -d)"
started=""
cleanup() {
  if [ -n "$started" ]; then timeout 30 "$wine" taskkill /F /IM TORVANEKBOT.exe >/dev/null 2>&1 || true; fi
  remove_install_folder
  rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/install_folder.sh"

install_folder "$kind" "$probe"
unzip -q "$zip_file" -d "$install_dir"
top="$install_dir/TORVANEKBOT"
echo "installed in $top"
for f in TORVANEKBOT.exe icon.ico bot/engine/quorvel.exe bot/json_files/settings.json; do
  [ -f "$top/$f" ] || fail "the zip has no $f"
done
for d in bot/json_files bot/templates bot/assets bot/source/logs bot/source/join_sim/assets \
         bot/source/join_sim/source/logs; do
  [ -d "$top/$d" ] || fail "the zip has no folder $d"
done

system_dlls='^(kernel32|user32|gdi32|shell32|advapi32|ole32|oleaut32|comdlg32|comctl32|ws2_32|winmm|imm32|uxtheme|dwmapi|version|netapi32|userenv|wtsapi32|shlwapi|setupapi|crypt32|secur32|ncrypt|bcrypt|wintrust|dxva2|d3d9|d3d11|d3d12|dxgi|dwrite|d2d1|iphlpapi|dnsapi|authz|winhttp|shcore|msvcrt|mpr|rpcrt4|winspool\.drv|cfgmgr32|api-ms-win-[a-z0-9-]+)\.dll$'
# objdump's whole output first: a reader that stops early would fail the pipe.
launcher_pe=$(x86_64-w64-mingw32-objdump -p "$top/TORVANEKBOT.exe")
engine_pe=$(x86_64-w64-mingw32-objdump -p "$top/bot/engine/quorvel.exe")
for exe in TORVANEKBOT.exe quorvel.exe; do
  if [ "$exe" = TORVANEKBOT.exe ]; then pe="$launcher_pe"; else pe="$engine_pe"; fi
  while read -r dll; do
    echo "$dll" | tr 'A-Z' 'a-z' | grep -Eq "$system_dlls" || fail "$exe imports $dll"
  done < <(echo "$pe" | sed -n 's/^\s*DLL Name: //p')
done
grep -q 'Subsystem.*(Windows GUI)' <<<"$launcher_pe" || fail "TORVANEKBOT.exe is not a windowed program"
grep -q 'Subsystem.*(Windows CUI)' <<<"$engine_pe" || fail "quorvel.exe is not a console program"
# The manifest as it lies in the resources: its XML text.
manifest=$(tr -c '[:print:]\n' '\n' < "$top/TORVANEKBOT.exe" | sed -n '/<assembly /,/<\/assembly>/p')
[ -n "$manifest" ] || fail "TORVANEKBOT.exe carries no manifest"
for entry in 'level="asInvoker"' '<ws2:longPathAware>true' 'Microsoft.Windows.Common-Controls" version="6.0.0.0'; do
  grep -qF "$entry" <<<"$manifest" || fail "the manifest lacks $entry"
done
if grep -qiE '<[a-z0-9]*:?dpiAware' <<<"$manifest"; then fail "the manifest declares a DPI awareness"; fi
# The resource types at the top of the launcher's resource tree: icons (3), an icon group (14)
# and the manifest (24).
resource_types=$(echo "$launcher_pe" | sed -n '/The .rsrc Resource Directory section/,/^$/p' \
  | sed -n 's/^[0-9a-f]\{3\}   Entry: ID: \(0x[0-9a-f]*\),.*/\1/p')
for type in 0x000003 0x00000e 0x000018; do
  grep -qx "$type" <<<"$resource_types" || fail "TORVANEKBOT.exe has no resource of type $type"
done

# Wine names a program's X windows by the class of its program name.
# Qt's GDI font engine reads font names at offsets that Wine's GetOutlineTextMetricsW gets
# wrong and crashes within seconds; FreeType reads the font files themselves.
(cd "$top" && exec "$wine" "${run_in_temp[@]}" TORVANEKBOT.exe -platform windows:fontengine=freetype >/dev/null 2>&1) &
started=$!
for _ in $(seq 600); do
  if xwininfo -root -tree 2>/dev/null | grep -iE '"[^"]+": \("torvanekbot.exe" ' \
      | grep -Eq ' ([6-9][0-9]{2}|[0-9]{4,})x([4-9][0-9]{2}|[0-9]{4,})\+'; then
    echo "the unpacked TORVANEKBOT.exe shows its main window"
    exit 0
  fi
  kill -0 "$started" 2>/dev/null || fail "TORVANEKBOT.exe ended without showing its window"
  sleep 0.2
done
fail "no main window of TORVANEKBOT.exe within 120 s"
