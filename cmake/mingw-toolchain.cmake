# Cross-build for 64-bit Windows with Debian's MinGW-w64 (posix thread model,
# so std::thread and std::mutex work).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QELMOR_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QELMOR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QELMOR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_AR ${QELMOR_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${QELMOR_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")
set(CMAKE_RC_COMPILER ${QELMOR_MINGW_TRIPLE}-windres)

# Headers, libraries and packages come from the MinGW sysroot (plus any
# prefix the caller adds, e.g. the cross-built GoogleTest); build tools from
# the host.
set(CMAKE_FIND_ROOT_PATH /usr/${QELMOR_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The GCC runtime is linked as DLLs (libstdc++-6, libgcc_s_seh-1,
# libwinpthread-1; cmake/QelmorMingwRuntime.cmake copies them beside our
# programs). The engine is a DLL shared by runner, plug-ins and tests, and
# objects, exceptions and threads cross its boundary: with a static runtime
# every module has its own copy, so std::thread ids made in the engine do not
# match those seen by the caller and an exception thrown by a handler passes
# the engine's catch.
# A DLL exports only its own symbols, never those of archives linked into it.
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-Wl,--exclude-libs,ALL")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-Wl,--exclude-libs,ALL")
