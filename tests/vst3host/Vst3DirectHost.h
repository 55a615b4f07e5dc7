// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wshadow", "-Wsign-conversion", "-Wzero-as-null-pointer-constant", "-Wnon-virtual-dtor")
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace ovk::test
{
// The built VST3 bundle driven through its VST3 interfaces alone, as a host that is not JUCE's
// drives it: the module loaded with dlopen, its component and edit controller made by its
// factory, initialised, connected to each other, and the controller given a component handler
// that records what it is told and on which thread. JUCE's own hosting hides what this shows:
// it turns a refused text into a value of its own, and never calls the controller from inside
// a process call.
class Vst3DirectHost
{
public:
    Vst3DirectHost();
    ~Vst3DirectHost();

    Vst3DirectHost(const Vst3DirectHost&) = delete;
    Vst3DirectHost& operator=(const Vst3DirectHost&) = delete;

    // An empty text when the component and the controller stand connected.
    juce::String loadError() const { return error; }

    Steinberg::Vst::IEditController& controller() { return *editController; }

    // The controller's id of one of our parameters (by its id text) and of the adapter's
    // program parameter.
    Steinberg::Vst::ParamID parameterId(const char* ourId) const;
    Steinberg::Vst::ParamID programParameterId() const { return programId; }

    // Readies the component for process calls of up to 512 samples, stereo in and out.
    bool startProcessing();

    // One process call of silence, stereo in and out, whose buffers and parameter changes are
    // all made before the call. While the plug-in reads the block's parameter changes (inside
    // process()), the host calls duringProcess.
    class Block
    {
    public:
        explicit Block(int samples, std::function<void()> duringProcess = {});
        ~Block();

        // The last value of each parameter in the block's output changes.
        std::map<Steinberg::Vst::ParamID, double> outputChanges() const;

    private:
        friend class Vst3DirectHost;
        struct Parts;
        std::unique_ptr<Parts> parts;
    };

    // Processes the block on the calling thread.
    Steinberg::tresult process(Block& block);

    struct Edit
    {
        enum class Kind
        {
            begin,
            perform,
            end
        };
        Kind kind;
        Steinberg::Vst::ParamID id;
        double value;
        std::thread::id thread;
    };

    // What the controller told the host through the component handler so far.
    std::vector<Edit> edits() const;

private:
    class Handler;
    class HostContext;

    juce::String error;
    void* module = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* factory = nullptr;
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* editController = nullptr;
    Steinberg::Vst::IAudioProcessor* audioProcessor = nullptr;
    Steinberg::Vst::IConnectionPoint* componentConnection = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerConnection = nullptr;
    std::unique_ptr<HostContext> context;
    std::unique_ptr<Handler> handler;
    std::vector<Steinberg::Vst::ParamID> ids;
    Steinberg::Vst::ParamID programId = 0;
    bool processing = false;
};
} // namespace ovk::test
