// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/ClapPluginWrapper.h"

#include "plugin/ClapEditorHost.h"
#include "plugin/ClapParameterIds.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The instance's life, its processing and the extension lookup. Each extension the
// instance offers lives in a file of its own: ClapPluginWrapperParams.cpp,
// ClapPluginWrapperState.cpp, ClapPluginWrapperAudioPorts.cpp and ClapPluginWrapperGui.cpp.

namespace ovk::clap
{
namespace
{
// Hosts rarely ask for more than a few thousand frames; far larger requests are refused
// rather than allocated.
constexpr std::uint32_t maxSupportedFrames = 1u << 20;

// Looks up a host extension by its id and casts it to the struct type the caller names. It gives
// null when the host has no get_extension entry or does not offer that id, so every caller must
// check the result.
template <typename Extension>
const Extension* getHostExtension(const clap_host& host, const char* id) noexcept
{
    if (host.get_extension == nullptr)
        return nullptr;

    return static_cast<const Extension*>(host.get_extension(&host, id));
}
} // namespace

//==============================================================================
// The C entry points of one instance: each finds its wrapper and refuses cleanly without one.
struct ClapPluginCallbacks
{
    // Each entry point gets its wrapper from plugin_data through fromClapPlugin, and reports
    // failure when the plug-in pointer is null.
    static bool init(const clap_plugin* p)
    {
        auto* self = ClapPluginWrapper::fromClapPlugin(p);
        return self != nullptr && self->init();
    }

    // Ends the ownership the factory handed over with release(). The wrapper's destructor does the
    // teardown. Deleting a null result does nothing.
    static void destroy(const clap_plugin* p)
    {
        delete ClapPluginWrapper::fromClapPlugin(p);
    }

    static bool activate(const clap_plugin* p, double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames)
    {
        auto* self = ClapPluginWrapper::fromClapPlugin(p);
        return self != nullptr && self->activate(sampleRate, minFrames, maxFrames);
    }

    static void deactivate(const clap_plugin* p)
    {
        if (auto* self = ClapPluginWrapper::fromClapPlugin(p))
            self->deactivate();
    }

    static bool startProcessing(const clap_plugin* p)
    {
        auto* self = ClapPluginWrapper::fromClapPlugin(p);
        return self != nullptr && self->startProcessing();
    }

    static void stopProcessing(const clap_plugin* p)
    {
        if (auto* self = ClapPluginWrapper::fromClapPlugin(p))
            self->stopProcessing();
    }

    static void reset(const clap_plugin* p)
    {
        if (auto* self = ClapPluginWrapper::fromClapPlugin(p))
            self->reset();
    }

    // A null process record is reported as an error before the wrapper is ever reached.
    static clap_process_status process(const clap_plugin* p, const clap_process* process)
    {
        auto* self = ClapPluginWrapper::fromClapPlugin(p);

        if (self == nullptr || process == nullptr)
            return CLAP_PROCESS_ERROR;

        return self->process(*process);
    }

    static const void* getExtension(const clap_plugin* p, const char* id)
    {
        auto* self = ClapPluginWrapper::fromClapPlugin(p);
        return self != nullptr ? self->getExtension(id) : nullptr;
    }

    static void onMainThread(const clap_plugin* p)
    {
        if (auto* self = ClapPluginWrapper::fromClapPlugin(p))
            self->onMainThread();
    }
};

//==============================================================================
ClapPluginWrapper::ClapPluginWrapper(const clap_host& hostToUse,
                                     const clap_plugin_descriptor& descriptor,
                                     const ProcessorFactory& createProcessor,
                                     StateRestorer restoreStateToUse)
    : host(hostToUse), restoreState(std::move(restoreStateToUse))
{
    // fromClapPlugin reads this pointer back, so it must be set before the record is handed to the
    // host.
    plugin.desc = &descriptor;
    plugin.plugin_data = this;
    plugin.init = ClapPluginCallbacks::init;
    plugin.destroy = ClapPluginCallbacks::destroy;
    plugin.activate = ClapPluginCallbacks::activate;
    plugin.deactivate = ClapPluginCallbacks::deactivate;
    plugin.start_processing = ClapPluginCallbacks::startProcessing;
    plugin.stop_processing = ClapPluginCallbacks::stopProcessing;
    plugin.reset = ClapPluginCallbacks::reset;
    plugin.process = ClapPluginCallbacks::process;
    plugin.get_extension = ClapPluginCallbacks::getExtension;
    plugin.on_main_thread = ClapPluginCallbacks::onMainThread;

    {
        // JUCE's private message thread may be dispatching (the processor's timers among
        // others) while the host's thread builds the processor.
        const juce::MessageManagerLock lock;
        // A null factory leaves processor null. The early return below then leaves hasProcessor()
        // false, and the factory function refuses the instance.
        processor = createProcessor != nullptr ? createProcessor() : nullptr;
    }

    if (processor == nullptr)
        return;

    const auto& processorParameters = processor->getParameters();
    parameters.reserve(static_cast<std::size_t>(processorParameters.size()));

    for (auto* parameter : processorParameters)
    {
        ParameterEntry entry;
        entry.parameter = parameter;
        // Null for a parameter that is not a RangedAudioParameter. Such a parameter is keyed by
        // the text of its index instead of a paramID.
        entry.ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);

        const auto key = entry.ranged != nullptr ? entry.ranged->paramID : juce::String(parameter->getParameterIndex());
        auto id = hashParameterId(key.toRawUTF8());

        const auto taken = [this](clap_id candidate)
        {
            return std::any_of(parameters.begin(), parameters.end(),
                               [candidate](const ParameterEntry& e) { return e.id == candidate; });
        };

        // Probes upwards past CLAP_INVALID_ID and past any id an earlier parameter already took.
        // For example, if two parameters both hash to 500 and 501 is free, the later one gets 501.
        // The check scans every earlier entry, so it runs in quadratic time, but only at
        // construction.
        while (id == CLAP_INVALID_ID || taken(id))
            ++id;

        entry.id = id;
        parameters.push_back(entry);
    }

    // parametersById holds positions in parameters, ordered by id, so that a parameter can be
    // looked up by its id. For example, ids {900, 12, 400} give {1, 2, 0}.
    parametersById.resize(parameters.size());

    for (std::uint32_t i = 0; i < parametersById.size(); ++i)
        parametersById[i] = i;

    std::sort(parametersById.begin(), parametersById.end(),
              [this](std::uint32_t a, std::uint32_t b) { return parameters[a].id < parameters[b].id; });

    // Holds one flag per parameter. make_unique<bool[]> value-initialises the array, so every flag
    // starts false.
    hostGestureOpen = std::make_unique<bool[]>(parameters.size());
}

ClapPluginWrapper::~ClapPluginWrapper()
{
    // The editor goes first, while the processor it was created from still exists.
    destroyGui();

    if (processor != nullptr)
    {
        // releaseResources is only balanced against a successful activate that deactivate has not
        // already undone.
        if (active)
            processor->releaseResources();

        // Listeners are added only in init(), so they are removed only when init() ran.
        if (initialised)
            for (auto& entry : parameters)
                entry.parameter->removeListener(this);

        // Destroyed while the host's thread is still JUCE's message thread, or with the
        // private message thread held, so that no message of the processor runs meanwhile.
        const juce::MessageManagerLock lock;
        processor.reset();
    }

    // Detaching comes last, after the processor and its messages are gone. loopClient is a member,
    // so its address has stayed the same since attach.
    eventLoop->detach(loopClient);
}

ClapPluginWrapper* ClapPluginWrapper::fromClapPlugin(const clap_plugin* p) noexcept
{
    return p != nullptr ? static_cast<ClapPluginWrapper*>(p->plugin_data) : nullptr;
}

//==============================================================================
bool ClapPluginWrapper::init()
{
    // A second init() is harmless: it neither attaches again nor adds the listeners twice.
    if (initialised)
        return true;

    // Host extensions are kept only when every entry used later is present, so later calls need no
    // null checks on them.
    if (const auto* params = getHostExtension<clap_host_params>(host, CLAP_EXT_PARAMS);
        params != nullptr && params->rescan != nullptr && params->request_flush != nullptr)
        hostParams = params;

    if (const auto* gui = getHostExtension<clap_host_gui>(host, CLAP_EXT_GUI);
        gui != nullptr && gui->request_resize != nullptr)
        hostGui = gui;

    // Telling the host of a state change relies on request_callback leading to on_main_thread, so
    // the state extension is only kept when request_callback exists too.
    if (const auto* state = getHostExtension<clap_host_state>(host, CLAP_EXT_STATE);
        state != nullptr && state->mark_dirty != nullptr && host.request_callback != nullptr)
        hostState = state;

    loopClient.host = &host;
    // Either pointer may stay null here. canDrive needs both to be complete before the host can
    // drive the loop.
    loopClient.timers = getHostExtension<clap_host_timer_support>(host, CLAP_EXT_TIMER_SUPPORT);
    loopClient.descriptors = getHostExtension<clap_host_posix_fd_support>(host, CLAP_EXT_POSIX_FD_SUPPORT);
    // Once a host's timer drives the loop, each tick also gives pending state changes a chance to
    // reach the host.
    loopClient.onMainThreadTick = [this] { tellHostOfStateChange(); };
    eventLoop->attach(loopClient);

    for (auto& entry : parameters)
        entry.parameter->addListener(this);

    initialised = true;
    return true;
}

bool ClapPluginWrapper::activate(double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames)
{
    // Rejects a second activate and any setting the buffers cannot honour. For example, maxFrames
    // 2^20 + 1 or minFrames 512 with maxFrames 256 both fail.
    if (active || ! std::isfinite(sampleRate) || sampleRate <= 0.0 || maxFrames == 0 || minFrames > maxFrames
        || maxFrames > maxSupportedFrames)
        return false;

    const auto channels = getLayoutChannelCount();

    // processAudio builds its channel pointers in a fixed array of maxChannels entries, so wider
    // layouts are refused here.
    if (channels < 1 || channels > maxChannels)
        return false;

    // This cast cannot overflow because maxFrames was capped at 2^20 above.
    const auto blockSize = static_cast<int>(maxFrames);
    processor->setRateAndBufferSizeDetails(sampleRate, blockSize);
    processor->prepareToPlay(sampleRate, blockSize);

    scratch.setSize(channels, blockSize);
    // The MIDI buffer is preallocated so the audio thread never has to grow it.
    midi.ensureSize(1024);

    currentSampleRate = sampleRate;
    maxFramesPerBlock = maxFrames;
    active = true;
    return true;
}

void ClapPluginWrapper::deactivate()
{
    if (! active)
        return;

    // Deactivating also stops processing, so startProcessing must follow a new activate.
    processing = false;
    active = false;
    processor->releaseResources();
}

bool ClapPluginWrapper::startProcessing()
{
    if (! active)
        return false;

    processing = true;
    return true;
}

void ClapPluginWrapper::stopProcessing()
{
    processing = false;
}

void ClapPluginWrapper::reset()
{
    // Resetting an inactive processor is skipped silently.
    if (active)
        processor->reset();
}

const void* ClapPluginWrapper::getExtension(const char* id) const
{
    if (id == nullptr)
        return nullptr;

    const auto is = [id](const char* name) { return std::strcmp(id, name) == 0; };

    if (is(CLAP_EXT_PARAMS))
        return &paramsExtension;
    if (is(CLAP_EXT_STATE))
        return &stateExtension;
    if (is(CLAP_EXT_AUDIO_PORTS))
        return &audioPortsExtension;
    if (is(CLAP_EXT_NOTE_PORTS))
        return &notePortsExtension;
    if (is(CLAP_EXT_LATENCY))
        return &latencyExtension;
    if (is(CLAP_EXT_TAIL))
        return &tailExtension;
    // The GUI extension is offered only when isGuiAvailable() allows it. Every other extension is
    // offered unconditionally.
    if (is(CLAP_EXT_GUI))
        return isGuiAvailable() ? &guiExtension : nullptr;
    if (is(CLAP_EXT_TIMER_SUPPORT))
        return &timerExtension;
    if (is(CLAP_EXT_POSIX_FD_SUPPORT))
        return &descriptorExtension;

    return nullptr;
}

void ClapPluginWrapper::onMainThread()
{
    tellHostOfStateChange();
}

//==============================================================================
clap_process_status ClapPluginWrapper::process(const clap_process& p)
{
    if (! active)
        return CLAP_PROCESS_ERROR;

    // Records the audio thread so that parameter changes made on it count as host-originated and
    // are not echoed back.
    audioThread.store(std::this_thread::get_id(), std::memory_order_relaxed);

    // All of the block's host events are applied before any audio is rendered.
    applyHostEvents(p.in_events);

    auto status = CLAP_PROCESS_CONTINUE;

    if (p.frames_count > 0)
    {
        const bool hasOutput = p.audio_outputs_count > 0 && p.audio_outputs != nullptr
                               && p.audio_outputs[0].data32 != nullptr;

        if (hasOutput)
        {
            // Splits the host's block into slices no longer than activate allowed. For example,
            // 1000 frames with a maximum of 256 run as 256, 256, 256 and 232.
            for (std::uint32_t offset = 0; offset < p.frames_count; offset += maxFramesPerBlock)
                processAudio(p, offset, std::min(maxFramesPerBlock, p.frames_count - offset));
        }
        else
        {
            // A block with frames but no usable output buffer is an error, but the queued editor
            // events are still sent below.
            status = CLAP_PROCESS_ERROR;
        }
    }

    sendEventsToHost(p.out_events);
    return status;
}

int ClapPluginWrapper::getLayoutChannelCount() const noexcept
{
    // One channel count serves both directions. A layout with 1 input and 2 outputs gives 2.
    return std::max(processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
}

void ClapPluginWrapper::processAudio(const clap_process& p, std::uint32_t offset, std::uint32_t frames) noexcept
{
    // Capping at the scratch width keeps a layout change after activate within the buffers
    // allocated then.
    const auto channels = std::min(getLayoutChannelCount(), scratch.getNumChannels());
    const auto numFrames = static_cast<int>(frames);

    const clap_audio_buffer* input =
        p.audio_inputs_count > 0 && p.audio_inputs != nullptr && p.audio_inputs[0].data32 != nullptr
            ? &p.audio_inputs[0]
            : nullptr;
    clap_audio_buffer& output = p.audio_outputs[0];

    const auto inputChannels = input != nullptr ? static_cast<int>(input->channel_count) : 0;
    const auto outputChannels = static_cast<int>(output.channel_count);

    // The processor works in place in the host's output when the host gives every channel
    // of the layout; otherwise in the scratch buffer, copied out afterwards.
    bool direct = outputChannels >= channels;

    // Any missing output channel within the layout sends the whole block through the scratch
    // buffer.
    for (int c = 0; c < channels && direct; ++c)
        direct = output.data32[c] != nullptr;

    float* channelPointers[maxChannels] {};

    for (int c = 0; c < channels; ++c)
    {
        float* destination = direct ? output.data32[c] + offset : scratch.getWritePointer(c);
        const float* source =
            c < inputChannels && input->data32[c] != nullptr ? input->data32[c] + offset : nullptr;

        // Channels without input start as silence. memmove is used because an in-place host can
        // give overlapping input and output, and when the pointers are identical no copy is needed
        // at all.
        if (source == nullptr)
            std::fill(destination, destination + numFrames, 0.0f);
        else if (source != destination)
            std::memmove(destination, source, sizeof(float) * frames);

        channelPointers[c] = destination;
    }

    ioView.setDataToReferTo(channelPointers, channels, numFrames);
    midi.clear();

    // A suspended processor produces silence instead of being called.
    if (processor->isSuspended())
        ioView.clear();
    else
        processor->processBlock(ioView, midi);

    for (int c = 0; c < outputChannels; ++c)
    {
        float* destination = output.data32[c];

        if (destination == nullptr)
            continue;

        // Output channels beyond the layout are cleared. Scratch results are copied out only for
        // channels that did not render in place.
        if (c >= channels)
            std::fill(destination + offset, destination + offset + frames, 0.0f);
        else if (! direct)
            std::memcpy(destination + offset, scratch.getReadPointer(c), sizeof(float) * frames);
    }

    // No output channel is reported as constant.
    output.constant_mask = 0;
}
} // namespace ovk::clap
