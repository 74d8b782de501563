# Cross-build for 64-bit Windows with Debian's MinGW-w64 compilers (the POSIX
# thread model, which std::thread needs). The programs are linked statically
# (libstdc++, libgcc, winpthread), so each .exe runs with no DLL beside it.
# Built programs run under Wine through scripts/wine-run, which keeps its Wine
# prefix inside the build folder.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(FILESEND_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${FILESEND_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FILESEND_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${FILESEND_MINGW_TRIPLE}-windres)

# Headers and libraries come from the MinGW tree only; programs (the
# compilers' helpers) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${FILESEND_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

get_filename_component(FILESEND_WINE_RUN ${CMAKE_CURRENT_LIST_DIR}/../../scripts/wine-run ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${FILESEND_WINE_RUN} ${CMAKE_BINARY_DIR}/wine/prefix)
