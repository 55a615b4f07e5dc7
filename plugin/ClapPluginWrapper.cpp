// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/ClapPluginWrapper.h"

#include "plugin/ClapEditorHost.h"
#include "plugin/ClapParameterIds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace ovk::clap
{
namespace
{
// A host may hand us any stream; a state of ours is a few kilobytes.
constexpr std::size_t maxStateBytes = 64u * 1024u * 1024u;

// Hosts rarely ask for more than a few thousand frames; far larger requests are refused
// rather than allocated.
constexpr std::uint32_t maxSupportedFrames = 1u << 20;

// Copies text into a fixed field of the ABI, cut at a character boundary and terminated.
void copyText(char* destination, std::size_t capacity, const juce::String& text) noexcept
{
    if (destination == nullptr || capacity == 0)
        return;

    const char* utf8 = text.toRawUTF8();
    auto length = std::strlen(utf8);

    if (length >= capacity)
    {
        length = capacity - 1;

        while (length > 0 && (static_cast<unsigned char>(utf8[length]) & 0xc0) == 0x80)
            --length;
    }

    std::memcpy(destination, utf8, length);
    destination[length] = '\0';
}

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
    static bool init(const clap_plugin* p)
    {
        auto* self = ClapPluginWrapper::fromClapPlugin(p);
        return self != nullptr && self->init();
    }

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

    // params
    static std::uint32_t paramsCount(const clap_plugin* p)
    {
        auto* self = ClapPluginWrapper::fromClapPlugin(p);
        return self != nullptr ? self->getParameterCount() : 0;
    }

    static bool paramsGetInfo(const clap_plugin* p, std::uint32_t index, clap_param_info* info)
    {
        auto* self = ClapPluginWrapper::fromClapPlugin(p);
        return self != nullptr && info != nullptr && self->getParameterInfo(index, *info);
    }

    static bool paramsGetValue(const clap_plugin* p, clap_id id, double* value)
    {
        auto* self = ClapPluginWrapper::fromClapPlugin(p);
        return self != nullptr && value != nullptr && self->getParameterValue(id, *value);
    }

    static bool paramsValueToText(const clap_plugin* p, clap_id id, double value, char* buffer, std::uint32_t capacity)
    {
        auto* self = ClapPluginWrapper::fromClapPlugin(p);
        return self != nullptr && self->parameterValueToText(id, value, buffer, capacity);
    }

    static bool paramsTextToValue(const clap_plugin* p, clap_id id, const char* text, double* value)
    {
        auto* self = ClapPluginWrapper::fromClapPlugin(p);
        return self != nullptr && value != nullptr && self->parameterTextToValue(id, text, *value);
    }

    static void paramsFlush(const clap_plugin* p, const clap_input_events* in, const clap_output_events* out)
    {
        if (auto* self = ClapPluginWrapper::fromClapPlugin(p))
            self->flushParameters(in, out);
    }

    // state
    static bool stateSave(const clap_plugin* p, const clap_ostream* stream)
    {
        auto* self = ClapPluginWrapper::fromClapPlugin(p);
        return self != nullptr && stream != nullptr && self->saveState(*stream);
    }

    static bool stateLoad(const clap_plugin* p, const clap_istream* stream)
    {
        auto* self = ClapPluginWrapper::fromClapPlugin(p);
        return self != nullptr && stream != nullptr && self->loadState(*stream);
    }

    // audio ports
    static std::uint32_t audioPortsCount(const clap_plugin* p, bool isInput)
    {
        auto* self = ClapPluginWrapper::fromClapPlugin(p);
        return self != nullptr ? self->getAudioPortCount(isInput) : 0;
    }

    static bool audioPortsGet(const clap_plugin* p, std::uint32_t index, bool isInput, clap_audio_port_info* info)
    {
        auto* self = ClapPluginWrapper::fromClapPlugin(p);
        return self != nullptr && info != nullptr && self->getAudioPortInfo(index, isInput, *info);
    }

    // note ports: there are none
    static std::uint32_t notePortsCount(const clap_plugin*, bool) { return 0; }
    static bool notePortsGet(const clap_plugin*, std::uint32_t, bool, clap_note_port_info*) { return false; }

    // latency and tail
    static std::uint32_t latencyGet(const clap_plugin* p)
    {
        auto* self = ClapPluginWrapper::fromClapPlugin(p);
        return self != nullptr ? self->getLatency() : 0;
    }

    static std::uint32_t tailGet(const clap_plugin* p)
    {
        auto* self = ClapPluginWrapper::fromClapPlugin(p);
        return self != nullptr ? self->getTail() : 0;
    }

    // gui
    static bool guiIsApiSupported(const clap_plugin* p, const char* api, bool isFloating)
    {
        auto* self = ClapPluginWrapper::fromClapPlugin(p);
        return self != nullptr && self->isGuiApiSupported(api, isFloating);
    }

    static bool guiGetPreferredApi(const clap_plugin* p, const char** api, bool* isFloating)
    {
        auto* self = ClapPluginWrapper::fromClapPlugin(p);

        if (self == nullptr || api == nullptr || isFloating == nullptr || ! self->isGuiAvailable())
            return false;

        *api = CLAP_WINDOW_API_X11;
        *isFloating = false;
        return true;
    }

    static bool guiCreate(const clap_plugin* p, const char* api, bool isFloating)
    {
        auto* self = ClapPluginWrapper::fromClapPlugin(p);
        return self != nullptr && self->createGui(api, isFloating);
    }

    static void guiDestroy(const clap_plugin* p)
    {
        if (auto* self = ClapPluginWrapper::fromClapPlugin(p))
            self->destroyGui();
    }

    static ClapEditorHost* editorOf(const clap_plugin* p) noexcept
    {
        auto* self = ClapPluginWrapper::fromClapPlugin(p);
        return self != nullptr ? self->editor.get() : nullptr;
    }

    static bool guiSetScale(const clap_plugin* p, double scale)
    {
        auto* e = editorOf(p);
        return e != nullptr && e->setScale(scale);
    }

    static bool guiGetSize(const clap_plugin* p, std::uint32_t* width, std::uint32_t* height)
    {
        auto* e = editorOf(p);
        return e != nullptr && width != nullptr && height != nullptr && e->getSize(*width, *height);
    }

    static bool guiCanResize(const clap_plugin* p)
    {
        auto* e = editorOf(p);
        return e != nullptr && e->canResize();
    }

    static bool guiGetResizeHints(const clap_plugin* p, clap_gui_resize_hints* hints)
    {
        auto* e = editorOf(p);
        return e != nullptr && hints != nullptr && e->getResizeHints(*hints);
    }

    static bool guiAdjustSize(const clap_plugin* p, std::uint32_t* width, std::uint32_t* height)
    {
        auto* e = editorOf(p);
        return e != nullptr && width != nullptr && height != nullptr && e->adjustSize(*width, *height);
    }

    static bool guiSetSize(const clap_plugin* p, std::uint32_t width, std::uint32_t height)
    {
        auto* e = editorOf(p);
        return e != nullptr && e->setSize(width, height);
    }

    static bool guiSetParent(const clap_plugin* p, const clap_window* window)
    {
        auto* e = editorOf(p);
        return e != nullptr && window != nullptr && e->setParent(*window);
    }

    // Only embedded windows are offered.
    static bool guiSetTransient(const clap_plugin*, const clap_window*) { return false; }
    static void guiSuggestTitle(const clap_plugin*, const char*) {}

    static bool guiShow(const clap_plugin* p)
    {
        auto* e = editorOf(p);
        return e != nullptr && e->show();
    }

    static bool guiHide(const clap_plugin* p)
    {
        auto* e = editorOf(p);
        return e != nullptr && e->hide();
    }

    // the host's run loop
    static void onTimer(const clap_plugin* p, clap_id timerId)
    {
        if (auto* self = ClapPluginWrapper::fromClapPlugin(p))
            self->eventLoop->timerFired(self->loopClient, timerId);
    }

    static void onFd(const clap_plugin* p, int fd, std::uint32_t)
    {
        if (auto* self = ClapPluginWrapper::fromClapPlugin(p))
            self->eventLoop->descriptorReady(self->loopClient, fd);
    }
};

const clap_plugin_params ClapPluginWrapper::paramsExtension {
    ClapPluginCallbacks::paramsCount,       ClapPluginCallbacks::paramsGetInfo,
    ClapPluginCallbacks::paramsGetValue,    ClapPluginCallbacks::paramsValueToText,
    ClapPluginCallbacks::paramsTextToValue, ClapPluginCallbacks::paramsFlush,
};

const clap_plugin_state ClapPluginWrapper::stateExtension {
    ClapPluginCallbacks::stateSave,
    ClapPluginCallbacks::stateLoad,
};

const clap_plugin_audio_ports ClapPluginWrapper::audioPortsExtension {
    ClapPluginCallbacks::audioPortsCount,
    ClapPluginCallbacks::audioPortsGet,
};

const clap_plugin_note_ports ClapPluginWrapper::notePortsExtension {
    ClapPluginCallbacks::notePortsCount,
    ClapPluginCallbacks::notePortsGet,
};

const clap_plugin_latency ClapPluginWrapper::latencyExtension { ClapPluginCallbacks::latencyGet };

const clap_plugin_tail ClapPluginWrapper::tailExtension { ClapPluginCallbacks::tailGet };

const clap_plugin_gui ClapPluginWrapper::guiExtension {
    ClapPluginCallbacks::guiIsApiSupported, ClapPluginCallbacks::guiGetPreferredApi,
    ClapPluginCallbacks::guiCreate,         ClapPluginCallbacks::guiDestroy,
    ClapPluginCallbacks::guiSetScale,       ClapPluginCallbacks::guiGetSize,
    ClapPluginCallbacks::guiCanResize,      ClapPluginCallbacks::guiGetResizeHints,
    ClapPluginCallbacks::guiAdjustSize,     ClapPluginCallbacks::guiSetSize,
    ClapPluginCallbacks::guiSetParent,      ClapPluginCallbacks::guiSetTransient,
    ClapPluginCallbacks::guiSuggestTitle,   ClapPluginCallbacks::guiShow,
    ClapPluginCallbacks::guiHide,
};

const clap_plugin_timer_support ClapPluginWrapper::timerExtension { ClapPluginCallbacks::onTimer };

const clap_plugin_posix_fd_support ClapPluginWrapper::descriptorExtension { ClapPluginCallbacks::onFd };

//==============================================================================
ClapPluginWrapper::ClapPluginWrapper(const clap_host& hostToUse,
                                     const clap_plugin_descriptor& descriptor,
                                     const ProcessorFactory& createProcessor)
    : host(hostToUse)
{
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
        entry.ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);

        const auto key = entry.ranged != nullptr ? entry.ranged->paramID : juce::String(parameter->getParameterIndex());
        auto id = hashParameterId(key.toRawUTF8());

        const auto taken = [this](clap_id candidate)
        {
            return std::any_of(parameters.begin(), parameters.end(),
                               [candidate](const ParameterEntry& e) { return e.id == candidate; });
        };

        while (id == CLAP_INVALID_ID || taken(id))
            ++id;

        entry.id = id;
        parameters.push_back(entry);
    }

    parametersById.resize(parameters.size());

    for (std::uint32_t i = 0; i < parametersById.size(); ++i)
        parametersById[i] = i;

    std::sort(parametersById.begin(), parametersById.end(),
              [this](std::uint32_t a, std::uint32_t b) { return parameters[a].id < parameters[b].id; });

    hostGestureOpen = std::make_unique<bool[]>(parameters.size());
}

ClapPluginWrapper::~ClapPluginWrapper()
{
    destroyGui();

    if (processor != nullptr)
    {
        if (active)
            processor->releaseResources();

        if (initialised)
            for (auto& entry : parameters)
                entry.parameter->removeListener(this);

        // Destroyed while the host's thread is still JUCE's message thread, or with the
        // private message thread held, so that no message of the processor runs meanwhile.
        const juce::MessageManagerLock lock;
        processor.reset();
    }

    eventLoop->detach(loopClient);
}

ClapPluginWrapper* ClapPluginWrapper::fromClapPlugin(const clap_plugin* p) noexcept
{
    return p != nullptr ? static_cast<ClapPluginWrapper*>(p->plugin_data) : nullptr;
}

//==============================================================================
bool ClapPluginWrapper::init()
{
    if (initialised)
        return true;

    if (const auto* params = getHostExtension<clap_host_params>(host, CLAP_EXT_PARAMS);
        params != nullptr && params->rescan != nullptr && params->request_flush != nullptr)
        hostParams = params;

    if (const auto* gui = getHostExtension<clap_host_gui>(host, CLAP_EXT_GUI);
        gui != nullptr && gui->request_resize != nullptr)
        hostGui = gui;

    loopClient.host = &host;
    loopClient.timers = getHostExtension<clap_host_timer_support>(host, CLAP_EXT_TIMER_SUPPORT);
    loopClient.descriptors = getHostExtension<clap_host_posix_fd_support>(host, CLAP_EXT_POSIX_FD_SUPPORT);
    eventLoop->attach(loopClient);

    for (auto& entry : parameters)
        entry.parameter->addListener(this);

    initialised = true;
    return true;
}

bool ClapPluginWrapper::activate(double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames)
{
    if (active || ! std::isfinite(sampleRate) || sampleRate <= 0.0 || maxFrames == 0 || minFrames > maxFrames
        || maxFrames > maxSupportedFrames)
        return false;

    const auto channels = getLayoutChannelCount();

    if (channels < 1 || channels > maxChannels)
        return false;

    const auto blockSize = static_cast<int>(maxFrames);
    processor->setRateAndBufferSizeDetails(sampleRate, blockSize);
    processor->prepareToPlay(sampleRate, blockSize);

    scratch.setSize(channels, blockSize);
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
    // Nothing is ever deferred to the main thread through request_callback.
}

//==============================================================================
clap_process_status ClapPluginWrapper::process(const clap_process& p)
{
    if (! active)
        return CLAP_PROCESS_ERROR;

    audioThread.store(std::this_thread::get_id(), std::memory_order_relaxed);

    applyHostEvents(p.in_events);

    auto status = CLAP_PROCESS_CONTINUE;

    if (p.frames_count > 0)
    {
        const bool hasOutput = p.audio_outputs_count > 0 && p.audio_outputs != nullptr
                               && p.audio_outputs[0].data32 != nullptr;

        if (hasOutput)
        {
            for (std::uint32_t offset = 0; offset < p.frames_count; offset += maxFramesPerBlock)
                processAudio(p, offset, std::min(maxFramesPerBlock, p.frames_count - offset));
        }
        else
        {
            status = CLAP_PROCESS_ERROR;
        }
    }

    sendEventsToHost(p.out_events);
    return status;
}

int ClapPluginWrapper::getLayoutChannelCount() const noexcept
{
    return std::max(processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
}

void ClapPluginWrapper::processAudio(const clap_process& p, std::uint32_t offset, std::uint32_t frames) noexcept
{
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

    for (int c = 0; c < channels && direct; ++c)
        direct = output.data32[c] != nullptr;

    float* channelPointers[maxChannels] {};

    for (int c = 0; c < channels; ++c)
    {
        float* destination = direct ? output.data32[c] + offset : scratch.getWritePointer(c);
        const float* source =
            c < inputChannels && input->data32[c] != nullptr ? input->data32[c] + offset : nullptr;

        if (source == nullptr)
            std::fill(destination, destination + numFrames, 0.0f);
        else if (source != destination)
            std::memmove(destination, source, sizeof(float) * frames);

        channelPointers[c] = destination;
    }

    ioView.setDataToReferTo(channelPointers, channels, numFrames);
    midi.clear();

    if (processor->isSuspended())
        ioView.clear();
    else
        processor->processBlock(ioView, midi);

    for (int c = 0; c < outputChannels; ++c)
    {
        float* destination = output.data32[c];

        if (destination == nullptr)
            continue;

        if (c >= channels)
            std::fill(destination + offset, destination + offset + frames, 0.0f);
        else if (! direct)
            std::memcpy(destination + offset, scratch.getReadPointer(c), sizeof(float) * frames);
    }

    output.constant_mask = 0;
}

//==============================================================================
void ClapPluginWrapper::applyHostEvents(const clap_input_events* in) noexcept
{
    if (in == nullptr || in->size == nullptr || in->get == nullptr)
        return;

    const auto count = in->size(in);

    if (count == 0)
        return;

    hostEventThread.store(std::this_thread::get_id());

    for (std::uint32_t i = 0; i < count; ++i)
    {
        const auto* header = in->get(in, i);

        if (header == nullptr || header->space_id != CLAP_CORE_EVENT_SPACE_ID)
            continue;

        if (header->type == CLAP_EVENT_PARAM_VALUE && header->size >= sizeof(clap_event_param_value))
            applyParameterValue(*reinterpret_cast<const clap_event_param_value*>(header));
    }

    hostEventThread.store({});
}

void ClapPluginWrapper::applyParameterValue(const clap_event_param_value& event) noexcept
{
    const auto* entry = findParameter(event.param_id);

    if (entry == nullptr || ! std::isfinite(event.value))
        return;

    const auto normalised = toNormalised(*entry, event.value);

    if (entry->parameter->getValue() == normalised)
        return;

    // The framework's notification is what updates the parameter state's raw values that
    // the processor reads; the change is not sent back to the host (isHostOriginatedChange).
    entry->parameter->setValueNotifyingHost(normalised);
}

const ClapPluginWrapper::ParameterEntry* ClapPluginWrapper::findParameter(clap_id id) const noexcept
{
    const auto found = std::lower_bound(parametersById.begin(), parametersById.end(), id,
                                        [this](std::uint32_t index, clap_id wanted)
                                        { return parameters[index].id < wanted; });

    if (found == parametersById.end() || parameters[*found].id != id)
        return nullptr;

    return &parameters[*found];
}

double ClapPluginWrapper::toPlain(const ParameterEntry& entry, float normalised) noexcept
{
    if (entry.ranged != nullptr)
        return entry.ranged->convertFrom0to1(normalised);

    return juce::jlimit(0.0f, 1.0f, normalised);
}

float ClapPluginWrapper::toNormalised(const ParameterEntry& entry, double plain) noexcept
{
    if (entry.ranged != nullptr)
    {
        const auto& range = entry.ranged->getNormalisableRange();
        const auto clamped = juce::jlimit(static_cast<double>(range.start), static_cast<double>(range.end), plain);
        return entry.ranged->convertTo0to1(static_cast<float>(clamped));
    }

    return static_cast<float>(juce::jlimit(0.0, 1.0, plain));
}

//==============================================================================
bool ClapPluginWrapper::isHostOriginatedChange() const noexcept
{
    const auto self = std::this_thread::get_id();
    return self == hostEventThread.load() || self == stateLoadThread.load();
}

void ClapPluginWrapper::parameterValueChanged(int parameterIndex, float newValue)
{
    if (! juce::isPositiveAndBelow(parameterIndex, static_cast<int>(parameters.size())) || isHostOriginatedChange())
        return;

    const auto index = static_cast<std::uint32_t>(parameterIndex);
    enqueueForHost({ OutgoingEvent::Kind::value, index, toPlain(parameters[index], newValue) });
}

void ClapPluginWrapper::parameterGestureChanged(int parameterIndex, bool gestureIsStarting)
{
    if (! juce::isPositiveAndBelow(parameterIndex, static_cast<int>(parameters.size())) || isHostOriginatedChange())
        return;

    const auto kind = gestureIsStarting ? OutgoingEvent::Kind::gestureBegin : OutgoingEvent::Kind::gestureEnd;
    enqueueForHost({ kind, static_cast<std::uint32_t>(parameterIndex), 0.0 });
}

void ClapPluginWrapper::enqueueForHost(const OutgoingEvent& event) noexcept
{
    if (! outgoing.push(event))
        outgoingOverflowed = true;

    // The host answers with process() or params.flush(); it may not be asked from the audio
    // thread.
    if (hostParams != nullptr && std::this_thread::get_id() != audioThread.load(std::memory_order_relaxed))
        hostParams->request_flush(&host);
}

void ClapPluginWrapper::sendEventsToHost(const clap_output_events* out) noexcept
{
    if (out == nullptr || out->try_push == nullptr)
        return;

    if (heldBack.has_value())
    {
        if (! pushToHost(*out, *heldBack))
            return;

        heldBack.reset();
    }

    OutgoingEvent event;

    while (outgoing.pop(event))
    {
        if (! pushToHost(*out, event))
        {
            heldBack = event;
            return;
        }
    }

    if (outgoingOverflowed.exchange(false))
        resendAfterOverflow(*out);
}

bool ClapPluginWrapper::pushToHost(const clap_output_events& out, const OutgoingEvent& event) noexcept
{
    const auto index = event.parameterIndex;

    if (event.kind == OutgoingEvent::Kind::value)
    {
        clap_event_param_value value {};
        value.header.size = sizeof(value);
        value.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
        value.header.type = CLAP_EVENT_PARAM_VALUE;
        value.header.flags = CLAP_EVENT_IS_LIVE;
        value.param_id = parameters[index].id;
        value.note_id = -1;
        value.port_index = -1;
        value.channel = -1;
        value.key = -1;
        value.value = event.plainValue;
        return out.try_push(&out, &value.header);
    }

    const bool begin = event.kind == OutgoingEvent::Kind::gestureBegin;

    // An end whose begin never reached the host (lost to an overflow) is dropped.
    if (! begin && ! hostGestureOpen[index])
        return true;

    clap_event_param_gesture gesture {};
    gesture.header.size = sizeof(gesture);
    gesture.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
    gesture.header.type = begin ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END;
    gesture.header.flags = CLAP_EVENT_IS_LIVE;
    gesture.param_id = parameters[index].id;

    if (! out.try_push(&out, &gesture.header))
        return false;

    hostGestureOpen[index] = begin;
    return true;
}

// After events were lost the host is brought back in step: every parameter's current value,
// then an end for every gesture it still believes open.
void ClapPluginWrapper::resendAfterOverflow(const clap_output_events& out) noexcept
{
    for (std::uint32_t i = 0; i < parameters.size(); ++i)
        pushToHost(out, { OutgoingEvent::Kind::value, i, toPlain(parameters[i], parameters[i].parameter->getValue()) });

    for (std::uint32_t i = 0; i < parameters.size(); ++i)
        if (hostGestureOpen[i])
            pushToHost(out, { OutgoingEvent::Kind::gestureEnd, i, 0.0 });
}

//==============================================================================
std::uint32_t ClapPluginWrapper::getParameterCount() const noexcept
{
    return static_cast<std::uint32_t>(parameters.size());
}

bool ClapPluginWrapper::getParameterInfo(std::uint32_t index, clap_param_info& info) const
{
    if (index >= parameters.size())
        return false;

    const auto& entry = parameters[index];
    auto& parameter = *entry.parameter;

    info = {};
    info.id = entry.id;
    info.cookie = nullptr;

    if (parameter.isAutomatable())
        info.flags |= CLAP_PARAM_IS_AUTOMATABLE;

    // Choices and switches take whole values only.
    if (parameter.isDiscrete() || parameter.isBoolean())
        info.flags |= CLAP_PARAM_IS_STEPPED;

    copyText(info.name, sizeof(info.name), parameter.getName(static_cast<int>(sizeof(info.name)) - 1));
    copyText(info.module, sizeof(info.module), {});

    if (entry.ranged != nullptr)
    {
        const auto& range = entry.ranged->getNormalisableRange();
        info.min_value = range.start;
        info.max_value = range.end;
    }
    else
    {
        info.min_value = 0.0;
        info.max_value = 1.0;
    }

    info.default_value = toPlain(entry, parameter.getDefaultValue());
    return true;
}

bool ClapPluginWrapper::getParameterValue(clap_id id, double& value) const
{
    const auto* entry = findParameter(id);

    if (entry == nullptr)
        return false;

    value = toPlain(*entry, entry->parameter->getValue());
    return true;
}

bool ClapPluginWrapper::parameterValueToText(clap_id id, double value, char* buffer, std::uint32_t capacity) const
{
    const auto* entry = findParameter(id);

    if (entry == nullptr || buffer == nullptr || capacity == 0 || ! std::isfinite(value))
        return false;

    copyText(buffer, capacity, entry->parameter->getText(toNormalised(*entry, value), 0));
    return true;
}

bool ClapPluginWrapper::parameterTextToValue(clap_id id, const char* text, double& value) const
{
    const auto* entry = findParameter(id);

    if (entry == nullptr || text == nullptr)
        return false;

    // The framework reads "nan" as a number; it stands for no value the host could use.
    const auto plain = toPlain(*entry, entry->parameter->getValueForText(juce::String::fromUTF8(text)));

    if (! std::isfinite(plain))
        return false;

    value = plain;
    return true;
}

void ClapPluginWrapper::flushParameters(const clap_input_events* in, const clap_output_events* out)
{
    applyHostEvents(in);
    sendEventsToHost(out);
}

//==============================================================================
bool ClapPluginWrapper::saveState(const clap_ostream& stream)
{
    if (stream.write == nullptr)
        return false;

    juce::MemoryBlock block;
    processor->getStateInformation(block);

    const auto* data = static_cast<const char*>(block.getData());
    auto remaining = static_cast<std::uint64_t>(block.getSize());

    // A stream may take fewer bytes than offered.
    while (remaining > 0)
    {
        const auto written = stream.write(&stream, data, remaining);

        if (written <= 0 || static_cast<std::uint64_t>(written) > remaining)
            return false;

        data += written;
        remaining -= static_cast<std::uint64_t>(written);
    }

    return true;
}

bool ClapPluginWrapper::loadState(const clap_istream& stream)
{
    if (stream.read == nullptr)
        return false;

    juce::MemoryBlock block;
    char chunk[4096];

    // A stream may give fewer bytes than asked for; it ends with 0.
    for (;;)
    {
        const auto read = stream.read(&stream, chunk, sizeof(chunk));

        if (read == 0)
            break;

        if (read < 0 || static_cast<std::uint64_t>(read) > sizeof(chunk)
            || block.getSize() + static_cast<std::size_t>(read) > maxStateBytes)
            return false;

        block.append(chunk, static_cast<std::size_t>(read));
    }

    if (block.getSize() == 0)
        return false;

    // The host knows the state changed; it reads the new values back after the rescan.
    stateLoadThread.store(std::this_thread::get_id());
    processor->setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    stateLoadThread.store({});

    if (hostParams != nullptr)
        hostParams->rescan(&host, CLAP_PARAM_RESCAN_VALUES);

    return true;
}

//==============================================================================
std::uint32_t ClapPluginWrapper::getAudioPortCount(bool isInput) const
{
    const auto* bus = processor->getBus(isInput, 0);
    return bus != nullptr && bus->isEnabled() && bus->getNumberOfChannels() > 0 ? 1 : 0;
}

bool ClapPluginWrapper::getAudioPortInfo(std::uint32_t index, bool isInput, clap_audio_port_info& info) const
{
    if (index != 0 || getAudioPortCount(isInput) == 0)
        return false;

    const auto* bus = processor->getBus(isInput, 0);
    const auto channels = bus->getNumberOfChannels();

    info = {};
    info.id = 0;
    copyText(info.name, sizeof(info.name), bus->getName());
    info.flags = CLAP_AUDIO_PORT_IS_MAIN;
    info.channel_count = static_cast<std::uint32_t>(channels);
    info.port_type = channels == 1 ? CLAP_PORT_MONO : channels == 2 ? CLAP_PORT_STEREO : nullptr;

    // The input and output may share buffers: the processor works in place anyway.
    info.in_place_pair = getAudioPortCount(! isInput) > 0 ? 0 : CLAP_INVALID_ID;
    return true;
}

std::uint32_t ClapPluginWrapper::getLatency() const
{
    return static_cast<std::uint32_t>(std::max(0, processor->getLatencySamples()));
}

std::uint32_t ClapPluginWrapper::getTail() const
{
    const auto seconds = processor->getTailLengthSeconds();

    if (! (seconds > 0.0))
        return 0;

    if (std::isinf(seconds))
        return std::numeric_limits<std::uint32_t>::max();

    const auto samples = std::ceil(seconds * currentSampleRate);
    return static_cast<std::uint32_t>(std::min(samples, static_cast<double>(std::numeric_limits<std::uint32_t>::max() - 1)));
}

//==============================================================================
bool ClapPluginWrapper::isGuiAvailable() const
{
    return processor->hasEditor() && eventLoop->isAttached(loopClient);
}

bool ClapPluginWrapper::isGuiApiSupported(const char* api, bool isFloating) const
{
    return api != nullptr && std::strcmp(api, CLAP_WINDOW_API_X11) == 0 && ! isFloating && isGuiAvailable();
}

bool ClapPluginWrapper::createGui(const char* api, bool isFloating)
{
    if (editor != nullptr || ! isGuiApiSupported(api, isFloating))
        return false;

    auto created = std::make_unique<ClapEditorHost>(*processor, host, hostGui);

    if (! created->hasEditor())
        return false;

    editor = std::move(created);
    return true;
}

void ClapPluginWrapper::destroyGui()
{
    editor.reset();
}
} // namespace ovk::clap
