#!/usr/bin/env bash
# The update zip holds the programs alone (TORVANEKBOT.exe, icon.ico, bot\engine\quorvel.exe
# under TORVANEKBOT\, the same bytes as the full zip's). Unpacked over an installation whose
# data the user changed, answering "replace all" (unzip -o), it leaves the programs new and
# every other file byte for byte the user's.
#   update_zip_test.sh ZIP UPDATE_ZIP
set -euo pipefail
full="$1"
update="$2"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

programs=(TORVANEKBOT/TORVANEKBOT.exe TORVANEKBOT/icon.ico TORVANEKBOT/bot/engine/quorvel.exe)
held="$(unzip -Z1 "$update" | LC_ALL=C sort)"
expected="$(printf '%s\n' TORVANEKBOT/ TORVANEKBOT/bot/ TORVANEKBOT/bot/engine/ "${programs[@]}" | LC_ALL=C sort)"
[ "$held" = "$expected" ] || fail "the update zip holds $(tr '\n' ' ' <<<"$held"), not the programs alone"

unzip -q "$full" -d "$dir/new"
# The old installation: older programs, and the user's data as they left it.
unzip -q "$full" -d "$dir/old"
for p in "${programs[@]}"; do printf 'the old %s\n' "$p" > "$dir/old/$p"; done
bot="$dir/old/TORVANEKBOT/bot"
[ -f "$bot/json_files/settings.json" ] || fail "the zip has no bot/json_files/settings.json"
printf '{\n    "lag_offset": 1.5,\n    "discord_enabled": false\n}\n' > "$bot/json_files/settings.json"
printf '[{"name": "PEGO01", "teleporter": "PEGO01", "delay": 1800}]\n' > "$bot/json_files/pego.json"
printf '{"onboarding_complete": true}\r\n' > "$bot/json_files/app_state.json"
mkdir -p "$bot/assets/icons1920x1080"
printf '\x89PNG captured' > "$bot/assets/icons1920x1080/bed.png"
printf '12:00:00 - INFO - start - a log of the old engine\n' > "$bot/source/logs/logs.txt"
printf 'a file of the user beside the engine\n' > "$bot/engine/notes.txt"
data_files() {
  (cd "$dir/old" && find TORVANEKBOT -type f ! -path TORVANEKBOT/TORVANEKBOT.exe ! -path TORVANEKBOT/icon.ico \
    ! -path TORVANEKBOT/bot/engine/quorvel.exe -print0 | LC_ALL=C sort -z | xargs -0 sha256sum)
}
before="$(data_files)"

unzip -o -q "$update" -d "$dir/old"

after="$(data_files)"
[ "$before" = "$after" ] || fail "the update changed the user's files: $(diff <(echo "$before") <(echo "$after") || true)"
for p in "${programs[@]}"; do
  cmp -s "$dir/new/$p" "$dir/old/$p" || fail "$p is not the new one after the update"
done
echo "the update replaced the programs and left $(wc -l <<<"$after") data files as the user had them"
