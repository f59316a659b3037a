# Cross-compiles for 64-bit Windows with Debian's mingw-w64 GCC. Its posix
# thread model, because GoogleTest needs std::mutex; -static links winpthread
# into the executable, which still imports only system DLLs. The static
# libjpeg and libpng that tools/windows builds live in GLIMMORA_WINDOWS_DEPS,
# which joins the mingw sysroot as a search root.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(GLIMMORA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${GLIMMORA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GLIMMORA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${GLIMMORA_MINGW_TRIPLE}-windres)

# The toolchain file is read again for every try_compile, where only the
# variables listed here survive; the environment carries the path otherwise.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GLIMMORA_WINDOWS_DEPS)
if(NOT GLIMMORA_WINDOWS_DEPS AND DEFINED ENV{GLIMMORA_WINDOWS_DEPS})
  set(GLIMMORA_WINDOWS_DEPS $ENV{GLIMMORA_WINDOWS_DEPS})
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${GLIMMORA_MINGW_TRIPLE})
if(GLIMMORA_WINDOWS_DEPS)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${GLIMMORA_WINDOWS_DEPS})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
