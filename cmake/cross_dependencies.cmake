# Dependencies of the Windows cross build. Debian ships no mingw builds of them, so GoogleTest
# is built here from the googletest package's sources and nlohmann::json is taken from a folder
# holding its headers only (the host's /usr/include cannot be put on a Windows include path).
set(QV_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian: googletest)")
set(QV_NLOHMANN_HEADERS /usr/include/nlohmann CACHE PATH "The nlohmann/ header folder of nlohmann::json")

if(NOT EXISTS "${QV_NLOHMANN_HEADERS}/json.hpp")
  message(FATAL_ERROR "nlohmann/json.hpp not found in ${QV_NLOHMANN_HEADERS} (scripts/setup installs it)")
endif()
set(qv_json_root "${CMAKE_BINARY_DIR}/third_party/json")
file(COPY "${QV_NLOHMANN_HEADERS}/" DESTINATION "${qv_json_root}/nlohmann")
add_library(qv_nlohmann_json INTERFACE)
target_include_directories(qv_nlohmann_json SYSTEM INTERFACE "${qv_json_root}")
add_library(nlohmann_json::nlohmann_json ALIAS qv_nlohmann_json)

if(QV_BUILD_TESTS)
  if(NOT EXISTS "${QV_GOOGLETEST_SOURCE}/CMakeLists.txt")
    message(FATAL_ERROR "GoogleTest sources not found in ${QV_GOOGLETEST_SOURCE} (scripts/setup installs googletest)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  # ccache and the host's warnings stay off for third-party code.
  add_subdirectory("${QV_GOOGLETEST_SOURCE}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
  foreach(lib gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${lib})
      add_library(GTest::${lib} ALIAS ${lib})
    endif()
  endforeach()
endif()

# Qt, OpenCV, libzip and their image libraries, static, from scripts/win-deps.
if(QV_WIN_DEPS_PREFIX)
  if(NOT EXISTS "${QV_WIN_DEPS_PREFIX}/.complete")
    message(FATAL_ERROR "${QV_WIN_DEPS_PREFIX} is not a finished build of scripts/win-deps")
  endif()
  list(PREPEND CMAKE_FIND_ROOT_PATH "${QV_WIN_DEPS_PREFIX}")
  set(QT_HOST_PATH "${QV_WIN_DEPS_PREFIX}/host" CACHE PATH "Qt's host tools of the same version")
  set(Qt6_DIR "${QV_WIN_DEPS_PREFIX}/lib/cmake/Qt6" CACHE PATH "")
  set(OpenCV_DIR "${QV_WIN_DEPS_PREFIX}" CACHE PATH "")
  set(OpenCV_STATIC ON)
  # A static Qt links its plugins into the programs: their CMake packages must be read (Debian's
  # Qt source turns that off by default).
  set(QT_SKIP_AUTO_PLUGIN_INCLUSION OFF)
  set(ENV{PKG_CONFIG_LIBDIR} "${QV_WIN_DEPS_PREFIX}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
endif()
