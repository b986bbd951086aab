# Programs of the Windows build run under Wine through build-windows/wine-run,
# in a prefix of the build's own with a Japanese locale; the windows preset
# makes it the emulator through which CTest runs every test.
find_program(MARBROOK_WINE NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(MARBROOK_WINE NAMES wine64 wine)
find_program(MARBROOK_WINESERVER NAMES wineserver PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(MARBROOK_WINESERVER NAMES wineserver)
if(NOT MARBROOK_WINE OR NOT MARBROOK_WINESERVER)
  message(WARNING "Wine not found: the Windows tests cannot run here (tools/setup-windows installs it)")
endif()
set(MARBROOK_WINE_PREFIX ${PROJECT_BINARY_DIR}/wine-prefix)
set(MARBROOK_LOCALE_DIR ${PROJECT_BINARY_DIR}/locale)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${PROJECT_BINARY_DIR}/wine-run
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
  @ONLY)
# GoogleTest lists a program's tests when CTest runs, not after each link:
# the build itself never starts Wine.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
