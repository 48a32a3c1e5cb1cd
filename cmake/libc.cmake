# The C library the programs are linked with, statically: musl where it is installed
# (Debian package musl-tools), the system's otherwise. Our programs use nothing of the
# C++ library, only C standard I/O, POSIX terminal calls and plain arrays, so they are
# compiled against musl's headers without it (no exceptions, no RTTI) and linked with
# musl's libc.a and libgcc alone: a C++ library call would not link.
#
#   DES_LIBC=auto (default): musl when found, else the system's C library;
#   DES_LIBC=musl: musl, or an error; DES_LIBC=system: the system's C library.
#
# Sets DES_PROGRAM_LIBC (musl or system), and DES_MUSL (whether musl can be used here,
# for the benchmarks), DES_MUSL_COMPILE and DES_MUSL_LINK.
set(DES_LIBC auto CACHE STRING "The C library of the programs: auto, musl or system")
set_property(CACHE DES_LIBC PROPERTY STRINGS auto musl system)

find_file(DES_MUSL_SPECS musl-gcc.specs
  PATHS /usr/lib/${CMAKE_SYSTEM_PROCESSOR}-linux-musl /usr/local/musl/lib /usr/lib/musl/lib
  NO_DEFAULT_PATH)

set(DES_MUSL OFF)
if(DES_SANITIZE)
  set(why "the sanitizers need the system's C library")
elseif(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(why "musl is used with GCC on Linux")
elseif(NOT DES_MUSL_SPECS)
  set(why "musl is not installed (Debian package musl-tools)")
else()
  set(DES_MUSL ON)
endif()

set(DES_MUSL_COMPILE -specs=${DES_MUSL_SPECS} -fno-exceptions -fno-rtti)
set(DES_MUSL_LINK -specs=${DES_MUSL_SPECS} -static -nodefaultlibs)
set(DES_MUSL_LIBRARIES c gcc)

if(DES_LIBC STREQUAL "system")
  set(DES_PROGRAM_LIBC system)
  message(STATUS "Programs: static on the system's C library, as DES_LIBC=system asks")
elseif(DES_MUSL)
  set(DES_PROGRAM_LIBC musl)
  message(STATUS "Programs: static on musl (${DES_MUSL_SPECS}): smaller, and faster to start "
                 "than on the system's C library")
elseif(DES_LIBC STREQUAL "musl")
  message(FATAL_ERROR "DES_LIBC=musl, but ${why}")
else()
  set(DES_PROGRAM_LIBC system)
  message(STATUS "Programs: static on the system's C library: ${why}")
endif()
