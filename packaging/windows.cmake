# The Windows installer (NSIS, built here with Debian's nsis) and a .zip of
# the same files: the program, its help document and the licence in one
# folder, a Start-menu entry and an uninstaller. `/S` installs silently,
# `/D=FOLDER` (last) chooses the folder.

# The licence as Windows' programs read it, CR LF: shown on the installer's
# licence page and shipped beside the program. Made when configuring, since
# CPack wants the licence page's file to exist then.
set(license ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake)
execute_process(COMMAND ${CMAKE_COMMAND} -DICONV=${MARBROOK_ICONV} -DINPUT=${PROJECT_SOURCE_DIR}/LICENSE
                        -DOUTPUT=${license} -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
  COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${license} DESTINATION .)

set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGE_NAME Marbrook)
set(CPACK_PACKAGE_VENDOR "The Marbrook developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Japanese text file to HTML page converter")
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
set(CPACK_RESOURCE_FILE_LICENSE ${license})
set(CPACK_NSIS_MODIFY_PATH OFF)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
# Uninstall.exe, what a user or a script runs, waits for the uninstaller and
# ends with its status (windows_uninstall.nsi.in); NSIS's own uninstaller,
# which it runs where it lies, bears another name.
set(MARBROOK_NSIS_UNINSTALLER uninstall-marbrook)
set(CPACK_NSIS_UNINSTALL_NAME ${MARBROOK_NSIS_UNINSTALLER})
set(MARBROOK_UNINSTALL_LAUNCHER ${CMAKE_CURRENT_BINARY_DIR}/Uninstall.exe)
find_program(MARBROOK_MAKENSIS makensis REQUIRED)
configure_file(windows_uninstall.nsi.in ${CMAKE_CURRENT_BINARY_DIR}/windows_uninstall.nsi @ONLY)
add_custom_command(OUTPUT ${MARBROOK_UNINSTALL_LAUNCHER}
  COMMAND ${MARBROOK_MAKENSIS} -V2 -INPUTCHARSET UTF8 ${CMAKE_CURRENT_BINARY_DIR}/windows_uninstall.nsi
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/windows_uninstall.nsi ${PROJECT_SOURCE_DIR}/ui/icons/marbrook.ico VERBATIM)
add_custom_target(marbrook_uninstall_launcher ALL DEPENDS ${MARBROOK_UNINSTALL_LAUNCHER})
# CPack's own removal of an earlier installation runs its uninstaller in
# place and leaves that and its folder behind; the additions do it whole.
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL OFF)
configure_file(windows_installer.nsh.in ${CMAKE_CURRENT_BINARY_DIR}/windows_installer.nsh @ONLY)
# Single quotes: CPack writes these values into its configuration unescaped.
string(APPEND CPACK_NSIS_DEFINES "\n!include /CHARSET=UTF8 '${CMAKE_CURRENT_BINARY_DIR}/windows_installer.nsh'")
set(CPACK_NSIS_EXTRA_PREINSTALL_COMMANDS "!insertmacro MarbrookRemovePrevious")
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "!insertmacro MarbrookRegister")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "!insertmacro MarbrookUnregister")
include(CPack)

if(BUILD_TESTING)
  # The help document beside the built program and the licence, as shipped.
  add_test(NAME windows_text_files
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows_text_test.sh
            ${PROJECT_BINARY_DIR}/app/marbrook.TXT ${PROJECT_SOURCE_DIR}/ui/win32/marbrook.TXT
            ${license} ${PROJECT_SOURCE_DIR}/LICENSE)
  # Builds the installer and the .zip into a folder of their own, installs
  # silently under Wine, converts with the installed program, upgrades in
  # place and into another folder and uninstalls.
  add_test(NAME windows_installer
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows_install_test.sh ${CMAKE_CPACK_COMMAND} ${PROJECT_BINARY_DIR}
            marbrook-${PROJECT_VERSION}-win64 ${PROJECT_VERSION} ${PROJECT_SOURCE_DIR}/samples)
  # Alone: any Marbrook running in the prefix, another test's, would stop the
  # installer as the one it starts itself does.
  set_tests_properties(windows_installer PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)
  # The program as built, hardened (cmake/hardening.cmake).
  add_test(NAME windows_hardened_program
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows_hardening_test.sh ${CMAKE_OBJDUMP} $<TARGET_FILE:marbrook>)
endif()
