// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <ostream>
#include <vector>

namespace ovk::test
{
// Records, in order, the gestures and value changes that a processor's parameters report
// to the host while it lives.
class ParameterEvents final : private juce::AudioProcessorListener
{
public:
    // Each kind matches one of the listener callbacks below.
    enum class Kind
    {
        begin,
        set,
        end
    };

    struct Event
    {
        Kind kind;
        int parameterIndex;

        // Only the kind and the index are compared, because the recorded events keep no value; a
        // test compares whole sequences with this.
        bool operator==(const Event& other) const
        {
            return kind == other.kind && parameterIndex == other.parameterIndex;
        }

        friend std::ostream& operator<<(std::ostream& stream, const Event& event)
        {
            // The array is indexed by the enumerator's value, so its order must follow Kind's.
            static const char* const names[] = { "begin", "set", "end" };
            return stream << names[static_cast<int>(event.kind)] << ' ' << event.parameterIndex;
        }
    };

    // The listener is added here and removed in the destructor, so the watched processor must
    // outlive this recorder.
    explicit ParameterEvents(juce::AudioProcessor& processorToWatch)
        : processor(processorToWatch)
    {
        processor.addListener(this);
    }

    ~ParameterEvents() override { processor.removeListener(this); }

    // The vector is public so that a test can read it and clear it between steps.
    std::vector<Event> events;

private:
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override
    {
        events.push_back({ Kind::set, index });
    }

    // Changes other than those of a parameter, such as latency or program changes, are not
    // recorded.
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}

    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        events.push_back({ Kind::begin, index });
    }

    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        events.push_back({ Kind::end, index });
    }

    juce::AudioProcessor& processor;
};
} // namespace ovk::test
