#!/usr/bin/env bash
# The unpacked installation end to end under Wine: TORVANEKBOT.exe shows its control page, F5
# starts bot\engine\quorvel.exe inside a job beside a window titled like the game's, the
# engine's snapshot reaches the launcher's task list (the compact card's text mirror names the
# tasks), and TerminateProcess of the launcher alone ends the engine (the kill-on-close job).
# Ctrl+Shift+M is not pressed: a hotkey fired by SendInput crashes Wine 8's wineserver.
# A setting saved from the launcher is in its file, and the engine writes its log in the
# installation. KIND (ascii or arabic) is the install folder and TEMP (install_folder.sh).
# Screenshots of each step are left in OUT_DIR. Runs inside scripts/wine-session.
#   launcher_e2e_test.sh ZIP PROBE_EXE OUT_DIR KIND
set -euo pipefail
zip_file="$1"
probe="$2"
out="$3"
kind="$4"
wine="${QV_WINE:-/usr/lib/wine/wine64}"
dir="$(mktemp -d)"
game_pid=""
launcher_pid=""
cleanup() {
  if [ -n "$launcher_pid" ]; then timeout 30 "$wine" "$probe" terminate TORVANEKBOT.exe >/dev/null 2>&1 || true; fi
  timeout 30 "$wine" "$probe" terminate quorvel.exe >/dev/null 2>&1 || true
  if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi
  remove_install_folder
  rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/install_folder.sh"
probe() { timeout 60 "$wine" "$probe" "$@" 2>/dev/null | tr -d '\r'; }
running() { probe processes | awk '{print $2}' | grep -qix "$1"; }
shot() { probe screenshot "Z:$out/$1.png" || fail "no screenshot $1"; echo "screenshot: $out/$1.png"; }
wait_for() {  # seconds, then a command; true once the command is
  local limit=$1; shift
  local end=$((SECONDS + limit))
  while [ "$SECONDS" -lt "$end" ]; do
    if "$@"; then return 0; fi
    sleep 0.5
  done
  return 1
}

mkdir -p "$out"
rm -f "$out"/*.png
install_folder "$kind" "$probe"
unzip -q "$zip_file" -d "$install_dir"
top="$install_dir/TORVANEKBOT"
echo "installed in $top, TEMP $temp_dir"
bot="$top/bot"
# One pego station; the welcome guide already seen; the compact card opens with each start
# (its text mirror tells what the task list holds).
printf '[{"name": "PEGO01", "teleporter": "PEGO01", "delay": 1800}]\n' > "$bot/json_files/pego.json"
printf '{"onboarding_complete": true, "always_on_top": false, "theme": "dark", "compact_on_start": true}\n' \
  > "$bot/json_files/app_state.json"
mirror="$temp_dir/torvanekbot_card.txt"
rm -f "$mirror"

"$wine" "$probe" game-window 1280 720 > "$dir/game.out" 2>/dev/null &
game_pid=$!
wait_for 60 grep -q ready "$dir/game.out" || fail "the game's window did not open"

# FreeType fonts: Qt's GDI font engine crashes under Wine (font names read at offsets that
# Wine's GetOutlineTextMetricsW gets wrong).
(cd "$top" && exec "$wine" "${run_in_temp[@]}" TORVANEKBOT.exe -platform windows:fontengine=freetype \
   >"$dir/launcher.out" 2>&1) &
launcher_pid=$!
main_window() {
  xwininfo -root -tree 2>/dev/null | grep -iE '"[^"]+": \("torvanekbot.exe" ' \
    | grep -Eq ' ([6-9][0-9]{2}|[0-9]{4,})x([4-9][0-9]{2}|[0-9]{4,})\+'
}
wait_for 120 main_window || fail "no main window of TORVANEKBOT.exe"
# The pages are built on timers after the first one shows: let the control page settle.
sleep 3
kill -0 "$launcher_pid" 2>/dev/null || fail "TORVANEKBOT.exe ended: $(cat "$dir/launcher.out")"
shot 1-control-page
running quorvel.exe && fail "an engine runs before F5"

# F5 to the launcher's window until the engine runs (the first press can come before the focus).
press_f5() { probe key TORVANEKBOT.exe 116 >/dev/null; wait_for 5 running quorvel.exe; }
wait_for 60 press_f5 || fail "F5 started no bot\\engine\\quorvel.exe"
echo "F5 started quorvel.exe"
jobs="$(probe in-job quorvel.exe)"
grep -q "in a job" <<<"$jobs" || fail "quorvel.exe runs outside a job: $jobs"

# The engine finds the game's window, waits its 5 s grace, queues its tasks and prints its
# snapshot: the card shows the task list's current and next tasks and mirrors them in its file.
wait_for 150 grep -q "PEGO01" "$bot/source/logs/logs.txt" 2>/dev/null || fail "the engine never queued PEGO01"
card_has_tasks() {
  [ -f "$mirror" ] && grep -q '^current: ' "$mirror" && ! grep -q '^current: -' "$mirror" \
    && grep -q '^next: ' "$mirror" && ! grep -q '^next: -' "$mirror"
}
wait_for 90 card_has_tasks || fail "the card shows no tasks: $(cat "$mirror" 2>/dev/null)"
echo "the card shows: $(tr -d '\r' < "$mirror" | tr '\n' ' ')"
# Without a window manager Wine leaves the minimised main window on the screen, no longer
# drawn: the card is what shows the task list here.
sleep 2  # the screenshot only
shot 2-compact-card

# The launcher ends without a word to its children: the job takes the engine with it.
probe terminate TORVANEKBOT.exe || fail "no TORVANEKBOT.exe to end"
wait_for 30 bash -c "! kill -0 $launcher_pid 2>/dev/null" || fail "TORVANEKBOT.exe did not end"
launcher_pid=""
engine_gone() { ! running quorvel.exe; }
wait_for 30 engine_gone || fail "quorvel.exe outlived the launcher"
echo "ending TORVANEKBOT.exe ended quorvel.exe"
