# Finds JUCE 8: an installed package first (as Debian 13's juce-modules-source
# provides), otherwise a source tree - the one scripts/setup.sh caches, or the
# one TQ_JUCE_DIR points at.

set(TQ_JUCE_DIR "" CACHE PATH "A JUCE 8.0.6+ source tree to build against")

if(NOT TQ_JUCE_DIR)
    find_package(JUCE 8.0.6 CONFIG QUIET)
endif()

if(JUCE_FOUND)
    message(STATUS "Using installed JUCE ${JUCE_VERSION}")
else()
    if(NOT TQ_JUCE_DIR)
        if(DEFINED ENV{TQ_CACHE_DIR})
            set(_tq_cache "$ENV{TQ_CACHE_DIR}")
        elseif(DEFINED ENV{XDG_CACHE_HOME})
            set(_tq_cache "$ENV{XDG_CACHE_HOME}/tq-motif-loom")
        else()
            set(_tq_cache "$ENV{HOME}/.cache/tq-motif-loom")
        endif()
        set(TQ_JUCE_DIR "${_tq_cache}/juce-8.0.6" CACHE PATH "A JUCE 8.0.6+ source tree to build against" FORCE)
    endif()
    if(NOT EXISTS "${TQ_JUCE_DIR}/CMakeLists.txt")
        message(FATAL_ERROR "No JUCE 8 found. Run scripts/setup.sh, or pass -DTQ_JUCE_DIR=/path/to/JUCE.")
    endif()
    message(STATUS "Using JUCE source tree ${TQ_JUCE_DIR}")
    add_subdirectory("${TQ_JUCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)
endif()

# The codecs are the system's in Debian's JUCE; every target that compiles
# juce_audio_formats or juce_graphics links them from here.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TQ_SYSTEM_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisfile vorbisenc ogg libpng libjpeg zlib)
