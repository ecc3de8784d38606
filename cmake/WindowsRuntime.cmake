# Where the DLLs of a cross-built Windows program come from: Qt's bin folder, and
# the compiler's folders of libstdc++, libgcc and winpthreads. Qt's folder is
# found from the Qt that src/ui found: finding Qt 6.4 for MinGW again in a
# parent folder of another find fails on its entry-point target.
function(tallimo_windows_dll_dirs out)
    set(dirs)
    if(Qt6Core_DIR)
        cmake_path(GET Qt6Core_DIR PARENT_PATH lib_cmake)
        cmake_path(GET lib_cmake PARENT_PATH lib)
        cmake_path(GET lib PARENT_PATH qt_prefix)
        list(APPEND dirs ${qt_prefix}/bin)
    endif()
    foreach(dll libstdc++-6.dll libwinpthread-1.dll)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
            OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT IS_ABSOLUTE "${dll_path}")
            message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know ${dll}")
        endif()
        get_filename_component(dll_dir ${dll_path} DIRECTORY)
        list(APPEND dirs ${dll_dir})
    endforeach()
    list(REMOVE_DUPLICATES dirs)
    set(${out} ${dirs} PARENT_SCOPE)
endfunction()
