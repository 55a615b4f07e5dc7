# SPDX-License-Identifier: GPL-3.0-or-later
#
# JUCE's VST3 adapter, compiled into the VST3 deliverable alone, from a copy made here in the
# build folder with two lines of Debian's JUCE 7.0.5 changed; every other file, and every
# other target, uses JUCE as it is installed. A configure run stops with an error when a
# line to change is not found exactly once, so a different JUCE cannot slip through.
#
# 1. ClientBufferMapperData::setUpInputChannels (format_types/juce_VST3Common.h) copies each
#    bus's channel mapping, a std::vector, on every process call: an allocation and a release
#    on the host's audio thread per block. The copy becomes a reference.
# 2. MessageThread::run (utility/juce_LinuxMessageThread.h), the adapter's own message thread,
#    which the plug-in factory starts before anything of the plug-in runs, creates JUCE's X
#    window system at once: it connects to an X server (":0.0" when DISPLAY is unset) in
#    every host, a headless one too. Without that line the window system is created when
#    something first needs it, which is the editor, as the shared code does in the CLAP
#    deliverable and as JUCE's applications do.

# Writes the copy of JUCE's module file `relative` into `root` with `line` replaced by
# `replacement`, rewriting it only when its text changes so that configuring again rebuilds
# nothing.
function(_ovk_write_patched_juce_file root relative line replacement)
    set(original "${JUCE_MODULES_DIR}/${relative}")
    if(NOT EXISTS "${original}")
        message(FATAL_ERROR "JUCE's ${relative} is not at ${original}")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original}")

    file(READ "${original}" text)
    string(FIND "${text}" "${line}" first)
    string(FIND "${text}" "${line}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR
            "${original} does not hold the line '${line}' exactly once: this JUCE is not the "
            "7.0.5 that cmake/OvkPatchedJuce.cmake changes. Check whether the fault it mends "
            "is still there, and update or drop that change.")
    endif()
    string(REPLACE "${line}" "${replacement}" patched_text "${text}")

    set(patched "${root}/${relative}")
    set(current_text "")
    if(EXISTS "${patched}")
        file(READ "${patched}" current_text)
    endif()
    if(NOT current_text STREQUAL patched_text)
        file(WRITE "${patched}" "${patched_text}")
    endif()
endfunction()

# Makes the VST3 adapter compiled into `target` the patched copy.
function(ovk_use_patched_vst3_adapter target)
    set(root "${CMAKE_BINARY_DIR}/patched-juce")
    set(client "juce_audio_plugin_client")
    set(adapter_source "${client}/${client}_VST3.cpp")
    set(message_thread_header "${client}/utility/juce_LinuxMessageThread.h")

    # The adapter's translation unit and what it includes by relative paths; everything it
    # includes by module paths still comes from the installed modules.
    file(COPY "${JUCE_MODULES_DIR}/${adapter_source}" DESTINATION "${root}/${client}")
    file(COPY "${JUCE_MODULES_DIR}/${client}/VST3" "${JUCE_MODULES_DIR}/${client}/utility"
        DESTINATION "${root}/${client}"
        PATTERN "juce_LinuxMessageThread.h" EXCLUDE)

    _ovk_write_patched_juce_file("${root}" "${message_thread_header}"
        "        XWindowSystem::getInstance();\n" "")
    _ovk_write_patched_juce_file("${root}" "juce_audio_processors/format_types/juce_VST3Common.h"
        "            const auto mapping = map[busIndex];"
        "            const auto& mapping = map[busIndex];")

    # JUCE gives every VST3 target the adapter through this interface library; ours is the
    # only one in the build.
    get_target_property(sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    list(FIND sources "${JUCE_MODULES_DIR}/${adapter_source}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "JUCE's VST3 adapter target no longer compiles ${adapter_source}")
    endif()
    list(TRANSFORM sources REPLACE "^${JUCE_MODULES_DIR}/${adapter_source}$" "${root}/${adapter_source}")
    set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${sources}")

    # First on the include path, so that the adapter's
    # #include <juce_audio_processors/format_types/juce_VST3Common.h> finds the copy; that
    # header includes nothing itself.
    target_include_directories(${target} BEFORE PRIVATE "${root}")
endfunction()
