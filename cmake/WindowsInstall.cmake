# What a Windows install holds: one folder with tallimo.exe, the DLLs it needs,
# Qt's platform and style plugins and the licence. CPack packs it as
# cmake/WindowsPackaging.cmake says.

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
# import tables with the cross objdump; install(RUNTIME_DEPENDENCIES) would do
# the same, but CMake refuses it when cross-compiling. CMake looks the
# lower-cased names up as they are, which on Linux misses Qt6Core.dll, so it
# searches a folder of lower-case links to the DLLs, and what it finds is
# installed by its real name.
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
install(CODE "
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND [[${TALLIMO_OBJDUMP}]])
    file(GET_RUNTIME_DEPENDENCIES
        EXECUTABLES [[$<TARGET_FILE:tallimo>]]
        MODULES [[$<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>]]
            [[$<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>]]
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
