# Shared set-up for the project's own targets.
#
# The JUCE modules are compiled exactly once per kind of binary: inside the
# plug-in's shared-code library for the VST3 and Standalone, and inside
# `tq_juce` for the tests, benchmarks and tools. The project's own libraries
# (engine, processor, editor) are object libraries compiled once, against the
# JUCE headers only, and linked into both. The processor is one object
# library a room (processor/CMakeLists.txt lists them in
# TQ_PROCESSOR_LIBRARIES).

set(TQ_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
    juce_audio_basics juce_audio_formats juce_audio_processors juce_audio_devices juce_audio_utils juce_dsp)

set(TQ_JUCE_CONFIG_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0)

# Headers and configuration of the JUCE modules, without their sources.
add_library(tq_juce_headers INTERFACE)
foreach(_module IN LISTS TQ_JUCE_MODULES)
    target_include_directories(tq_juce_headers SYSTEM INTERFACE
        $<TARGET_PROPERTY:juce::${_module},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(tq_juce_headers INTERFACE
        $<TARGET_PROPERTY:juce::${_module},INTERFACE_COMPILE_DEFINITIONS>)
endforeach()
target_compile_definitions(tq_juce_headers INTERFACE ${TQ_JUCE_CONFIG_DEFINITIONS})

# The JUCE modules as one static library for everything that is not the plug-in.
# VST3 and LV2 hosting are on here so that the tests and the host check can
# load the built bundles exactly as a DAW does.
add_library(tq_juce STATIC)
target_link_libraries(tq_juce
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        tq_juce_headers
        PkgConfig::TQ_SYSTEM_CODECS
        juce::juce_recommended_config_flags)
target_compile_definitions(tq_juce PUBLIC JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_LV2=1 JUCE_STANDALONE_APPLICATION=1)
set_target_properties(tq_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
find_package(Threads REQUIRED)
target_link_libraries(tq_juce PUBLIC Threads::Threads ${CMAKE_DL_LIBS})

# Flags for the project's own code: JUCE's recommended warnings, as errors.
function(tq_project_target target)
    target_link_libraries(${target} PRIVATE
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)
    target_compile_options(${target} PRIVATE -Werror)
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# Binaries other than the plug-in that create a processor. The project's
# libraries are object libraries: their objects are linked into each binary
# directly, and the JUCE archive after them resolves what they call.
function(tq_link_app target)
    target_link_libraries(${target} PRIVATE tq_plugin_entry tq_editor ${TQ_PROCESSOR_LIBRARIES} tq_engine tq_juce)
endfunction()

# The same for binaries that never open a window (the command line and the
# benchmarks but the window's): the processor makes no editor there, and no
# window code is linked.
function(tq_link_headless target)
    target_link_libraries(${target} PRIVATE tq_no_window ${TQ_PROCESSOR_LIBRARIES} tq_engine tq_juce)
endfunction()
