# Fails when a Windows header is included anywhere but platform/win32: everything
# system-specific goes through the platform layer. Run as: cmake -DROOT=<source dir> -P this file.
set(windows_headers windows winuser winbase wingdi winnt shellapi shlobj objbase tlhelp32 dwmapi aclapi
    sddl processthreadsapi physicalmonitorenumerationapi highlevelmonitorconfigurationapi
    lowlevelmonitorconfigurationapi)
list(JOIN windows_headers "|" alternatives)
set(found "")
foreach(dir platform common engine launcher discord bench)
  file(GLOB_RECURSE sources "${ROOT}/${dir}/*.cpp" "${ROOT}/${dir}/*.hpp" "${ROOT}/${dir}/*.h")
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH relative "${ROOT}" "${source}")
    if(relative MATCHES "^platform/win32/")
      continue()
    endif()
    file(STRINGS "${source}" lines REGEX "#[ \t]*include[ \t]*[<\"](${alternatives})\\.h[>\"]")
    if(lines)
      list(APPEND found "${relative}")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "Windows headers outside platform/win32: ${found}")
endif()
message(STATUS "no Windows header outside platform/win32")
