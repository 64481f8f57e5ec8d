# Cross-build for 64-bit Windows (PE32+) with clang 14, as the win64 preset builds with GCC
# (see clang-mingw.cmake).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(PRIVACY_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/clang-mingw.cmake)
