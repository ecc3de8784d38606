# The Windows packages: one folder with tallimo.exe, the DLLs it needs, Qt's
# platform and style plugins and the licence, as tallimo-<version>-win64.zip and
# as an NSIS installer, tallimo-<version>-win64-setup.exe. Included by
# Packaging.cmake instead of the Debian settings.

# Windows' own DLLs, which a package must not ship; the DLL check reads the same list.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/windows-system-dlls.txt tallimo_system_dll_names
    REGEX "^[^#]")
set(tallimo_system_dlls)
foreach(name IN LISTS tallimo_system_dll_names)
    string(REPLACE "." "\\." name "${name}")
    list(APPEND tallimo_system_dlls "^${name}$")
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/WindowsRuntime.cmake)
tallimo_windows_dll_dirs(tallimo_dll_dirs)
# The plugins' imported targets come with the modules they plug into; no folder
# below this one looks for Qt after this.
find_package(Qt6 REQUIRED COMPONENTS Gui Widgets)

install(TARGETS tallimo RUNTIME DESTINATION .)
install(IMPORTED_RUNTIME_ARTIFACTS Qt6::QWindowsIntegrationPlugin LIBRARY DESTINATION platforms)
install(IMPORTED_RUNTIME_ARTIFACTS Qt6::QWindowsVistaStylePlugin LIBRARY DESTINATION styles)

# The DLLs that the exe and the two plugins import, found by CMake reading their
# import tables with the cross objdump. CMake looks the lower-cased names up as
# they are, which on Linux misses Qt6Core.dll, so it searches a folder of
# lower-case links to the DLLs, and what it finds is installed by its real name.
set(tallimo_dll_links ${PROJECT_BINARY_DIR}/windows-dll-links)
file(REMOVE_RECURSE ${tallimo_dll_links})
file(MAKE_DIRECTORY ${tallimo_dll_links})
foreach(dir IN LISTS tallimo_dll_dirs)
    file(GLOB dlls ${dir}/*.dll)
    foreach(dll IN LISTS dlls)
        get_filename_component(name ${dll} NAME)
        string(TOLOWER ${name} name)
        if(NOT EXISTS ${tallimo_dll_links}/${name})
            file(CREATE_LINK ${dll} ${tallimo_dll_links}/${name} SYMBOLIC)
        endif()
    endforeach()
endforeach()
find_program(TALLIMO_OBJDUMP NAMES ${CMAKE_OBJDUMP} REQUIRED)
get_target_property(tallimo_windows_plugin Qt6::QWindowsIntegrationPlugin IMPORTED_LOCATION_RELEASE)
get_target_property(tallimo_style_plugin Qt6::QWindowsVistaStylePlugin IMPORTED_LOCATION_RELEASE)
install(CODE "
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND [[${TALLIMO_OBJDUMP}]])
    file(GET_RUNTIME_DEPENDENCIES
        EXECUTABLES [[$<TARGET_FILE:tallimo>]]
        MODULES [[${tallimo_windows_plugin}]] [[${tallimo_style_plugin}]]
        DIRECTORIES [[${tallimo_dll_links}]]
        PRE_EXCLUDE_REGEXES ${tallimo_system_dlls} [[^api-ms-]] [[^ext-ms-]]
        RESOLVED_DEPENDENCIES_VAR dlls
        UNRESOLVED_DEPENDENCIES_VAR missing)
    if(missing)
        message(FATAL_ERROR \"DLLs neither found nor Windows' own: \${missing}\")
    endif()
    foreach(dll IN LISTS dlls)
        file(REAL_PATH \${dll} dll)
        file(INSTALL DESTINATION \${CMAKE_INSTALL_PREFIX} TYPE SHARED_LIBRARY FILES \${dll})
    endforeach()
    # install() strips only what it builds; the DLLs and plugins carry their symbols.
    if(CMAKE_INSTALL_DO_STRIP)
        file(GLOB_RECURSE installed \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/*.dll\")
        execute_process(COMMAND [[${CMAKE_STRIP}]] --strip-unneeded \${installed}
            COMMAND_ERROR_IS_FATAL ANY)
    endif()
")
install(FILES ${PROJECT_SOURCE_DIR}/COPYING DESTINATION . RENAME COPYING.txt)

set(CPACK_GENERATOR "ZIP;NSIS")
set(CPACK_PACKAGING_INSTALL_PREFIX "")
set(CPACK_PACKAGE_FILE_NAME "tallimo-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Tallimo")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Tallimo")
set(CPACK_PACKAGE_EXECUTABLES "tallimo;Tallimo")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/COPYING)
# The zip unpacks into one folder of its own.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)

set(CPACK_NSIS_PACKAGE_NAME "Tallimo")
set(CPACK_NSIS_DISPLAY_NAME "Tallimo")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY ".")
set(CPACK_NSIS_INSTALLED_ICON_NAME "tallimo.exe")
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/data/icons/tallimo.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/data/icons/tallimo.ico)
set(CPACK_NSIS_URL_INFO_ABOUT "${CPACK_PACKAGE_HOMEPAGE_URL}")
set(CPACK_NSIS_CONTACT "${CPACK_PACKAGE_CONTACT}")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
# A 64-bit installer for a 64-bit game (it also runs under a 64-bit-only Wine),
# for all users or for one.
include(${CMAKE_CURRENT_LIST_DIR}/WindowsNsisTemplate.cmake)
# CPack's uninstaller removes the game's key but leaves its vendor key, empty:
# this removes both, ahead of CPack's own removal, which then finds nothing.
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "
  DeleteRegKey SHCTX 'Software\\${CPACK_PACKAGE_VENDOR}\\${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}'
  DeleteRegKey /ifempty SHCTX 'Software\\${CPACK_PACKAGE_VENDOR}'")
# The installer's name differs from the zip's only by its -setup.
configure_file(${CMAKE_CURRENT_LIST_DIR}/WindowsCPackOptions.cmake.in
    ${PROJECT_BINARY_DIR}/WindowsCPackOptions.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/WindowsCPackOptions.cmake)
