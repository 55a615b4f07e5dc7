// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plugin/ClapAbi.h"
#include "plugin/ClapHostEventLoop.h"
#include "plugin/LockFreeQueue.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace ovk::clap
{
class ClapEditorHost;

// One CLAP plug-in instance around a juce::AudioProcessor, which it creates and owns. The
// processor is reached only through the framework's generic interface: parameters through
// getParameters(), state through getStateInformation and the restorer it is given, buses
// through getBusesLayout and the editor through createEditorIfNeeded.
//
// Host parameter events are applied at the start of the block they arrive in (no
// sample-accurate splitting): a block's settings are read once by the processor anyway.
// Parameter changes made by the editor travel to the host as gesture begin, value and
// gesture end events through a lock-free queue sized at construction, drained by process()
// or, when the host is not processing, by params.flush(), which the plug-in asks the host
// for. Every such change also tells the host that the state needs saving again, once per
// burst of changes, from the host's main thread: on_main_thread after request_callback, or
// the next tick of the host's timer when it drives the loop.
class ClapPluginWrapper final : private juce::AudioProcessorParameter::Listener
{
public:
    using ProcessorFactory = std::function<std::unique_ptr<juce::AudioProcessor>()>;

    // Restores a state block into the processor and tells whether it restored anything. A
    // host must learn when its state was not ours: setStateInformation cannot say so.
    using StateRestorer = std::function<bool(juce::AudioProcessor&, const void* data, int sizeInBytes)>;

    // Initialises JUCE for the lifetime of the instance, then creates the processor.
    ClapPluginWrapper(const clap_host& host,
                      const clap_plugin_descriptor& descriptor,
                      const ProcessorFactory& createProcessor,
                      StateRestorer restoreState);
    ~ClapPluginWrapper() override;

    // False when the factory gave no processor; such a wrapper must not reach a host.
    bool hasProcessor() const noexcept { return processor != nullptr; }

    const clap_plugin* getClapPlugin() const noexcept { return &plugin; }
    juce::AudioProcessor& getProcessor() noexcept { return *processor; }

    // The wrapper behind a plug-in handed out by getClapPlugin(), or null.
    static ClapPluginWrapper* fromClapPlugin(const clap_plugin* plugin) noexcept;

    // How many events the editor may queue for the host between two drains.
    static constexpr std::size_t outgoingQueueCapacity = 4096;

private:
    struct ParameterEntry
    {
        juce::AudioProcessorParameter* parameter = nullptr;
        juce::RangedAudioParameter* ranged = nullptr; // null for a parameter without a range
        clap_id id = CLAP_INVALID_ID;
    };

    struct OutgoingEvent
    {
        enum class Kind : std::uint8_t
        {
            gestureBegin,
            value,
            gestureEnd
        };

        Kind kind = Kind::value;
        std::uint32_t parameterIndex = 0;
        double plainValue = 0.0;
    };

    // clap_plugin
    bool init();
    bool activate(double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames);
    void deactivate();
    bool startProcessing();
    void stopProcessing();
    void reset();
    clap_process_status process(const clap_process& process);
    const void* getExtension(const char* id) const;
    void onMainThread();

    // params (ClapPluginWrapperParams.cpp)
    std::uint32_t getParameterCount() const noexcept;
    bool getParameterInfo(std::uint32_t index, clap_param_info& info) const;
    bool getParameterValue(clap_id id, double& value) const;
    bool parameterValueToText(clap_id id, double value, char* buffer, std::uint32_t capacity) const;
    bool parameterTextToValue(clap_id id, const char* text, double& value) const;
    void flushParameters(const clap_input_events* in, const clap_output_events* out);

    // state (ClapPluginWrapperState.cpp)
    bool saveState(const clap_ostream& stream);
    bool loadState(const clap_istream& stream);
    void noteStateChangedByUser() noexcept;
    void tellHostOfStateChange();

    // audio ports (ClapPluginWrapperAudioPorts.cpp)
    std::uint32_t getAudioPortCount(bool isInput) const;
    bool getAudioPortInfo(std::uint32_t index, bool isInput, clap_audio_port_info& info) const;

    // latency and tail (ClapPluginWrapperAudioPorts.cpp)
    std::uint32_t getLatency() const;
    std::uint32_t getTail() const;

    // gui (ClapPluginWrapperGui.cpp)
    bool isGuiAvailable() const;
    bool isGuiApiSupported(const char* api, bool isFloating) const;
    bool createGui(const char* api, bool isFloating);
    void destroyGui();

    // Host events and editor events (ClapPluginWrapperParams.cpp).
    void applyHostEvents(const clap_input_events* in) noexcept;
    void applyParameterValue(const clap_event_param_value& event) noexcept;
    void sendEventsToHost(const clap_output_events* out) noexcept;
    bool pushToHost(const clap_output_events& out, const OutgoingEvent& event) noexcept;
    void resendAfterOverflow(const clap_output_events& out) noexcept;
    void enqueueForHost(const OutgoingEvent& event) noexcept;
    bool isHostOriginatedChange() const noexcept;

    const ParameterEntry* findParameter(clap_id id) const noexcept;
    static double toPlain(const ParameterEntry& entry, float normalised) noexcept;
    static float toNormalised(const ParameterEntry& entry, double plain) noexcept;

    // Processing helpers.
    void processAudio(const clap_process& process, std::uint32_t offset, std::uint32_t frames) noexcept;
    int getLayoutChannelCount() const noexcept;

    // juce::AudioProcessorParameter::Listener
    void parameterValueChanged(int parameterIndex, float newValue) override;
    void parameterGestureChanged(int parameterIndex, bool gestureIsStarting) override;

    static const clap_plugin_params paramsExtension;
    static const clap_plugin_state stateExtension;
    static const clap_plugin_audio_ports audioPortsExtension;
    static const clap_plugin_note_ports notePortsExtension;
    static const clap_plugin_latency latencyExtension;
    static const clap_plugin_tail tailExtension;
    static const clap_plugin_gui guiExtension;
    static const clap_plugin_timer_support timerExtension;
    static const clap_plugin_posix_fd_support descriptorExtension;

    // The C entry points: the plug-in record's in ClapPluginWrapper.cpp, each extension's in
    // the file of that extension.
    friend struct ClapPluginCallbacks;
    friend struct ClapParamsCallbacks;
    friend struct ClapStateCallbacks;
    friend struct ClapAudioPortsCallbacks;
    friend struct ClapGuiCallbacks;

    // Declared in the order of construction: JUCE first, the processor last of the shared
    // parts, so that it is destroyed before JUCE shuts down.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    juce::SharedResourcePointer<ClapHostEventLoop> eventLoop;

    const clap_host& host;
    clap_plugin plugin {};
    std::unique_ptr<juce::AudioProcessor> processor;
    StateRestorer restoreState;

    // Host extensions, read in init().
    const clap_host_params* hostParams = nullptr;
    const clap_host_gui* hostGui = nullptr;
    const clap_host_state* hostState = nullptr;
    ClapHostEventLoop::Client loopClient;

    std::vector<ParameterEntry> parameters;          // processor order, fixed after construction
    std::vector<std::uint32_t> parametersById;       // indices into parameters, sorted by id
    LockFreeQueue<OutgoingEvent> outgoing { outgoingQueueCapacity };
    std::atomic<bool> outgoingOverflowed { false };
    std::unique_ptr<bool[]> hostGestureOpen;        // drained side only: gestures sent to the host
    std::optional<OutgoingEvent> heldBack;          // drained side only: refused by the host's list

    // The threads currently applying host-originated values, whose changes are not echoed.
    std::atomic<std::thread::id> hostEventThread {};
    std::atomic<std::thread::id> stateLoadThread {};
    std::atomic<std::thread::id> audioThread {};
    static_assert(std::atomic<std::thread::id>::is_always_lock_free);

    // Set by a change of the user's, cleared on the host's main thread when the host is told.
    std::atomic<bool> stateChangePending { false };

    bool initialised = false;
    bool active = false;
    std::atomic<bool> processing { false };
    double currentSampleRate = 44100.0;
    std::uint32_t maxFramesPerBlock = 0;

    // Preallocated in activate() for the audio thread.
    juce::AudioBuffer<float> scratch;
    juce::AudioBuffer<float> ioView;
    juce::MidiBuffer midi;
    static constexpr int maxChannels = 2;

    std::unique_ptr<ClapEditorHost> editor;

    JUCE_DECLARE_NON_COPYABLE(ClapPluginWrapper)
};
} // namespace ovk::clap
