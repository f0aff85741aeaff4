# The Debian package: the VST3 and LV2 bundles where Linux hosts look for
# system-wide plug-ins, the Standalone app and the command-line tool, a desktop
# entry and an icon. Built from what the build already made (scripts/package.sh):
#   cpack -G DEB --config build/release/CPackConfig.cmake

include(GNUInstallDirs)

# Packaging takes what the build made; it builds nothing. (A build during
# packaging would also rerun the plug-ins' copy into ~/.vst3 and ~/.lv2 under
# the package's staging folder.)
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(_tq_vst3_bundle "$<GENEX_EVAL:$<TARGET_PROPERTY:TQMotifLoom_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
set(_tq_lv2_bundle "$<TARGET_FILE_DIR:TQMotifLoom_LV2>")

# Plug-in bundles: plain data to the host, so nothing in them is executable.
install(DIRECTORY "${_tq_vst3_bundle}" DESTINATION lib/vst3
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(DIRECTORY "${_tq_lv2_bundle}" DESTINATION lib/lv2
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(PROGRAMS "$<TARGET_FILE:TQMotifLoom_Standalone>" DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME tq-motif-loom-pro)
install(TARGETS tq-motif-loom RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES "${PROJECT_SOURCE_DIR}/packaging/tq-motif-loom-pro.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${PROJECT_SOURCE_DIR}/packaging/tq-motif-loom-pro.svg" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Debian's documentation: the copyright file, a changelog and the manual pages,
# compressed reproducibly (no name or time stamp in the gzip header).
function(tq_gzip_doc source output)
    add_custom_command(OUTPUT "${output}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/packaging"
        COMMAND gzip -9nc "${source}" > "${output}"
        DEPENDS "${source}"
        VERBATIM)
endfunction()

set(_tq_changelog_gz "${CMAKE_BINARY_DIR}/packaging/changelog.gz")
tq_gzip_doc("${PROJECT_SOURCE_DIR}/packaging/changelog" "${_tq_changelog_gz}")
set(_tq_manpages)
foreach(_page tq-motif-loom tq-motif-loom-pro)
    # The pages' heading names the version (@PROJECT_VERSION@, from VERSION).
    configure_file("${PROJECT_SOURCE_DIR}/packaging/${_page}.1" "${CMAKE_BINARY_DIR}/packaging/${_page}.1" @ONLY)
    tq_gzip_doc("${CMAKE_BINARY_DIR}/packaging/${_page}.1" "${CMAKE_BINARY_DIR}/packaging/${_page}.1.gz")
    list(APPEND _tq_manpages "${CMAKE_BINARY_DIR}/packaging/${_page}.1.gz")
endforeach()
add_custom_target(tq_package_docs ALL DEPENDS "${_tq_changelog_gz}" ${_tq_manpages})
install(FILES ${_tq_manpages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright" "${_tq_changelog_gz}"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tq-motif-loom)

# Symbols are no use to a user: strip every program and plug-in library as it
# is staged for the package.
install(CODE [[
    file(GLOB_RECURSE _tq_elf
        "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/vst3/*.so"
        "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/lv2/*.so"
        "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/tq-motif-loom*")
    foreach(_file IN LISTS _tq_elf)
        execute_process(COMMAND strip --strip-unneeded --remove-section=.comment --remove-section=.note "${_file}"
                        RESULT_VARIABLE _rc)
        if(NOT _rc EQUAL 0)
            message(FATAL_ERROR "strip failed on ${_file}")
        endif()
    endforeach()
]])

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tq-motif-loom)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "RE Rozuz")
set(CPACK_PACKAGE_CONTACT "RE Rozuz <dev@rozuz.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "instrument plug-in that composes motifs on your drum loop")
set(CPACK_PACKAGE_DESCRIPTION
    "TQ Motif Loom Pro reads a drum loop (WAV or MIDI), finds its hits and tempo\n"
    "and composes eight four-bar ideas in five layers that sit on that groove.\n"
    "Grow one into a 60-bar song and take it out as MIDI, WAV or aligned stems.\n"
    "Includes the VST3 and LV2 plug-ins, a standalone application and the\n"
    "tq-motif-loom command-line tool.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://rozuz.invalid/tq-motif-loom")
# The libraries it links, computed by dpkg-shlibdeps from the binaries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_STRIP_FILES OFF) # stripped above, bundles included
include(CPack)
