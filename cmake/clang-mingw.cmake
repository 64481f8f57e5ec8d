# Shared by clang-mingw-x86_64.cmake and clang-mingw-i686.cmake: clang 14 builds for a mingw-w64
# target against the same headers, libraries and binutils as the GCC presets. Set
# PRIVACY_MINGW_TRIPLE before including this file.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET ${PRIVACY_MINGW_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${PRIVACY_MINGW_TRIPLE})
set(CMAKE_RC_COMPILER ${PRIVACY_MINGW_TRIPLE}-windres)
# The sysroot keeps the host's /usr/include and /usr/lib out of clang's search paths; clang then
# links with the mingw binutils' ${PRIVACY_MINGW_TRIPLE}-ld.
set(CMAKE_SYSROOT /usr/${PRIVACY_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH /usr/${PRIVACY_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# clang 14 does not recognise Debian's GCC folder name ("12-win32") as a GCC version, so it is
# named here: the win32 thread model's libstdc++ headers and GCC's own libraries (libgcc, libstdc++).
set(PRIVACY_MINGW_GCC_DIR /usr/lib/gcc/${PRIVACY_MINGW_TRIPLE}/12-win32)
if(NOT IS_DIRECTORY ${PRIVACY_MINGW_GCC_DIR}/include/c++)
  message(FATAL_ERROR "No GCC 12 (win32 thread model) for ${PRIVACY_MINGW_TRIPLE} in ${PRIVACY_MINGW_GCC_DIR}")
endif()
set(_libstdcxx ${PRIVACY_MINGW_GCC_DIR}/include/c++)
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${_libstdcxx} ${_libstdcxx}/${PRIVACY_MINGW_TRIPLE} ${_libstdcxx}/backward)
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT -L${PRIVACY_MINGW_GCC_DIR})
endforeach()
