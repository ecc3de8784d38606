# The latest entry's version and date, read the way data/CMakeLists.txt reads
# them, from small changelogs: cmake -DSOURCE_DIR=<root> -DWORK_DIR=<dir> -P changelog_test.cmake
include(${SOURCE_DIR}/cmake/Changelog.cmake)

function(expect_release name text want_version want_date)
    set(file "${WORK_DIR}/${name}")
    file(WRITE "${file}" "${text}")
    tallimo_latest_release("${file}" version date)
    if(NOT version STREQUAL want_version OR NOT date STREQUAL want_date)
        message(SEND_ERROR "${name}: got ${version} of ${date}, want ${want_version} of ${want_date}")
    endif()
endfunction()

set(entry "\n\n  * A change.\n\n")
expect_release(two_digit_day
    "tallimo (1.2.0) unstable; urgency=medium${entry} -- A <a@example.org>  Tue, 22 Dec 2026 12:00:00 +0000\n"
    1.2.0 2026-12-22)
expect_release(padded_day
    "tallimo (1.3.0) unstable; urgency=low${entry} -- A <a@example.org>  Mon, 01 Feb 2027 08:00:00 +0100\n"
    1.3.0 2027-02-01)
expect_release(unpadded_day
    "tallimo (1.3.1) unstable; urgency=low${entry} -- A <a@example.org>  Tue, 2 Mar 2027 08:00:00 +0100\n"
    1.3.1 2027-03-02)
# Only the latest entry counts, not the first trailer that follows it somewhere.
expect_release(two_entries
    "tallimo (2.0.0) unstable; urgency=low${entry} -- A <a@example.org>  Fri, 31 Dec 2027 23:59:59 +0000\n\ntallimo (1.2.0) unstable; urgency=medium${entry} -- A <a@example.org>  Tue, 22 Dec 2026 12:00:00 +0000\n"
    2.0.0 2027-12-31)
