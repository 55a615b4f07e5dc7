# SPDX-License-Identifier: GPL-3.0-or-later
#
# JUCE's VST3 adapter, compiled into the VST3 deliverable alone, from a copy made here in the
# build folder with a few passages of Debian's JUCE 7.0.5 changed; every other file, and every
# other target, uses JUCE as it is installed. Every file the copy takes is a configure
# dependency, so a changed JUCE is copied and checked again. A configure run stops with an
# error when a passage to change is not found exactly once, or when after the change the new
# text is not there or the old one still is, so a different JUCE cannot slip through.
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
# 3. utility/juce_IncludeModuleHeaders.h includes juce_CreatePluginFilter.h by a relative path,
#    which in the copy names a second file beside the one that juce_audio_plugin_client.h
#    includes by its module path, and both define createPluginFilterOfType. GCC took the two
#    for one only while the copy kept JUCE's timestamps, clang (the fuzzing build) never. The
#    copy includes JUCE's own, and takes no copy of that header.
# 4. JuceVST3Component::setStateInformation (VST3/juce_VST3_Wrapper.cpp) takes the size of its
#    private data from the end of a host's state and subtracts it unchecked, then reads that
#    data with ValueTree::readFromData, which recurses per level and believes every count it
#    reads: a crafted state crashes or hangs the host. It also applies the host bypass the
#    state carries whether or not the processor accepts its own part. The state is now split
#    and read by plugin/Vst3ComponentState, which checks every size and accepts exactly the
#    private data the adapter writes, and is restored whole or not at all: the host bypass
#    follows only a state our processor's restoreState accepted, and setState answers
#    kResultFalse for a refused one. (The VST2-compatible states, which this build leaves
#    out with JUCE_VST3_CAN_REPLACE_VST2=0, would not compile any more: they need their own
#    answer first.)
# 5. JuceVST3EditController::paramChanged tells the host of a value with performEdit only on
#    JUCE's message thread, which on Linux is the adapter's own until an editor brings the
#    host's run loop; elsewhere it queues the value as an output change of a later block, which
#    a host may never read back into its own view of the values (JUCE's own VST3 host does
#    not), and which outlives a restore. The host's UI thread calls setParamNormalized, where
#    a program the host picks applies its values: while the host is inside that call, its
#    thread counts as the message thread for values and gestures, as it is on the other
#    platforms. A thread that is inside process() at the same time is the host's audio thread,
#    which must never be told of a value there: it keeps the queued path.
# 6. JuceVST3EditController::Param::fromString (getParamValueByString) read a host's text with
#    the parameter's getValueForText, which gave NaN for "nan", the first choice for any text
#    that is no choice, and asserted on a value outside the range, and always answered success.
#    It now reads it with ovk::readTypedValue (engine/TypedValue.h), as the CLAP deliverable
#    does, and refuses a text that holds no value of the parameter (kResultFalse).
# 7. JuceVST3Component::readFromMemoryStream wrote every piece a host's stream gave to the start
#    of its buffer, so a host whose IBStream::read gives fewer bytes than asked (which the
#    interface allows) had a valid state refused; readFromUnknownStream gathered up to 2 GiB.
#    Both now read with ovk::vst3::readStateStream (plugin/Vst3ComponentState), each piece
#    after the last and no more than the largest state it accepts.

# Reads JUCE's module file `relative` into the variable named by `text_variable` and makes it
# a configure dependency.
function(_ovk_read_juce_file relative text_variable)
    set(original "${JUCE_MODULES_DIR}/${relative}")
    if(NOT EXISTS "${original}")
        message(FATAL_ERROR "JUCE's ${relative} is not at ${original}")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original}")
    # (file(READ) drops the carriage returns of JUCE's line ends.)
    file(READ "${original}" text)
    set(${text_variable} "${text}" PARENT_SCOPE)
endfunction()

# Replaces the passage `old`, which must occur exactly once, with `new` in the text held by
# the variable named by `text_variable` (JUCE's `relative`), and checks that it took.
function(_ovk_replace_in_juce_text text_variable relative old new)
    set(text "${${text_variable}}")
    string(FIND "${text}" "${old}" first)
    string(FIND "${text}" "${old}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR
            "JUCE's ${relative} does not hold this passage exactly once:\n${old}\nThis JUCE is not "
            "the 7.0.5 that cmake/OvkPatchedJuce.cmake changes. Check whether the fault it mends "
            "is still there, and update or drop that change.")
    endif()
    string(REPLACE "${old}" "${new}" patched "${text}")

    string(FIND "${patched}" "${new}" new_at)
    string(FIND "${patched}" "${old}" old_at)
    if(new_at EQUAL -1 OR NOT old_at EQUAL -1)
        message(FATAL_ERROR "Changing JUCE's ${relative} did not take:\n${old}")
    endif()
    set(${text_variable} "${patched}" PARENT_SCOPE)
endfunction()

# Writes `text` as the copy of JUCE's `relative` in `root`, only when it differs from what is
# there, so that configuring again rebuilds nothing.
function(_ovk_write_juce_copy root relative text)
    set(copy "${root}/${relative}")
    set(current_text "")
    if(EXISTS "${copy}")
        file(READ "${copy}" current_text)
    endif()
    if(NOT current_text STREQUAL text)
        file(WRITE "${copy}" "${text}")
    endif()
endfunction()

# The passages of JUCE's VST3 adapter (VST3/juce_VST3_Wrapper.cpp) that change, in the order
# of the file; see 4 to 7 above. Each comment of ours in them starts with "ovk:".
function(_ovk_patch_vst3_wrapper text_variable relative)
    set(text "${${text_variable}}")

    _ovk_replace_in_juce_text(text "${relative}" [==[
#include "../utility/juce_LinuxMessageThread.h"
#include <juce_audio_processors/format_types/juce_LegacyAudioParameter.cpp>
]==] [==[
#include "../utility/juce_LinuxMessageThread.h"
#include "engine/TypedValue.h"
#include "plugin/Vst3ComponentState.h"
#include <juce_audio_processors/format_types/juce_LegacyAudioParameter.cpp>
]==])

    _ovk_replace_in_juce_text(text "${relative}" [==[
        bool fromString (const Vst::TChar* text, Vst::ParamValue& outValueNormalized) const override
        {
            if (! LegacyAudioParameter::isLegacy (&param))
            {
                outValueNormalized = param.getValueForText (getStringFromVstTChars (text));
                return true;
            }

            return false;
        }
]==] [==[
        // ovk: a host's text is read as the CLAP deliverable reads it, and refused when it holds
        // no value of the parameter.
        bool fromString (const Vst::TChar* text, Vst::ParamValue& outValueNormalized) const override
        {
            if (text == nullptr || LegacyAudioParameter::isLegacy (&param))
                return false;

            const auto value = ovk::readTypedValue (param, getStringFromVstTChars (text));

            if (! value.has_value())
                return false;

            outValueNormalized = *value;
            return true;
        }
]==])

    _ovk_replace_in_juce_text(text "${relative}" [==[
    //==============================================================================
    void beginGesture (Vst::ParamID vstParamId)
    {
        if (! inSetState && MessageManager::getInstance()->isThisTheMessageThread())
            beginEdit (vstParamId);
    }

    void endGesture (Vst::ParamID vstParamId)
    {
        if (! inSetState && MessageManager::getInstance()->isThisTheMessageThread())
            endEdit (vstParamId);
    }

    void paramChanged (Steinberg::int32 parameterIndex, Vst::ParamID vstParamId, double newValue)
    {
        if (inParameterChangedCallback || inSetState)
            return;

        if (MessageManager::getInstance()->isThisTheMessageThread())
        {
]==] [==[
    //==============================================================================
    // ovk: the host's UI thread, where it calls setParamNormalized, is JUCE's message thread on
    // Linux only while an editor has brought the host's run loop. A value we change while the
    // host is inside that call (the values of a program it picked) is told to the host there,
    // as on the message thread, instead of being queued for the output of a later block.
    // The thread inside the component's process() is the host's audio thread, which keeps the
    // queued path.
    tresult PLUGIN_API setParamNormalized (Vst::ParamID tag, Vst::ParamValue value) override
    {
        const auto fromAudioThread = std::this_thread::get_id() == threadInsideProcess.load();
        const ScopedValueSetter<bool> scope (insideHostSetParamNormalized, ! fromAudioThread);
        return EditController::setParamNormalized (tag, value);
    }

    static inline thread_local bool insideHostSetParamNormalized = false;

    // Not a thread_local: the first use of one in a plug-in on a thread allocates it there.
    std::atomic<std::thread::id> threadInsideProcess {};

    struct ScopedThreadInsideProcess
    {
        explicit ScopedThreadInsideProcess (JuceVST3EditController* c) : controller (c)
        {
            if (controller != nullptr)
                controller->threadInsideProcess = std::this_thread::get_id();
        }

        ~ScopedThreadInsideProcess()
        {
            if (controller != nullptr)
                controller->threadInsideProcess = std::thread::id();
        }

        JuceVST3EditController* const controller;
    };

    static bool isHostEditThread()
    {
        return insideHostSetParamNormalized || MessageManager::getInstance()->isThisTheMessageThread();
    }

    void beginGesture (Vst::ParamID vstParamId)
    {
        if (! inSetState && isHostEditThread())
            beginEdit (vstParamId);
    }

    void endGesture (Vst::ParamID vstParamId)
    {
        if (! inSetState && isHostEditThread())
            endEdit (vstParamId);
    }

    void paramChanged (Steinberg::int32 parameterIndex, Vst::ParamID vstParamId, double newValue)
    {
        if (inParameterChangedCallback || inSetState)
            return;

        if (isHostEditThread())
        {
]==])

    _ovk_replace_in_juce_text(text "${relative}" [==[
    void setJucePrivateStateInformation (const void* data, int sizeInBytes)
    {
        if (pluginInstance->getBypassParameter() == nullptr)
        {
            if (comPluginInstance->getBypassParameter() != nullptr)
            {
                auto privateData = ValueTree::readFromData (data, static_cast<size_t> (sizeInBytes));
                setBypassed (static_cast<bool> (privateData.getProperty ("Bypass", var (false))));
            }
        }
    }

]==] "")

    _ovk_replace_in_juce_text(text "${relative}" [==[
    void setStateInformation (const void* data, int sizeAsInt)
    {
        bool unusedState = false;
        auto& flagToSet = juceVST3EditController != nullptr ? juceVST3EditController->inSetState : unusedState;
        const ScopedValueSetter<bool> scope (flagToSet, true);

        auto size = (uint64) sizeAsInt;

        // Check if this data was written with a newer JUCE version
        // and if it has the JUCE private data magic code at the end
        auto jucePrivDataIdentifierSize = std::strlen (kJucePrivateDataIdentifier);

        if ((size_t) size >= jucePrivDataIdentifierSize + sizeof (int64))
        {
            auto buffer = static_cast<const char*> (data);

            String magic (CharPointer_UTF8 (buffer + size - jucePrivDataIdentifierSize),
                          CharPointer_UTF8 (buffer + size));

            if (magic == kJucePrivateDataIdentifier)
            {
                // found a JUCE private data section
                uint64 privateDataSize;

                std::memcpy (&privateDataSize,
                             buffer + ((size_t) size - jucePrivDataIdentifierSize - sizeof (uint64)),
                             sizeof (uint64));

                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);

                if (privateDataSize > 0)
                    setJucePrivateStateInformation (buffer + size, static_cast<int> (privateDataSize));

                size -= sizeof (uint64);
            }
        }

        if (size > 0)
            pluginInstance->setStateInformation (data, static_cast<int> (size));
    }
]==] [==[
    // ovk: returns whether the state was accepted. It is split and read by a bounded reader of
    // ours, and the host bypass it carries is applied only once our processor has accepted
    // its own block.
    bool setStateInformation (const void* data, int sizeAsInt)
    {
        bool unusedState = false;
        auto& flagToSet = juceVST3EditController != nullptr ? juceVST3EditController->inSetState : unusedState;
        const ScopedValueSetter<bool> scope (flagToSet, true);

        return ovk::vst3::restoreComponentState (
            data, (size_t) jmax (0, sizeAsInt),
            [this] (const void* processorState, int numBytes) { return ovk::vst3::restoreProcessorState (*pluginInstance, processorState, numBytes); },
            [this] (bool hostBypass)
            {
                if (pluginInstance->getBypassParameter() == nullptr)
                    setBypassed (hostBypass);
            });
    }
]==])

    _ovk_replace_in_juce_text(text "${relative}" [==[
    void loadStateData (const void* data, int size)
]==] [==[
    bool loadStateData (const void* data, int size)
]==])

    _ovk_replace_in_juce_text(text "${relative}" [==[
        setStateInformation (data, size);
    }

    bool readFromMemoryStream (IBStream* state)
    {
        FUnknownPtr<ISizeableStream> s (state);
        Steinberg::int64 size = 0;

        if (s != nullptr
             && s->getStreamSize (size) == kResultOk
             && size > 0
             && size < 1024 * 1024 * 100) // (some hosts seem to return junk for the size)
        {
            MemoryBlock block (static_cast<size_t> (size));

            // turns out that Cubase 9 might give you the incorrect stream size :-(
            Steinberg::int32 bytesRead = 1;
            int len;

            for (len = 0; bytesRead > 0 && len < static_cast<int> (block.getSize()); len += bytesRead)
                if (state->read (block.getData(), static_cast<int32> (block.getSize()), &bytesRead) != kResultOk)
                    break;

            if (len == 0)
                return false;

            block.setSize (static_cast<size_t> (len));

            // Adobe Audition CS6 hack to avoid trying to use corrupted streams:
            if (getHostType().isAdobeAudition())
                if (block.getSize() >= 5 && memcmp (block.getData(), "VC2!E", 5) == 0)
                    return false;

            loadStateData (block.getData(), (int) block.getSize());
            return true;
        }

        return false;
    }

    bool readFromUnknownStream (IBStream* state)
    {
        MemoryOutputStream allData;

        {
            const size_t bytesPerBlock = 4096;
            HeapBlock<char> buffer (bytesPerBlock);

            for (;;)
            {
                Steinberg::int32 bytesRead = 0;
                auto status = state->read (buffer, (Steinberg::int32) bytesPerBlock, &bytesRead);

                if (bytesRead <= 0 || (status != kResultTrue && ! getHostType().isWavelab()))
                    break;

                allData.write (buffer, static_cast<size_t> (bytesRead));
            }
        }

        const size_t dataSize = allData.getDataSize();

        if (dataSize <= 0 || dataSize >= 0x7fffffff)
            return false;

        loadStateData (allData.getData(), (int) dataSize);
        return true;
    }
]==] [==[
        return setStateInformation (data, size);
    }

    // ovk: a host's read may give fewer bytes than asked for (Cubase 9's size may be wrong
    // too): the stream is read a piece at a time, each after the last, to its end or its stated
    // size, and no further than the largest state we accept.
    std::vector<char> readStatePieces (IBStream* state, std::optional<uint64> statedSize, bool readPastAFailure)
    {
        return ovk::vst3::readStateStream (
            [state, readPastAFailure] (void* destination, int numBytes)
            {
                Steinberg::int32 bytesRead = 0;
                const auto status = state->read (destination, (Steinberg::int32) numBytes, &bytesRead);
                return status == kResultOk || readPastAFailure ? (int) bytesRead : 0;
            },
            statedSize);
    }

    // ovk: both return whether they read the stream; `accepted` tells whether the state was.
    bool readFromMemoryStream (IBStream* state, bool& accepted)
    {
        FUnknownPtr<ISizeableStream> s (state);
        Steinberg::int64 size = 0;

        if (s != nullptr
             && s->getStreamSize (size) == kResultOk
             && size > 0
             && size < 1024 * 1024 * 100) // (some hosts seem to return junk for the size)
        {
            const auto block = readStatePieces (state, (uint64) size, false);

            if (block.empty())
                return false;

            // Adobe Audition CS6 hack to avoid trying to use corrupted streams:
            if (getHostType().isAdobeAudition())
                if (block.size() >= 5 && memcmp (block.data(), "VC2!E", 5) == 0)
                    return false;

            accepted = loadStateData (block.data(), (int) block.size());
            return true;
        }

        return false;
    }

    bool readFromUnknownStream (IBStream* state, bool& accepted)
    {
        const auto block = readStatePieces (state, {}, getHostType().isWavelab());

        if (block.empty())
            return false;

        accepted = loadStateData (block.data(), (int) block.size());
        return true;
    }
]==])

    _ovk_replace_in_juce_text(text "${relative}" [==[
            if (! getHostType().isFruityLoops() && readFromMemoryStream (state))
                return kResultTrue;

            if (readFromUnknownStream (state))
                return kResultTrue;
]==] [==[
            // ovk: a state that was read and refused is a failure, not a success.
            bool accepted = false;

            if (! getHostType().isFruityLoops() && readFromMemoryStream (state, accepted))
                return accepted ? kResultTrue : kResultFalse;

            if (readFromUnknownStream (state, accepted))
                return accepted ? kResultTrue : kResultFalse;
]==])

    _ovk_replace_in_juce_text(text "${relative}" [==[
    tresult PLUGIN_API process (Vst::ProcessData& data) override
    {
        if (pluginInstance == nullptr)
]==] [==[
    tresult PLUGIN_API process (Vst::ProcessData& data) override
    {
        // ovk: see JuceVST3EditController::setParamNormalized.
        const JuceVST3EditController::ScopedThreadInsideProcess audioThread (juceVST3EditController.get());

        if (pluginInstance == nullptr)
]==])

    set(${text_variable} "${text}" PARENT_SCOPE)
endfunction()

# Makes the VST3 adapter compiled into `target` the patched copy.
function(ovk_use_patched_vst3_adapter target)
    set(root "${CMAKE_BINARY_DIR}/patched-juce")
    set(client "juce_audio_plugin_client")
    set(adapter_source "${client}/${client}_VST3.cpp")
    set(wrapper "${client}/VST3/juce_VST3_Wrapper.cpp")
    set(message_thread_header "${client}/utility/juce_LinuxMessageThread.h")
    set(module_headers "${client}/utility/juce_IncludeModuleHeaders.h")
    set(create_plugin_filter_header "${client}/utility/juce_CreatePluginFilter.h")
    set(common_header "juce_audio_processors/format_types/juce_VST3Common.h")

    _ovk_read_juce_file("${wrapper}" wrapper_text)
    _ovk_patch_vst3_wrapper(wrapper_text "${wrapper}")
    _ovk_write_juce_copy("${root}" "${wrapper}" "${wrapper_text}")

    _ovk_read_juce_file("${message_thread_header}" message_thread_text)
    _ovk_replace_in_juce_text(message_thread_text "${message_thread_header}"
        "        XWindowSystem::getInstance();\n" "")
    _ovk_write_juce_copy("${root}" "${message_thread_header}" "${message_thread_text}")

    _ovk_read_juce_file("${module_headers}" module_headers_text)
    _ovk_replace_in_juce_text(module_headers_text "${module_headers}"
        "#include \"juce_CreatePluginFilter.h\""
        "#include <${create_plugin_filter_header}>")
    _ovk_write_juce_copy("${root}" "${module_headers}" "${module_headers_text}")
    # A copy left by an earlier configure would come first on the include path.
    file(REMOVE "${root}/${create_plugin_filter_header}")

    _ovk_read_juce_file("${common_header}" common_text)
    _ovk_replace_in_juce_text(common_text "${common_header}"
        "            const auto mapping = map[busIndex];"
        "            const auto& mapping = map[busIndex];")
    _ovk_write_juce_copy("${root}" "${common_header}" "${common_text}")

    # The rest of what the adapter's translation unit includes by relative paths, as it is;
    # everything it includes by module paths still comes from the installed modules.
    # configure_file makes each a configure dependency.
    file(GLOB unchanged RELATIVE "${JUCE_MODULES_DIR}"
        "${JUCE_MODULES_DIR}/${client}/VST3/*"
        "${JUCE_MODULES_DIR}/${client}/utility/*")
    list(APPEND unchanged "${adapter_source}")
    list(REMOVE_ITEM unchanged "${wrapper}" "${message_thread_header}" "${module_headers}" "${create_plugin_filter_header}")
    foreach(relative IN LISTS unchanged)
        configure_file("${JUCE_MODULES_DIR}/${relative}" "${root}/${relative}" COPYONLY)
    endforeach()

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
