// SPDX-License-Identifier: GPL-3.0-or-later
#include "Vst3DirectHost.h"

#include "engine/ParameterIds.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace ovk::test
{
namespace
{
using namespace Steinberg;

// The interfaces of a host object that lives as long as its owner, which counts no references.
template <typename Interface>
class HostObject : public Interface
{
public:
    // Hands out this object only for its own interface or FUnknown. Any other id leaves the out
    // pointer null and answers kNoInterface, so the plug-in cannot reach interfaces the host does
    // not offer.
    tresult PLUGIN_API queryInterface(const TUID wanted, void** object) override
    {
        if (FUnknownPrivate::iidEqual(wanted, Interface::iid) || FUnknownPrivate::iidEqual(wanted, FUnknown::iid))
        {
            *object = static_cast<Interface*>(this);
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }

    // Both counts answer a constant 1 and nothing is ever deleted here. The owner's unique_ptr or
    // vector decides lifetime, so the plug-in's releases never free a host object.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

// A block's parameter changes that the plug-in reads: none, but reading them calls back into
// the host, which may do what it likes there.
class InputChanges final : public HostObject<Vst::IParameterChanges>
{
public:
    // whileRead may be empty; a Block made without a callback then reads as plain empty changes.
    explicit InputChanges(std::function<void()> whileRead) : onRead(std::move(whileRead)) {}

    // std::exchange empties onRead before the call runs, so the callback fires once per Block. A
    // second read in the same block, or a later process of the same Block, calls nothing. The
    // count is always 0, so the plug-in sees no changes.
    int32 PLUGIN_API getParameterCount() override
    {
        if (onRead)
            std::exchange(onRead, {})();
        return 0;
    }

    // No queues exist for the plug-in to read or add.
    Vst::IParamValueQueue* PLUGIN_API getParameterData(int32) override { return nullptr; }
    Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID&, int32&) override { return nullptr; }

private:
    std::function<void()> onRead;
};

// The changes the plug-in writes in a block: each parameter's last value.
class OutputChanges final : public HostObject<Vst::IParameterChanges>
{
public:
    int32 PLUGIN_API getParameterCount() override { return static_cast<int32>(queues.size()); }

    Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override
    {
        // An index outside [0, count) gets nullptr instead of reading past the vector.
        return juce::isPositiveAndBelow(index, getParameterCount()) ? &queues[static_cast<size_t>(index)] : nullptr;
    }

    // Called on the audio thread: the queues were made room for before.
    Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID& id, int32& index) override
    {
        // Each parameter id keeps a single queue, found by a linear search.
        auto found = std::find_if(queues.begin(), queues.end(), [id](const Queue& queue) { return queue.id == id; });
        if (found == queues.end())
        {
            // A new queue is added only while reserved room remains, so emplace never reallocates
            // on the audio thread and earlier queue pointers stay valid. Past 64 distinct ids the
            // plug-in gets nullptr.
            if (queues.size() == queues.capacity())
                return nullptr;
            found = queues.emplace(queues.end(), id);
        }
        index = static_cast<int32>(found - queues.begin());
        return &*found;
    }

    // Builds a map and so allocates; it is meant for the test thread after process() returns.
    // Queues that never received a point are left out.
    std::map<Vst::ParamID, double> lastValues() const
    {
        std::map<Vst::ParamID, double> values;
        for (const auto& queue : queues)
            if (queue.hasValue)
                values[queue.id] = queue.last;
        return values;
    }

private:
    // Holds at most one point, the last one added, at sample offset 0.
    class Queue final : public HostObject<Vst::IParamValueQueue>
    {
    public:
        explicit Queue(Vst::ParamID idToUse) : id(idToUse) {}

        Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        int32 PLUGIN_API getPointCount() override { return hasValue ? 1 : 0; }

        tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, Vst::ParamValue& value) override
        {
            if (index != 0 || ! hasValue)
                return kResultFalse;
            sampleOffset = 0;
            value = last;
            return kResultOk;
        }

        // Each add overwrites the last: adding 0.2 at offset 0, then 0.7 at offset 100, leaves one
        // point, 0.7 at offset 0. The offset passed in is ignored.
        tresult PLUGIN_API addPoint(int32, Vst::ParamValue value, int32& index) override
        {
            last = value;
            hasValue = true;
            index = 0;
            return kResultOk;
        }

        Vst::ParamID id;
        double last = 0.0;
        bool hasValue = false;
    };

    // The 64 slots are reserved when the object is built, before any process call.
    std::vector<Queue> queues = [] { std::vector<Queue> room; room.reserve(64); return room; }();
};
} // namespace

class Vst3DirectHost::HostContext final : public HostObject<Vst::IHostApplication>
{
public:
    tresult PLUGIN_API getName(Vst::String128 name) override
    {
        const juce::String ours("ovk direct host");
        const auto text = ours.toUTF16();
        // Copies length + 1 UTF-16 units so the terminator comes along. Here that is 15 + 1 = 16
        // units, well inside String128's 128.
        std::memcpy(name, text.getAddress(), (static_cast<size_t>(text.length()) + 1) * sizeof(Vst::TChar));
        return kResultOk;
    }

    // The host creates no objects for the plug-in, so the out pointer is cleared.
    tresult PLUGIN_API createInstance(TUID, TUID, void** object) override
    {
        *object = nullptr;
        return kNotImplemented;
    }
};

// The component handler that the edit controller reports its edits to.
class Vst3DirectHost::Handler final : public HostObject<Vst::IComponentHandler>
{
public:
    tresult PLUGIN_API beginEdit(Vst::ParamID id) override { return record(Edit::Kind::begin, id, 0.0); }
    tresult PLUGIN_API performEdit(Vst::ParamID id, Vst::ParamValue value) override
    {
        return record(Edit::Kind::perform, id, value);
    }
    tresult PLUGIN_API endEdit(Vst::ParamID id) override { return record(Edit::Kind::end, id, 0.0); }
    tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }

    // Returns a copy taken under the lock, so the test can read while the controller records from
    // another thread.
    std::vector<Edit> edits() const
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return recorded;
    }

private:
    // Each call appends kind, id, value and the calling thread's id. begin and end store 0.0 as
    // their value.
    tresult record(Edit::Kind kind, Vst::ParamID id, double value)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        recorded.push_back({ kind, id, value, std::this_thread::get_id() });
        return kResultOk;
    }

    mutable std::mutex mutex;
    std::vector<Edit> recorded;
};

// Each step depends on the one before. A failure sets error and returns early, leaving later
// pointers null; the destructor checks every one of them.
Vst3DirectHost::Vst3DirectHost() : context(std::make_unique<HostContext>()), handler(std::make_unique<Handler>())
{
    module = dlopen(OVK_VST3_MODULE, RTLD_NOW | RTLD_LOCAL);
    const auto moduleEntry = reinterpret_cast<bool (*)(void*)>(module != nullptr ? dlsym(module, "ModuleEntry") : nullptr);
    const auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(module != nullptr ? dlsym(module, "GetPluginFactory") : nullptr);
    // entered is true only when ModuleEntry succeeded, so ModuleExit runs only to match it.
    if (moduleEntry == nullptr || getFactory == nullptr || ! (entered = moduleEntry(module)))
    {
        error = "the module did not load";
        return;
    }

    factory = getFactory();
    // Factory class 0 is taken as the component. The controller class comes from the component
    // itself.
    PClassInfo componentClass {};
    if (factory == nullptr || factory->getClassInfo(0, &componentClass) != kResultOk
        || factory->createInstance(componentClass.cid, Vst::IComponent::iid, reinterpret_cast<void**>(&component)) != kResultOk
        || component->initialize(context.get()) != kResultOk)
    {
        error = "no component";
        return;
    }

    TUID controllerClass {};
    if (component->getControllerClassId(controllerClass) != kResultOk
        || factory->createInstance(controllerClass, Vst::IEditController::iid, reinterpret_cast<void**>(&editController)) != kResultOk
        || editController->initialize(context.get()) != kResultOk)
    {
        error = "no edit controller";
        return;
    }

    // Each successful query adds a reference, which the destructor releases.
    component->queryInterface(Vst::IAudioProcessor::iid, reinterpret_cast<void**>(&audioProcessor));
    component->queryInterface(Vst::IConnectionPoint::iid, reinterpret_cast<void**>(&componentConnection));
    editController->queryInterface(Vst::IConnectionPoint::iid, reinterpret_cast<void**>(&controllerConnection));
    if (audioProcessor == nullptr || componentConnection == nullptr || controllerConnection == nullptr)
    {
        error = "the component and the controller cannot be connected";
        return;
    }
    // Connects both ways so the component and the controller can message each other.
    componentConnection->connect(controllerConnection);
    controllerConnection->connect(componentConnection);
    // From here on, every beginEdit, performEdit and endEdit is recorded.
    editController->setComponentHandler(handler.get());

    // Ours in host order, then the adapter's host bypass and program.
    for (int32 i = 0; i < editController->getParameterCount(); ++i)
    {
        // Program-change parameters set programId. The others fill ids in order until
        // ParameterIds::count, so ids[i] belongs to ParameterIds::all[i] and later entries are
        // skipped.
        Vst::ParameterInfo info {};
        editController->getParameterInfo(i, info);
        if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
            programId = info.id;
        else if (ids.size() < static_cast<size_t>(ParameterIds::count))
            ids.push_back(info.id);
    }
    // A programId of 0 is taken to mean no program parameter was found.
    if (ids.size() != static_cast<size_t>(ParameterIds::count) || programId == 0)
        error = "the controller lists " + juce::String(editController->getParameterCount()) + " parameters";
}

// Undoes the constructor in reverse. It stops processing, drops the handler, disconnects, releases
// the queried interfaces, then terminates and releases the objects. The module is closed last
// because their code lives in it.
Vst3DirectHost::~Vst3DirectHost()
{
    if (processing)
    {
        audioProcessor->setProcessing(false);
        component->setActive(false);
    }
    if (editController != nullptr)
        editController->setComponentHandler(nullptr);
    if (componentConnection != nullptr && controllerConnection != nullptr)
    {
        componentConnection->disconnect(controllerConnection);
        controllerConnection->disconnect(componentConnection);
    }
    for (auto* connection : { componentConnection, controllerConnection })
        if (connection != nullptr)
            connection->release();
    if (audioProcessor != nullptr)
        audioProcessor->release();
    if (editController != nullptr)
    {
        editController->terminate();
        editController->release();
    }
    if (component != nullptr)
    {
        component->terminate();
        component->release();
    }
    if (factory != nullptr)
        factory->release();
    if (entered)
        reinterpret_cast<bool (*)()>(dlsym(module, "ModuleExit"))();
    if (module != nullptr)
        dlclose(module);
}

// A linear search over our ids. An unknown text records a test failure and returns 0.
Steinberg::Vst::ParamID Vst3DirectHost::parameterId(const char* ourId) const
{
    for (size_t i = 0; i < ids.size(); ++i)
        if (std::strcmp(ParameterIds::all[i], ourId) == 0)
            return ids[i];
    ADD_FAILURE() << "no parameter " << ourId;
    return 0;
}

// Needs a constructor that succeeded, since audioProcessor and component are dereferenced here. On
// any refusal it returns false and leaves processing false.
bool Vst3DirectHost::startProcessing()
{
    // Realtime, 32-bit samples, at most 512 samples a block, at 44.1 kHz.
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, 512, 44100.0 };
    if (audioProcessor->setupProcessing(setup) != kResultOk
        || component->activateBus(Vst::kAudio, Vst::kInput, 0, true) != kResultOk
        || component->activateBus(Vst::kAudio, Vst::kOutput, 0, true) != kResultOk || component->setActive(true) != kResultOk)
        return false;
    audioProcessor->setProcessing(true);
    // Tells the destructor to stop processing and deactivate the component.
    processing = true;
    return true;
}

// Everything process() reads is built here, so a block itself asks nothing of the heap.
struct Vst3DirectHost::Block::Parts
{
    // Each of the four channels is zeroed. Block(256) gives four vectors of 256 zeros: 0 and 1 are
    // input, 2 and 3 are output.
    Parts(int samples, std::function<void()> duringProcess) : inputChanges(std::move(duringProcess))
    {
        for (auto& channel : channels)
            channel.assign(static_cast<size_t>(samples), 0.0f);
        in = { channels[0].data(), channels[1].data() };
        out = { channels[2].data(), channels[3].data() };
        inputBus.numChannels = 2;
        inputBus.channelBuffers32 = in.data();
        outputBus.numChannels = 2;
        outputBus.channelBuffers32 = out.data();

        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = samples;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;
        data.inputParameterChanges = &inputChanges;
        data.outputParameterChanges = &outputChanges;
    }

    std::array<std::vector<float>, 4> channels;
    // The bus buffers and data point into this struct. Held by unique_ptr, it keeps one address
    // for its whole life, so those pointers stay valid.
    std::array<float*, 2> in {}, out {};
    Vst::AudioBusBuffers inputBus {}, outputBus {};
    InputChanges inputChanges;
    OutputChanges outputChanges;
    Vst::ProcessData data {};
};

Vst3DirectHost::Block::Block(int samples, std::function<void()> duringProcess)
    : parts(std::make_unique<Parts>(samples, std::move(duringProcess)))
{
}

Vst3DirectHost::Block::~Block() = default;

// Output queues keep their values across process calls of the same Block, so this shows the last
// value from any of them.
std::map<Steinberg::Vst::ParamID, double> Vst3DirectHost::Block::outputChanges() const
{
    return parts->outputChanges.lastValues();
}

Steinberg::tresult Vst3DirectHost::process(Block& block)
{
    // Runs on the caller's thread, and a Block may be processed again.
    return audioProcessor->process(block.parts->data);
}

std::vector<Vst3DirectHost::Edit> Vst3DirectHost::edits() const
{
    return handler->edits();
}
} // namespace ovk::test
