# What a Linux install adds, laid out as Debian policy has it for a game: the
# program in games/ (on a Debian user's PATH as /usr/games and /usr/local/games,
# so the desktop entry's Exec=tallimo finds it under either prefix), its manual
# page in section 6, and the changelog and copyright in the doc folder. The
# copyright file points to the licence in /usr/share/common-licenses, as Debian
# policy asks; a copy of COPYING beside it would be an extra licence file.

set(TALLIMO_INSTALL_GAMESDIR games)

if(TARGET tallimo)
    install(TARGETS tallimo RUNTIME DESTINATION ${TALLIMO_INSTALL_GAMESDIR})
    # strip leaves the compiler's .comment section, which Debian's own packages
    # drop (dh_strip); objcopy keeps the notes that hardening-check reads.
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TALLIMO_INSTALL_GAMESDIR}/$<TARGET_FILE_NAME:tallimo>\"
                COMMAND_ERROR_IS_FATAL ANY)
        endif()")
endif()

# Compressed as Debian wants them: best compression, and no name or time stamp
# in the header, so that two builds of the same text are the same file.
find_program(TALLIMO_GZIP gzip REQUIRED)
function(tallimo_gzip input output)
    execute_process(COMMAND ${TALLIMO_GZIP} -9 -n -c ${input}
        OUTPUT_FILE ${output} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

configure_file(tallimo.6.in tallimo.6 @ONLY)
tallimo_gzip(${CMAKE_CURRENT_BINARY_DIR}/tallimo.6 ${CMAKE_CURRENT_BINARY_DIR}/tallimo.6.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tallimo.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# CMake configures again when the changelog changes (tallimo_latest_release).
tallimo_gzip(${CMAKE_CURRENT_SOURCE_DIR}/changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
configure_file(copyright.in copyright @ONLY)
install(FILES
    ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
    ${CMAKE_CURRENT_BINARY_DIR}/copyright
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES tallimo.lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tallimo)
