# Sourced by the Windows zip tests: where the zip is unpacked, and the TEMP of the programs the
# test starts. After `install_folder KIND PROBE_EXE`:
#   install_dir  the Unix folder to unpack the zip into (it holds TORVANEKBOT\ after the unzip)
#   temp_dir     the Unix form of the TEMP that the launcher sees
#   run_in_temp  the words that start a Windows program with that TEMP: "$wine" "${run_in_temp[@]}" X.exe
# KIND ascii:  a fresh folder under the test's own one; TEMP as the prefix has it.
# KIND arabic: C:\users\<user>\Desktop\محمد تجربة\, where Explorer puts a downloaded zip for a user
#   with an Arabic name, and TEMP under C:\users\<user>\محمد\Temp. Wine reads the Unix names and
#   arguments in the Unix locale's character set: UTF-8 here.
# Needs: wine (the loader), dir (the test's own folder), fail, WINEPREFIX.
install_folder() {
  local kind="$1" probe_exe="$2"
  local windows_temp
  windows_temp="$(timeout 60 "$wine" "$probe_exe" temp 2>/dev/null | tr -d '\r')"
  windows_temp="${windows_temp%\\}"
  temp_dir="$(timeout 60 "$wine" winepath -u "$windows_temp" 2>/dev/null)"
  temp_dir="${temp_dir%/}"
  [ -d "$temp_dir" ] || fail "no temporary folder in the Wine prefix"
  case "$kind" in
    ascii)
      install_dir="$dir/install"
      run_in_temp=()
      ;;
    arabic)
      export LC_ALL=C.UTF-8
      local profile="${temp_dir%/*}" windows_profile="${windows_temp%\\*}"
      install_dir="$profile/Desktop/محمد تجربة"
      temp_dir="$profile/محمد/Temp"
      run_in_temp=("$probe_exe" with-temp "$windows_profile\\محمد\\Temp")
      in_prefix "$install_dir"
      in_prefix "$profile/محمد"
      rm -rf "$install_dir" "$temp_dir"
      mkdir -p "$temp_dir"
      # Removed with the test's own folder.
      echo "$install_dir" >> "$dir/made"
      echo "$profile/محمد" >> "$dir/made"
      ;;
    *) fail "no install folder kind $kind" ;;
  esac
  mkdir -p "$install_dir"
}

# Fails unless the folder really lies inside the Wine prefix: the profile's Desktop may be a
# link to the user's home, whose folder the test would delete.
in_prefix() {
  local real prefix
  real="$(realpath -m -- "$1")"
  prefix="$(realpath -- "${WINEPREFIX:?the Wine prefix is not set}")"
  case "$real/" in
    "$prefix"/*) ;;
    *) fail "$1 lies outside the Wine prefix $prefix, in $real" ;;
  esac
}

# Removes what install_folder made outside the test's folder.
remove_install_folder() {
  if [ -f "$dir/made" ]; then
    while read -r made; do rm -rf "$made"; done < "$dir/made"
  fi
}
