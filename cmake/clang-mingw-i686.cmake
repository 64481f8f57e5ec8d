# Cross-build for 32-bit Windows (PE32) with clang 14, as the win32 preset builds with GCC
# (see clang-mingw.cmake).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(PRIVACY_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/clang-mingw.cmake)
