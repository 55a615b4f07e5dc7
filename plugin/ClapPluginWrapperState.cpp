// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/ClapPluginWrapper.h"

// The state extension: the processor's state block through the host's streams, and the
// host's state extension, told when the user changes the state.

namespace ovk::clap
{
namespace
{
// A host may hand us any stream; a state of ours is a few kilobytes.
constexpr std::size_t maxStateBytes = 64u * 1024u * 1024u;
} // namespace

//==============================================================================
// The state extension's C entry points.
struct ClapStateCallbacks
{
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
};

const clap_plugin_state ClapPluginWrapper::stateExtension {
    ClapStateCallbacks::stateSave,
    ClapStateCallbacks::stateLoad,
};

//==============================================================================
bool ClapPluginWrapper::saveState(const clap_ostream& stream)
{
    if (stream.write == nullptr)
        return false;

    juce::MemoryBlock block;

    {
        // Copying the state writes pending values into the parameter state's undo history,
        // which the editor uses on JUCE's message thread: under the lock, as in loadState().
        const juce::MessageManagerLock lock;
        processor->getStateInformation(block);
    }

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

    if (block.getSize() == 0 || restoreState == nullptr)
        return false;

    // The host's main thread takes JUCE's message lock, as the gui calls do: while the
    // adapter's own thread runs JUCE's loop (a host without a run loop), the editor's gestures
    // and the parameter state's timer run there, and would otherwise overlap the restore.
    const juce::MessageManagerLock lock;

    // The host asked for the load and reads the values back itself: nothing is sent to it. A
    // rescan or value events from inside its own load would read as changes made after it
    // (Qtractor marks a session it has just opened as modified).
    stateLoadThread.store(std::this_thread::get_id());
    const auto restored = restoreState(*processor, block.getData(), static_cast<int>(block.getSize()));
    stateLoadThread.store({});

    // Bytes that are not our state leave everything as it was, and the host is told.
    return restored;
}

//==============================================================================
// The user's changes arrive on JUCE's message thread, which is the host's main thread only
// while the host drives the loop; mark_dirty may be called on the main thread alone. So a
// change is only noted here, and the host is asked for its main thread once until it is told:
// a preset's or an undo step's values are one burst and mark the state dirty once. Whichever
// comes first tells it: on_main_thread, or the next tick of a host that drives the loop, as
// some hosts (Qtractor 0.9.31) never answer request_callback.
void ClapPluginWrapper::noteStateChangedByUser() noexcept
{
    if (hostState != nullptr && ! stateChangePending.exchange(true))
        host.request_callback(&host);
}

void ClapPluginWrapper::tellHostOfStateChange()
{
    if (hostState != nullptr && stateChangePending.exchange(false))
        hostState->mark_dirty(&host);
}
} // namespace ovk::clap
