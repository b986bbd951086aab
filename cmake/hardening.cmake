# The hardening of what ships, as Debian builds its packages
# (dpkg-buildflags with hardening=+all): an interface target that every
# target whose code goes into the program or its Qt module links privately,
# as it links marbrook_warnings. Its link options reach every program that
# links one of those libraries, tests included: on Windows the stack
# protector's functions come from libssp, which each of them needs.
add_library(marbrook_hardening INTERFACE)

# The sanitizers check every access themselves, where it happens, but know
# nothing of glibc's fortified __*_chk functions: a call through one escapes
# them, so their builds are not fortified. The rest stays, so that they test
# the code as it ships. Fortification also needs the optimiser's knowledge
# of object sizes: without -O glibc only warns.
if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  target_compile_definitions(marbrook_hardening INTERFACE
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
  # For the test of the binaries.
  if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    set(MARBROOK_FORTIFIED ON)
  endif()
endif()

target_compile_options(marbrook_hardening INTERFACE -fstack-protector-strong -Wformat -Werror=format-security)
# On Windows the linker needs it too: that is what brings in libssp, linked
# statically like the rest.
target_link_options(marbrook_hardening INTERFACE -fstack-protector-strong)

if(WIN32)
  # The linker's defaults since binutils 2.36, said here so that an older or
  # newer one cannot drop them: relocatable at any address, above 4 GB too
  # (ASLR, high-entropy ASLR), and no code run from data (DEP).
  target_link_options(marbrook_hardening INTERFACE
    -Wl,--dynamicbase -Wl,--high-entropy-va -Wl,--nxcompat)
  return()
endif()

# Executables are position independent (CMAKE_POSITION_INDEPENDENT_CODE) and
# linked as such.
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)

# Stack frames larger than a page probe each page, so that no frame jumps
# over the guard page into another mapping; indirect branches land only on
# marked instructions (Intel CET), where the processor, the kernel and the C
# library enforce it.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-fstack-clash-protection MARBROOK_HAVE_STACK_CLASH_PROTECTION)
if(MARBROOK_HAVE_STACK_CLASH_PROTECTION)
  target_compile_options(marbrook_hardening INTERFACE -fstack-clash-protection)
endif()
check_cxx_compiler_flag(-fcf-protection MARBROOK_HAVE_CF_PROTECTION)
if(MARBROOK_HAVE_CF_PROTECTION)
  target_compile_options(marbrook_hardening INTERFACE -fcf-protection)
endif()

# Every relocation is resolved at load time, then the tables that held them
# are made read-only.
target_link_options(marbrook_hardening INTERFACE -Wl,-z,relro -Wl,-z,now)
