// SPDX-License-Identifier: GPL-3.0-or-later
#include "Vst3StateFuzzTarget.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace ovk::fuzz
{
namespace
{
using namespace Steinberg;

// A host's memory stream: the bytes of a state to read, or those getState writes. Whether it
// offers ISizeableStream, and whether a read gives fewer bytes than asked, is the host's
// choice. It lives on its user's stack, so counting references only keeps the interfaces'
// contract.
class HostStream final : public IBStream, public ISizeableStream
{
public:
    // Copies the given bytes into its own block, so the caller's buffer may go away; with no data
    // the stream starts empty, as getState needs it to write into. A bytesPerRead of 0 lets each
    // read give all it asks for.
    explicit HostStream(bool offersSizeToUse, const void* data = nullptr, std::size_t size = 0, int bytesPerReadToUse = 0)
        : offersSize(offersSizeToUse), bytesPerRead(bytesPerReadToUse), bytes(data, size)
    {
    }

    tresult PLUGIN_API queryInterface(const TUID iid, void** object) override
    {
        // IBStream and FUnknown are always answered; ISizeableStream only when the stream offers
        // its size, which is how one stream stands for both kinds a host may pass.
        if (FUnknownPrivate::iidEqual(iid, IBStream::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
            *object = static_cast<IBStream*>(this);
        else if (offersSize && FUnknownPrivate::iidEqual(iid, ISizeableStream::iid))
            *object = static_cast<ISizeableStream*>(this);
        else
        {
            *object = nullptr;
            return kNoInterface;
        }
        // A successful query counts a reference, as COM's rules ask of every interface handed out.
        addRef();
        return kResultOk;
    }

    // The count starts at 1 and only moves up and down; the stream never deletes itself because it
    // lives on its user's stack.
    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override { return --references; }

    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        // Clamps each read to what is left and to bytesPerRead. With 10 bytes, position 8 and a
        // 7-byte limit, a read asking 7 gives 2, and the next gives 0, still with kResultOk. A
        // negative numBytes also gives 0.
        const auto available = static_cast<int64>(bytes.getSize()) - position;
        const auto piece = bytesPerRead > 0 ? std::min(numBytes, bytesPerRead) : numBytes;
        const auto count = static_cast<int32>(juce::jlimit<int64>(0, available, piece));
        if (count > 0)
            std::memcpy(buffer, static_cast<const char*>(bytes.getData()) + position, static_cast<size_t>(count));
        position += count;
        if (numBytesRead != nullptr)
            *numBytesRead = count;
        return kResultOk;
    }

    // A negative size is refused before it can be cast to a huge size_t.
    tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return kInvalidArgument;
        // Drops everything behind the position before appending, so a write after seeking back
        // replaces the tail and does not insert into it.
        bytes.removeSection(static_cast<size_t>(position), bytes.getSize());
        bytes.append(buffer, static_cast<size_t>(numBytes));
        position += numBytes;
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultOk;
    }

    tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) override
    {
        // Any mode other than set or current counts from the end. A target outside 0 to the size
        // is refused and the position stays where it was.
        const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : static_cast<int64>(bytes.getSize());
        const auto target = base + pos;
        if (target < 0 || target > static_cast<int64>(bytes.getSize()))
            return kResultFalse;
        position = target;
        if (result != nullptr)
            *result = position;
        return kResultTrue;
    }

    tresult PLUGIN_API tell(int64* pos) override
    {
        if (pos == nullptr)
            return kInvalidArgument;
        *pos = position;
        return kResultOk;
    }

    // Reports the whole size, not what is left behind the position.
    tresult PLUGIN_API getStreamSize(int64& size) override
    {
        size = static_cast<int64>(bytes.getSize());
        return kResultOk;
    }

    tresult PLUGIN_API setStreamSize(int64) override { return kNotImplemented; }

    const juce::MemoryBlock& getBytes() const { return bytes; }
    // This is where reading stopped, so a seek backwards makes it smaller than the bytes actually
    // read.
    int64 getPosition() const { return position; }

private:
    const bool offersSize;
    const int32 bytesPerRead;
    juce::MemoryBlock bytes;
    int64 position = 0;
    uint32 references = 1;
};

// The parameters a state of ours holds, by id, from the plug-in's own block at the start of
// the component's state. That block is what the plug-in wrote itself, so the framework's
// reader is trusted with it.
std::unique_ptr<juce::XmlElement> parametersIn(const juce::MemoryBlock& state)
{
    // Returns null for bytes that are not the framework's binary XML, which the callers take as no
    // state of ours.
    return juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize()));
}
} // namespace

// Every later step needs the previous one, so each failure records error and returns at once,
// leaving plugin or component null. The public calls other than loadError are only used once
// loadError is empty.
Vst3StateFuzzTarget::Vst3StateFuzzTarget()
{
    // The module lives in <bundle>/Contents/<architecture>-linux/.
    const auto bundle = juce::File(OVK_VST3_MODULE).getParentDirectory().getParentDirectory().getParentDirectory();
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, bundle.getFullPathName());
    // Exactly one plug-in type must be in the bundle; none or several both count as a failed load.
    if (found.size() != 1)
    {
        error = juce::String(found.size()) + " plug-ins found in " + bundle.getFullPathName();
        return;
    }

    // On failure createInstanceFromDescription fills error itself.
    plugin = format.createInstanceFromDescription(*found[0], 44100.0, 512, error);
    if (plugin == nullptr)
        return;
    // JUCE's hosted instance exposes the raw VST3 IComponent only through this visitor.
    struct ComponentOfTheInstance final : juce::ExtensionsVisitor
    {
        void visitVST3Client(const VST3Client& client) override { component = client.getIComponentPtr(); }
        Vst::IComponent* component = nullptr;
    } visitor;
    plugin->getExtensions(visitor);
    component = visitor.component;
    if (component == nullptr)
    {
        error = "the instance has no VST3 component";
        return;
    }

    // Our parameters come first; the adapter's host bypass and program follow them. Each
    // range's ends are where the plug-in puts a parameter set to 0 and to 1.
    const auto ours = [&]
    {
        // The number of our parameters is taken from the children of the block in the first state
        // written; the loop below sets that many parameters from the front of the list.
        const auto xml = parametersIn(getState());
        return xml != nullptr ? xml->getNumChildElements() : 0;
    }();
    std::map<juce::String, double> lowest;
    for (const float end : { 0.0f, 1.0f })
    {
        for (int i = 0; i < ours; ++i)
            plugin->getParameters()[i]->setValueNotifyingHost(end);

        const auto xml = parametersIn(getState());
        if (xml == nullptr)
            break;

        for (const auto* parameter : xml->getChildIterator())
        {
            const auto id = parameter->getStringAttribute("id");
            const auto value = parameter->getDoubleAttribute("value");
            // A parameter's plain value can fall as its normalised value rises, so the range takes
            // the smaller and larger of both ends: 20 at 0 and -10 at 1 give -10 to 20.
            if (end == 0.0f)
                lowest[id] = value;
            else
                ranges[id] = { std::min(lowest[id], value), std::max(lowest[id], value) };
        }
    }
    // Each id in the block must be distinct and have been read at both ends, or the check would
    // skip a parameter.
    if (ranges.empty() || static_cast<int>(ranges.size()) != ours)
    {
        error = "the plug-in's state names " + juce::String(ranges.size()) + " parameters";
        return;
    }

    // Program 13 is chosen before the starting state is saved, so every run restores into that
    // program.
    plugin->setCurrentProgram(13);
    startingState = getState();
}

Vst3StateFuzzTarget::~Vst3StateFuzzTarget() = default;

Steinberg::tresult Vst3StateFuzzTarget::setState(Stream stream, const void* data, std::size_t size, int bytesPerRead)
{
    HostStream bytes(stream == Stream::withSize, data, size, bytesPerRead);
    const auto result = component->setState(&bytes);
    // The stream's last position, not a count of read calls, is what bytesReadBySetState reports.
    bytesRead = static_cast<std::size_t>(bytes.getPosition());
    return result;
}

juce::MemoryBlock Vst3StateFuzzTarget::getState()
{
    HostStream bytes(true);
    // A failed getState yields an empty block, which no check below accepts as a state of ours.
    if (component->getState(&bytes) != kResultOk)
        return {};
    return bytes.getBytes();
}

juce::String Vst3StateFuzzTarget::checkParameters(const juce::MemoryBlock& state) const
{
    const auto xml = parametersIn(state);
    if (xml == nullptr)
        return "the accepted state left no parameters";

    for (const auto& [id, range] : ranges)
    {
        const auto* parameter = xml->getChildByAttribute("id", id);
        if (parameter == nullptr)
            return "the accepted state left no " + id;

        // The framework's own number reader takes "nan" for 0.
        const auto text = parameter->getStringAttribute("value");
        char* end = nullptr;
        // strtod must use the whole text, so trailing characters, an empty text, infinities and
        // NaN all fail, as does any value outside the range found when loading.
        const auto value = std::strtod(text.toRawUTF8(), &end);
        if (text.isEmpty() || *end != '\0' || ! std::isfinite(value) || value < range.first || value > range.second)
            return "the accepted state left " + id + " at " + text.quoted();
    }
    return {};
}

juce::String Vst3StateFuzzTarget::checkReadBack(const juce::MemoryBlock& state)
{
    if (const auto problem = checkParameters(state); problem.isNotEmpty())
        return problem;
    // The size is checked before any restore, so an oversized state is reported without being
    // loaded.
    if (state.getSize() > maxStateBytes)
        return "the accepted state comes back as " + juce::String(state.getSize()) + " bytes";

    // Read back into the starting state, as a host reopening its project would.
    if (setState(Stream::withSize, startingState.getData(), startingState.getSize()) != kResultTrue)
        return "the starting state was refused";
    if (setState(Stream::withSize, state.getData(), state.getSize()) != kResultTrue)
        return "the state the plug-in wrote is refused";
    if (getState() != state)
        return "the state the plug-in wrote comes back with other values";
    return {};
}

// A failed load is reported for every input, so the fuzzer aborts on its first run.
juce::String Vst3StateFuzzTarget::restoreComponentState(const std::uint8_t* data, std::size_t size)
{
    if (error.isNotEmpty())
        return error;

    struct Kind
    {
        Stream stream;
        int bytesPerRead;
        const char* what;
    };
    // Four of the eight kinds the tests use, enough to cover both stream kinds and short reads.
    static constexpr Kind kinds[] = {
        { Stream::withSize, 0, "a stream with its size" },
        { Stream::withoutSize, 0, "a stream without its size" },
        { Stream::withSize, 1, "a stream with its size, 1 byte a read" },
        { Stream::withoutSize, 7, "a stream without its size, 7 bytes a read" },
    };

    bool acceptedByTheFirst = false;
    for (const auto& kind : kinds)
    {
        const auto through = " (" + juce::String(kind.what) + ")";
        // Each kind starts from the same state, so one kind's outcome cannot carry into the next.
        if (setState(Stream::withSize, startingState.getData(), startingState.getSize()) != kResultTrue)
            return "the starting state was refused";

        const auto before = getState();
        const auto accepted = setState(kind.stream, data, size, kind.bytesPerRead) == kResultTrue;
        const auto after = getState();

        // A refused input must leave getState's bytes exactly as they were, not only the
        // parameters.
        if (! accepted && after != before)
            return "a refused state changed the component's state" + through;
        if (accepted)
            if (const auto problem = checkReadBack(after); problem.isNotEmpty())
                return problem + through;

        // The first kind's verdict is the reference every later kind must match.
        if (&kind == &kinds[0])
            acceptedByTheFirst = accepted;
        else if (accepted != acceptedByTheFirst)
            return "the state was " + juce::String(accepted ? "accepted" : "refused") + through + " and not through "
                   + kinds[0].what;
    }
    // An empty text means every kind agreed and each check held.
    return {};
}
} // namespace ovk::fuzz
