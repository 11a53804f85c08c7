# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix thread model: the win32
# one has no std::mutex or std::thread), run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QV_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QV_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QV_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${QV_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QV_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No interprocedural register allocation. The linker keeps one copy of each template instance
# (Qt's, OpenCV's or ours), and that copy need not leave alone the registers the caller's own
# copy left alone: Qt's random generator lost a register over std::mt19937's refill that way
# and wrote through it. Every dependency is built with this toolchain, so the flag holds there.
set(CMAKE_C_FLAGS_INIT "-fno-ipa-ra")
set(CMAKE_CXX_FLAGS_INIT "-fno-ipa-ra")

# Static programs: no libstdc++, libgcc or winpthread DLL to find at run time.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Tests run under 64-bit Wine; scripts/wine-session gives them a private prefix and display,
# scripts/wine-run starts each one.
find_program(QV_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(QV_WINE)
  get_filename_component(QV_WINE_RUN ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run ABSOLUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QV_WINE_RUN} ${QV_WINE})
endif()
