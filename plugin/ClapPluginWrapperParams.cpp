// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/ClapPluginWrapper.h"

#include "engine/TypedValue.h"
#include "plugin/ClapText.h"

#include <algorithm>
#include <cmath>

// The params extension: the processor's parameters as CLAP parameters, the host's value
// events into the processor and the editor's changes out to the host.

namespace ovk::clap
{
//==============================================================================
// The params extension's C entry points.
struct ClapParamsCallbacks
{
    // The count is the size of the parameters vector, whose positions are the indices that
    // getParameterInfo takes.
    static std::uint32_t paramsCount(const clap_plugin* p)
    {
        auto* self = ClapPluginWrapper::fromClapPlugin(p);
        return self != nullptr ? self->getParameterCount() : 0;
    }

    static bool paramsGetInfo(const clap_plugin* p, std::uint32_t index, clap_param_info* info)
    {
        auto* self = ClapPluginWrapper::fromClapPlugin(p);
        // A null info pointer is rejected here, so getParameterInfo can write through a reference.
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
        // The buffer pointer and capacity are checked inside parameterValueToText.
        return self != nullptr && self->parameterValueToText(id, value, buffer, capacity);
    }

    static bool paramsTextToValue(const clap_plugin* p, clap_id id, const char* text, double* value)
    {
        auto* self = ClapPluginWrapper::fromClapPlugin(p);
        return self != nullptr && value != nullptr && self->parameterTextToValue(id, text, *value);
    }

    static void paramsFlush(const clap_plugin* p, const clap_input_events* in, const clap_output_events* out)
    {
        // Host events are applied before queued editor changes are sent out.
        if (auto* self = ClapPluginWrapper::fromClapPlugin(p))
            self->flushParameters(in, out);
    }
};

// The entries follow the order of the C struct's members, so they must stay in this order.
const clap_plugin_params ClapPluginWrapper::paramsExtension {
    ClapParamsCallbacks::paramsCount,       ClapParamsCallbacks::paramsGetInfo,
    ClapParamsCallbacks::paramsGetValue,    ClapParamsCallbacks::paramsValueToText,
    ClapParamsCallbacks::paramsTextToValue, ClapParamsCallbacks::paramsFlush,
};

//==============================================================================
void ClapPluginWrapper::applyHostEvents(const clap_input_events* in) noexcept
{
    // A list without size or get callbacks is treated as empty.
    if (in == nullptr || in->size == nullptr || in->get == nullptr)
        return;

    const auto count = in->size(in);

    if (count == 0)
        return;

    // Marking this thread makes the parameterValueChanged callbacks that setValueNotifyingHost
    // triggers count as host-originated, so they are not echoed back. The mark is cleared after
    // the loop.
    hostEventThread.store(std::this_thread::get_id());

    for (std::uint32_t i = 0; i < count; ++i)
    {
        const auto* header = in->get(in, i);

        // Events from other spaces or of other types are skipped. The size check keeps the cast
        // below from reading past a shorter event.
        if (header == nullptr || header->space_id != CLAP_CORE_EVENT_SPACE_ID)
            continue;

        if (header->type == CLAP_EVENT_PARAM_VALUE && header->size >= sizeof(clap_event_param_value))
            applyParameterValue(*reinterpret_cast<const clap_event_param_value*>(header));
    }

    hostEventThread.store({});
}

void ClapPluginWrapper::applyParameterValue(const clap_event_param_value& event) noexcept
{
    // Unknown ids and non-finite values are dropped.
    const auto* entry = findParameter(event.param_id);

    if (entry == nullptr || ! std::isfinite(event.value))
        return;

    const auto normalised = toNormalised(*entry, event.value);

    // An exact match skips the set, so a host repeating the current value fires no notification.
    if (entry->parameter->getValue() == normalised)
        return;

    // The framework's notification is what updates the parameter state's raw values that
    // the processor reads; the change is not sent back to the host (isHostOriginatedChange).
    entry->parameter->setValueNotifyingHost(normalised);
}

const ClapPluginWrapper::ParameterEntry* ClapPluginWrapper::findParameter(clap_id id) const noexcept
{
    // parametersById holds indices into parameters sorted by parameter id, so a binary search
    // applies. For example, with ids 3, 7 and 9, looking up 8 lands on 9 and fails the equality
    // test below.
    const auto found = std::lower_bound(parametersById.begin(), parametersById.end(), id,
                                        [this](std::uint32_t index, clap_id wanted)
                                        { return parameters[index].id < wanted; });

    if (found == parametersById.end() || parameters[*found].id != id)
        return nullptr;

    return &parameters[*found];
}

double ClapPluginWrapper::toPlain(const ParameterEntry& entry, float normalised) noexcept
{
    // A ranged parameter maps through its own range. Any other parameter is already 0 to 1, so its
    // value is only clamped.
    if (entry.ranged != nullptr)
        return entry.ranged->convertFrom0to1(normalised);

    return juce::jlimit(0.0f, 1.0f, normalised);
}

float ClapPluginWrapper::toNormalised(const ParameterEntry& entry, double plain) noexcept
{
    if (entry.ranged != nullptr)
    {
        const auto& range = entry.ranged->getNormalisableRange();
        // Out-of-range host values are clamped first: in a 20 to 20000 range, 30000 becomes 20000
        // and maps to 1.
        const auto clamped = juce::jlimit(static_cast<double>(range.start), static_cast<double>(range.end), plain);
        return entry.ranged->convertTo0to1(static_cast<float>(clamped));
    }

    return static_cast<float>(juce::jlimit(0.0, 1.0, plain));
}

//==============================================================================
bool ClapPluginWrapper::isHostOriginatedChange() const noexcept
{
    const auto self = std::this_thread::get_id();
    // Both thread ids hold a default id while idle, which never equals a running thread, so a
    // change counts as host-originated only during applyHostEvents or a state load.
    return self == hostEventThread.load() || self == stateLoadThread.load();
}

void ClapPluginWrapper::parameterValueChanged(int parameterIndex, float newValue)
{
    // Bad indices and changes caused by the host's own events or a state load are not reported
    // back to the host.
    if (! juce::isPositiveAndBelow(parameterIndex, static_cast<int>(parameters.size())) || isHostOriginatedChange())
        return;

    const auto index = static_cast<std::uint32_t>(parameterIndex);
    // The host gets the value in plain units, the same units getParameterValue reports.
    enqueueForHost({ OutgoingEvent::Kind::value, index, toPlain(parameters[index], newValue) });

    // The state is the parameters' values: a gesture that changed none changed nothing.
    noteStateChangedByUser();
}

void ClapPluginWrapper::parameterGestureChanged(int parameterIndex, bool gestureIsStarting)
{
    if (! juce::isPositiveAndBelow(parameterIndex, static_cast<int>(parameters.size())) || isHostOriginatedChange())
        return;

    const auto kind = gestureIsStarting ? OutgoingEvent::Kind::gestureBegin : OutgoingEvent::Kind::gestureEnd;
    // Gestures carry no value, so 0.0 fills the slot.
    enqueueForHost({ kind, static_cast<std::uint32_t>(parameterIndex), 0.0 });
}

void ClapPluginWrapper::enqueueForHost(const OutgoingEvent& event) noexcept
{
    // A full queue loses this event, so the flag makes the next sendEventsToHost resend every
    // value afterwards.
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

    // An event the host refused last time goes first to keep the order. If it is refused again,
    // nothing newer is sent.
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
            // A popped event cannot go back into the queue, so it is kept for the next call.
            heldBack = event;
            return;
        }
    }

    // exchange clears the flag, so one overflow causes one resend, and only after the queue has
    // drained.
    if (outgoingOverflowed.exchange(false))
        resendAfterOverflow(*out);
}

bool ClapPluginWrapper::pushToHost(const clap_output_events& out, const OutgoingEvent& event) noexcept
{
    const auto index = event.parameterIndex;

    // The -1 fields mark the value as not tied to a note, port, channel or key.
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

    // hostGestureOpen changes only once the host has accepted the event, so it mirrors what the
    // host has actually seen.
    if (! out.try_push(&out, &gesture.header))
        return false;

    hostGestureOpen[index] = begin;
    return true;
}

// After events were lost the host is brought back in step: every parameter's current value,
// then an end for every gesture it still believes open.
void ClapPluginWrapper::resendAfterOverflow(const clap_output_events& out) noexcept
{
    // The pushes' results are ignored here, so a value the host refuses during the resend is not
    // retried.
    for (std::uint32_t i = 0; i < parameters.size(); ++i)
        pushToHost(out, { OutgoingEvent::Kind::value, i, toPlain(parameters[i], parameters[i].parameter->getValue()) });

    // Each accepted end clears its hostGestureOpen entry in pushToHost.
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

    // Zeroing clears the flags, so the flags below are only ever added with OR.
    info = {};
    info.id = entry.id;
    info.cookie = nullptr;

    if (parameter.isAutomatable())
        info.flags |= CLAP_PARAM_IS_AUTOMATABLE;

    // Choices and switches take whole values only.
    if (parameter.isDiscrete() || parameter.isBoolean())
        info.flags |= CLAP_PARAM_IS_STEPPED;

    // The requested name length leaves room for the terminator, and copyText also cuts at a UTF-8
    // character boundary.
    copyText(info.name, sizeof(info.name), parameter.getName(static_cast<int>(sizeof(info.name)) - 1));
    copyText(info.module, sizeof(info.module), {});

    if (entry.ranged != nullptr)
    {
        const auto& range = entry.ranged->getNormalisableRange();
        // Ranged parameters report their range in plain units; the others report 0 to 1.
        info.min_value = range.start;
        info.max_value = range.end;
    }
    else
    {
        info.min_value = 0.0;
        info.max_value = 1.0;
    }

    // The default is stored normalised and reported in plain units, matching min and max.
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

    // The value is clamped into range by toNormalised before the text is formatted, so
    // out-of-range input shows as a range end.
    copyText(buffer, capacity, entry->parameter->getText(toNormalised(*entry, value), 0));
    return true;
}

bool ClapPluginWrapper::parameterTextToValue(clap_id id, const char* text, double& value) const
{
    const auto* entry = findParameter(id);

    if (entry == nullptr || text == nullptr)
        return false;

    // The text is parsed into a normalised value, and a missing result means it did not parse.
    const auto normalised = readTypedValue(*entry->parameter, juce::String::fromUTF8(text));

    if (! normalised.has_value())
        return false;

    value = toPlain(*entry, *normalised);
    return true;
}

void ClapPluginWrapper::flushParameters(const clap_input_events* in, const clap_output_events* out)
{
    // Incoming values are applied first, so a host change and the sending of queued editor events
    // happen in one call.
    applyHostEvents(in);
    sendEventsToHost(out);
}
} // namespace ovk::clap
