# Found by CPack before its own module of this name (CPACK_MODULE_PATH), to
# which it hands over. CPack's DEB generator would have the maintainer scripts
# run ldconfig for any shared object under /usr/lib, the program's private Qt
# module in /usr/lib/marbrook too, where ldconfig never looks: the package
# installs no shared library, so it has no maintainer scripts.
include(${CMAKE_ROOT}/Modules/Internal/CPack/CPackDeb.cmake)
set(GEN_CPACK_DEBIAN_GENERATE_POSTINST 0)
set(GEN_CPACK_DEBIAN_GENERATE_POSTRM 0)
