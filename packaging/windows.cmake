# The Windows installer (NSIS, built here with Debian's nsis) and a .zip of
# the same files: the program and its help document in one folder, a
# Start-menu entry and an uninstaller. `/S` installs silently, `/D=FOLDER`
# (last) chooses the folder.

set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGE_NAME Marbrook)
set(CPACK_PACKAGE_VENDOR "The Marbrook developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Shift_JIS text file to HTML page converter")
set(CPACK_PACKAGE_FILE_NAME marbrook-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Marbrook)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Marbrook)
set(CPACK_STRIP_FILES ON)

# A 64-bit, Unicode installer, as the program is: it also runs where Windows
# (or Wine) has no 32-bit side.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_DISPLAY_NAME ${MARBROOK_TITLE})
set(CPACK_NSIS_PACKAGE_NAME ${MARBROOK_TITLE})
set(CPACK_NSIS_URL_INFO_ABOUT ${MARBROOK_HOME_PAGE})
set(CPACK_NSIS_INSTALLED_ICON_NAME marbrook.exe)
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/ui/icons/marbrook.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/ui/icons/marbrook.ico)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
# The Start-menu entry: marbrook.exe, shown under the application's title.
set(CPACK_PACKAGE_EXECUTABLES marbrook ${MARBROOK_TITLE})
set(CPACK_NSIS_IGNORE_LICENSE_PAGE ON)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MODIFY_PATH OFF)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
include(CPack)

if(BUILD_TESTING)
  # Builds the installer into a folder of its own, installs it silently under
  # Wine, converts with the installed program and uninstalls it.
  add_test(NAME windows_installer
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows_install_test.sh ${CMAKE_CPACK_COMMAND} ${PROJECT_BINARY_DIR}
            marbrook-${PROJECT_VERSION}-win64 ${PROJECT_SOURCE_DIR}/samples)
  set_tests_properties(windows_installer PROPERTIES TIMEOUT 300)
endif()
