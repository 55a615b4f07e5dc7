# SPDX-License-Identifier: GPL-3.0-or-later
#
# Flags shared by every target of ours.

add_library(ovk_warnings INTERFACE)
target_link_libraries(ovk_warnings INTERFACE juce::juce_recommended_warning_flags)
# g++ 12 reports false dangling-pointer warnings inside JUCE's headers.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(ovk_warnings INTERFACE -Wno-dangling-pointer)
endif()

# Defines Debian's JUCE build needs on every target that compiles JUCE code.
set(OVK_JUCE_DEFINITIONS
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_DISPLAY_SPLASH_SCREEN=0)

# The sanitizer builds also arm JUCE's assertions, which release builds compile out: a failed
# one is logged through juce::Logger. The test executables turn that line into a failure of
# the running test (tests/support/JuceAssertionFailures.h), and the deliverables pass it on
# to a test executable that loads them (plugin/JuceAssertionForwarding.cpp).
if(OVK_SANITIZE_ADDRESS OR OVK_SANITIZE_THREAD)
    list(APPEND OVK_JUCE_DEFINITIONS JUCE_LOG_ASSERTIONS=1 OVK_FORWARD_JUCE_ASSERTIONS=1)
endif()

# Lets a target (a test, a benchmark, our own CLAP module) use the system code that the
# plug-in's shared-code library already compiled, without compiling JUCE a second time:
# the shared code keeps its module definitions private, so its include directories are
# re-exported here just as JUCE does for its own format wrappers.
function(ovk_use_shared_code target)
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:OrvaneQuellorVyn,INCLUDE_DIRECTORIES>)
    target_link_libraries(${target} PRIVATE OrvaneQuellorVyn ovk_warnings)
endfunction()
