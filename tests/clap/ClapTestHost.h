// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A small CLAP host for tests: the host record with the extensions a plug-in asks for, event
// lists in both directions and memory streams. Plain C++ on our ABI declarations, so that
// both the in-process wrapper tests and the test that loads the built module use it.

#include "plugin/ClapAbi.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace ovk::test::clap
{
using namespace ovk::clap;

//==============================================================================
class InputEvents
{
public:
    InputEvents()
    {
        // The C list cannot capture, so ctx points back at this object and each callback finds the
        // stored events through it; a copy of an InputEvents keeps a ctx that still names the
        // original, so the pointer from get() belongs to the object that made it.
        list.ctx = this;
        list.size = [](const clap_input_events* l) -> std::uint32_t
        { return static_cast<std::uint32_t>(self(l).events.size()); };
        list.get = [](const clap_input_events* l, std::uint32_t index) -> const clap_event_header*
        {
            const auto& stored = self(l).events;

            // An index past the end, or a slot added by addNull, yields nullptr, so a test can
            // hand a plug-in a list whose entry is missing.
            if (index >= stored.size() || stored[index].empty())
                return nullptr;

            return reinterpret_cast<const clap_event_header*>(stored[index].data());
        };
    }

    template <typename Event>
    void add(const Event& event)
    {
        // Each event is kept in 64-bit words, rounded up, so it starts 8-byte aligned and its tail
        // is zero; e.g. a 40-byte event takes 5 words, a 41-byte one 6.
        std::vector<std::uint64_t> storage((sizeof(Event) + 7) / 8);
        std::memcpy(storage.data(), &event, sizeof(Event));
        events.push_back(std::move(storage));
    }

    // An empty inner vector is the slot that get reports as nullptr.
    void addNull() { events.emplace_back(); }

    void addParameterValue(clap_id id, double value, std::uint32_t time = 0)
    {
        add(makeParameterValue(id, value, time));
    }

    static clap_event_param_value makeParameterValue(clap_id id, double value, std::uint32_t time = 0)
    {
        // The record starts zeroed and its header size is the full struct, so receivers that check
        // size accept it; -1 in note_id, port_index, channel and key is CLAP's wildcard, so the
        // value is not tied to one note, port, channel or key.
        clap_event_param_value event {};
        event.header.size = sizeof(event);
        event.header.time = time;
        event.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
        event.header.type = CLAP_EVENT_PARAM_VALUE;
        event.param_id = id;
        event.note_id = -1;
        event.port_index = -1;
        event.channel = -1;
        event.key = -1;
        event.value = value;
        return event;
    }

    // Clearing drops every event but leaves ctx and the callbacks in place, so the pointer from
    // get() stays usable for the next block.
    void clear() { events.clear(); }

    const clap_input_events* get() const { return &list; }

private:
    static InputEvents& self(const clap_input_events* l) { return *static_cast<InputEvents*>(l->ctx); }

    clap_input_events list {};
    // One word vector per event, in the order add or addNull was called; get reads them by that
    // index.
    std::vector<std::vector<std::uint64_t>> events;
};

//==============================================================================
// Collects what the plug-in sends; may be told to refuse after a number of events.
class OutputEvents
{
public:
    // A flattened copy of each accepted event; id and value are filled only for parameter value
    // events (and id for gesture begin and end), so any other event keeps CLAP_INVALID_ID and 0.0.
    struct Received
    {
        std::uint16_t type = 0;
        std::uint32_t flags = 0;
        clap_id id = CLAP_INVALID_ID;
        double value = 0.0;
    };

    OutputEvents()
    {
        list.ctx = this;
        list.try_push = [](const clap_output_events* l, const clap_event_header* header)
        {
            auto& me = *static_cast<OutputEvents*>(l->ctx);

            // A null header or a full list is refused with false, as a host with a full queue
            // does; with capacity 2 the first two pushes are kept and the third returns false.
            // SIZE_MAX never fills.
            if (header == nullptr || me.received.size() >= me.capacity)
                return false;

            Received r;
            r.type = header->type;
            r.flags = header->flags;

            // The size check comes before the copy so a shorter event is never read past its end;
            // a parameter value with too small a size is still kept, with the default id and
            // value. Copying out also avoids reading through a misaligned pointer.
            if (header->type == CLAP_EVENT_PARAM_VALUE && header->size >= sizeof(clap_event_param_value))
            {
                clap_event_param_value event;
                std::memcpy(&event, header, sizeof(event));
                r.id = event.param_id;
                r.value = event.value;
            }
            else if ((header->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || header->type == CLAP_EVENT_PARAM_GESTURE_END)
                     && header->size >= sizeof(clap_event_param_gesture))
            {
                clap_event_param_gesture event;
                std::memcpy(&event, header, sizeof(event));
                r.id = event.param_id;
            }

            me.received.push_back(r);
            return true;
        };
    }

    const clap_output_events* get() const { return &list; }

    std::vector<Received> received;
    std::size_t capacity = SIZE_MAX;

private:
    clap_output_events list {};
};

//==============================================================================
// Streams over memory that move at most `chunk` bytes per call, as hosts may.
class OutputStream
{
public:
    // chunk caps the bytes taken per write; with chunk 3, a 10-byte write stores 3 and returns 3,
    // so the plug-in must loop to write the rest.
    explicit OutputStream(std::size_t chunkToUse = SIZE_MAX)
        : chunk(chunkToUse)
    {
        stream.ctx = this;
        stream.write = [](const clap_ostream* s, const void* buffer, std::uint64_t size) -> std::int64_t
        {
            auto& me = *static_cast<OutputStream*>(s->ctx);

            // While failing is set, every write returns -1 and stores nothing; bytes stored before
            // stay in data.
            if (me.failing)
                return -1;

            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(size, me.chunk));
            const auto* bytes = static_cast<const std::uint8_t*>(buffer);
            me.data.insert(me.data.end(), bytes, bytes + n);
            return static_cast<std::int64_t>(n);
        };
    }

    const clap_ostream* get() const { return &stream; }

    // Every accepted byte, in write order.
    std::vector<std::uint8_t> data;
    bool failing = false;

private:
    std::size_t chunk;
    clap_ostream stream {};
};

class InputStream
{
public:
    explicit InputStream(std::vector<std::uint8_t> dataToRead, std::size_t chunkToUse = SIZE_MAX)
        : data(std::move(dataToRead)), chunk(chunkToUse)
    {
        stream.ctx = this;
        stream.read = [](const clap_istream* s, void* buffer, std::uint64_t size) -> std::int64_t
        {
            auto& me = *static_cast<InputStream*>(s->ctx);

            // failAt is checked against bytes already given, before the read, so one read may pass
            // it: with failAt 4 and chunk 3, reads give 3 and then 3 more (position 3 is below 4),
            // and the third read returns -1.
            if (me.position >= me.failAt)
                return -1;

            // At the end left is 0, so the read returns 0, which CLAP takes as end of stream.
            const auto left = me.data.size() - me.position;
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>({ size, me.chunk, left }));
            // A zero-length read touches neither the buffer nor data.
            if (n > 0)
                std::memcpy(buffer, me.data.data() + me.position, n);

            me.position += n;
            return static_cast<std::int64_t>(n);
        };
    }

    const clap_istream* get() const { return &stream; }

    // Reading fails once this many bytes were given.
    std::size_t failAt = SIZE_MAX;

private:
    std::vector<std::uint8_t> data;
    std::size_t chunk;
    std::size_t position = 0;
    clap_istream stream {};
};

//==============================================================================
// The host record. Which extensions it offers is chosen at construction; it records what
// the plug-in asks of it. The run loop (timers and descriptors) is served by whoever owns
// the host, through timers and descriptors below, and so are the plug-in's requests for the
// main thread (runRequestedCallback). The thread that makes the host is its main thread.
struct TestHostOptions
{
    // Each flag decides whether get_extension hands out that extension; when false the host
    // answers nullptr, as one that lacks it.
    bool params = true;
    bool gui = true;
    bool runLoop = false; // timer and posix-fd support
    bool state = true;    // the host's state extension, which the plug-in marks dirty
    bool answersCallbackRequests = true; // false: request_callback is never followed by on_main_thread
};

class TestHost
{
public:
    using Options = TestHostOptions;

    explicit TestHost(Options optionsToUse = {})
        : options(optionsToUse)
    {
        host.clap_version = clapVersion;
        host.host_data = this;
        host.name = "ovk test host";
        host.vendor = "ovk";
        host.url = "";
        host.version = "1";
        // Each callback reaches this object through host_data, so the clap_host must not outlive
        // the TestHost.
        host.get_extension = [](const clap_host* h, const char* id) -> const void*
        {
            auto& me = self(h);

            if (id == nullptr)
                return nullptr;

            // Every non-null id is recorded, including ones refused and repeats, so tests can
            // check what the plug-in looked for and how often.
            me.extensionsAskedFor.emplace_back(id);

            if (me.options.params && std::strcmp(id, CLAP_EXT_PARAMS) == 0)
                return &me.paramsExtension;
            if (me.options.gui && std::strcmp(id, CLAP_EXT_GUI) == 0)
                return &me.guiExtension;
            if (me.options.runLoop && std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0)
                return &me.timerExtension;
            if (me.options.runLoop && std::strcmp(id, CLAP_EXT_POSIX_FD_SUPPORT) == 0)
                return &me.descriptorExtension;
            if (me.options.state && std::strcmp(id, CLAP_EXT_STATE) == 0)
                return &me.stateExtension;

            return nullptr;
        };
        // These only count; the counters are atomic because a plug-in may call them from its audio
        // thread.
        host.request_restart = [](const clap_host* h) { ++self(h).restartRequests; };
        host.request_process = [](const clap_host* h) { ++self(h).processRequests; };
        // The request is only noted here; on_main_thread is called later, from
        // runRequestedCallback on the owner's turn.
        host.request_callback = [](const clap_host* h)
        {
            auto& me = self(h);
            ++me.callbackRequests;
            me.callbackPending = true;
        };

        stateExtension.mark_dirty = [](const clap_host* h)
        {
            auto& me = self(h);
            ++me.dirtyMarks;
            // mainThread was taken when the host was built, so marks from any other thread are
            // counted apart as well as in the total.
            if (std::this_thread::get_id() != me.mainThread)
                ++me.dirtyMarksOffMainThread;
        };

        // Rescan flags and clear calls are accepted and ignored; only rescans and flush requests
        // are counted.
        paramsExtension.rescan = [](const clap_host* h, std::uint32_t) { ++self(h).rescans; };
        paramsExtension.clear = [](const clap_host*, clap_id, std::uint32_t) {};
        paramsExtension.request_flush = [](const clap_host* h) { ++self(h).flushRequests; };

        guiExtension.resize_hints_changed = [](const clap_host*) {};
        // The size asked for is recorded whether or not the request is accepted; setting
        // acceptResize to false makes the host refuse.
        guiExtension.request_resize = [](const clap_host* h, std::uint32_t width, std::uint32_t height)
        {
            auto& me = self(h);
            ++me.resizeRequests;
            me.lastResizeRequest = { width, height };
            return me.acceptResize;
        };
        // This host never shows or hides the editor on request.
        guiExtension.request_show = [](const clap_host*) { return false; };
        guiExtension.request_hide = [](const clap_host*) { return false; };
        guiExtension.closed = [](const clap_host*, bool) {};

        // Ids run from 1 upward and are never reused for the host's life; the period is stored
        // under the id for the owner to drive. A null out-pointer is refused.
        timerExtension.register_timer = [](const clap_host* h, std::uint32_t period, clap_id* id)
        {
            if (id == nullptr)
                return false;

            auto& me = self(h);
            *id = me.nextTimerId++;
            me.timers[*id] = period;
            return true;
        };
        // True only if the id was registered and not yet removed.
        timerExtension.unregister_timer = [](const clap_host* h, clap_id id)
        { return self(h).timers.erase(id) == 1; };

        // emplace does not overwrite, so registering the same fd twice returns false and keeps the
        // first flags.
        descriptorExtension.register_fd = [](const clap_host* h, int fd, std::uint32_t flags)
        { return self(h).descriptors.emplace(fd, flags).second; };
        // Only an fd already registered can be changed; an unknown one returns false and is not
        // added.
        descriptorExtension.modify_fd = [](const clap_host* h, int fd, std::uint32_t flags)
        {
            auto& registered = self(h).descriptors;
            const auto found = registered.find(fd);

            if (found == registered.end())
                return false;

            found->second = flags;
            return true;
        };
        descriptorExtension.unregister_fd = [](const clap_host* h, int fd)
        { return self(h).descriptors.erase(fd) == 1; };
    }

    // Copies are deleted because host_data and every callback lookup point at this object.
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    const clap_host* get() const { return &host; }

    // What a host's main loop does after request_callback: on_main_thread, once for any number
    // of requests since the last turn, unless the host never answers. Called on the main thread.
    void runRequestedCallback(const clap_plugin* plugin)
    {
        // exchange clears the flag before the call, so three requests since the last turn give one
        // on_main_thread, and a request made inside on_main_thread waits for the next turn; when
        // the host does not answer, the pending request is still dropped.
        if (callbackPending.exchange(false) && options.answersCallbackRequests)
            plugin->on_main_thread(plugin);
    }

    Options options;
    // Initialised during construction, so the constructing thread is the main thread.
    const std::thread::id mainThread = std::this_thread::get_id();

    std::atomic<int> flushRequests { 0 };
    std::atomic<int> processRequests { 0 };
    std::atomic<int> callbackRequests { 0 };
    std::atomic<int> restartRequests { 0 };
    std::atomic<int> dirtyMarks { 0 };
    std::atomic<int> dirtyMarksOffMainThread { 0 };
    // Plain ints and containers, not atomic, unlike the counters above.
    int rescans = 0;
    int resizeRequests = 0;
    std::pair<std::uint32_t, std::uint32_t> lastResizeRequest {};
    bool acceptResize = true;
    std::vector<std::string> extensionsAskedFor;

    // Timer id to period, and fd to flags, as registered; the owner of the host serves them.
    std::map<clap_id, std::uint32_t> timers;
    std::map<int, std::uint32_t> descriptors;

private:
    static TestHost& self(const clap_host* h) { return *static_cast<TestHost*>(h->host_data); }

    clap_host host {};
    clap_host_params paramsExtension {};
    clap_host_gui guiExtension {};
    clap_host_timer_support timerExtension {};
    clap_host_posix_fd_support descriptorExtension {};
    clap_host_state stateExtension {};
    clap_id nextTimerId = 1;
    std::atomic<bool> callbackPending { false };
};

//==============================================================================
// One block of stereo (or mono) audio with its process record.
class AudioBlock
{
public:
    // One input and one output port, each with `channels` zero-filled vectors of framesToUse
    // floats.
    AudioBlock(std::uint32_t channels, std::uint32_t framesToUse)
        : frames(framesToUse), input(channels, std::vector<float>(framesToUse)),
          output(channels, std::vector<float>(framesToUse))
    {
        // The pointers are taken after input and output are sized; resizing either vector later
        // would leave data32 pointing at freed memory, and a copied AudioBlock would point at the
        // original's buffers.
        for (std::uint32_t c = 0; c < channels; ++c)
        {
            inputPointers.push_back(input[c].data());
            outputPointers.push_back(output[c].data());
        }

        inputBuffer.data32 = inputPointers.data();
        inputBuffer.channel_count = channels;
        outputBuffer.data32 = outputPointers.data();
        outputBuffer.channel_count = channels;

        record.frames_count = frames;
        record.audio_inputs = &inputBuffer;
        record.audio_inputs_count = 1;
        record.audio_outputs = &outputBuffer;
        record.audio_outputs_count = 1;
    }

    // Only the event list pointers change per call; in and out must outlive the process call that
    // uses the record.
    clap_process& with(const InputEvents& in, const OutputEvents& out)
    {
        record.in_events = in.get();
        record.out_events = out.get();
        return record;
    }

    std::uint32_t frames;
    std::vector<std::vector<float>> input;
    std::vector<std::vector<float>> output;
    clap_process record {};

private:
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
    clap_audio_buffer inputBuffer {};
    clap_audio_buffer outputBuffer {};
};

//==============================================================================
// Embeds the plug-in's editor, already created for X11, into the host's X window and shows
// it, as a host does; false when either call fails.
inline bool embedAndShowEditor(const clap_plugin_gui& gui, const clap_plugin* plugin, unsigned long parentWindow)
{
    // The window starts zeroed and names X11; && skips show when set_parent fails.
    clap_window window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = parentWindow;
    return gui.set_parent(plugin, &window) && gui.show(plugin);
}

//==============================================================================
// The CLAP ids the shipped parameters must keep for ever, in host order.
struct ExpectedClapParameter
{
    const char* id;
    clap_id clapId;
};

// Each shipped parameter name with the fixed CLAP id it must keep; the order here is the host
// order.
inline constexpr ExpectedClapParameter expectedClapParameters[] = {
    { "mode", 0xec6ee012u },     { "input", 0xf9d86f7bu },        { "drive", 0x1faee677u },
    { "character", 0x8b3aa710u }, { "tone", 0x5c714e81u },        { "ceiling", 0xb9e59880u },
    { "mix", 0xd78f5b61u },      { "output", 0x79a94f04u },       { "autoGain", 0x5ad93269u },
    { "bypass", 0x5dcb1cadu },   { "oversampling", 0xf26f1cd6u }, { "bias", 0xba467ec4u },
    { "dynamics", 0xbc037de7u }, { "lowGuard", 0x532aa63au },
};

// A linear search by name; an unknown name gives CLAP_INVALID_ID, which matches no entry in this
// table.
inline clap_id clapIdOf(const char* parameterId)
{
    for (const auto& p : expectedClapParameters)
        if (std::strcmp(p.id, parameterId) == 0)
            return p.clapId;

    return CLAP_INVALID_ID;
}
} // namespace ovk::test::clap
