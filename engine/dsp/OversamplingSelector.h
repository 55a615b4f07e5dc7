// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace ovk::dsp
{
// A framework oversampler of numStages half-band polyphase IIR stages (2^numStages times),
// ready for blocks of up to maxBlockSize samples; none for 0 channels or samples.
std::unique_ptr<juce::dsp::Oversampling<float>> createOversampler(int numChannels, int numStages, int maxBlockSize);

// Runs a callable at the host rate, twice or four times the host rate. Both oversamplers
// exist from prepare on, so switching the factor never allocates; a switch clears both, so
// the one chosen starts from silent filters. Their delay is neither compensated nor reported.
class OversamplingSelector
{
public:
    // Builds new oversamplers for the rate, block size and channel count, or clears the ones
    // it has when all three are unchanged; keeps the factor.
    void prepare(double sampleRate, int maxBlockSize, int numChannels);

    // Clears both oversamplers' filter memories.
    void reset() noexcept;

    void setFactorIndex(int index) noexcept;

    // 1 gives the 2x oversampler, 2 the 4x one, anything else none.
    juce::dsp::Oversampling<float>* getActive() const noexcept;

    int getFactorIndex() const noexcept { return factorIndex; }

    static int factorIndexForChoice(int choice) noexcept;

    // Runs processAtRate (a callable taking a juce::AudioBuffer<float>&) on the block itself,
    // or on its oversampled form between up- and down-sampling. Only the prepared channels are
    // oversampled, in pieces of at most the prepared block size, so the oversamplers never see
    // more than they were built for; further channels of an oversampled block pass untouched.
    template <typename Callable>
    void process(juce::AudioBuffer<float>& buffer, int index, Callable&& processAtRate)
    {
        setFactorIndex(index);
        auto* oversampler = getActive();

        if (oversampler == nullptr)
        {
            processAtRate(buffer);
            return;
        }

        const int numSamples = buffer.getNumSamples();
        const auto channels = static_cast<size_t>(std::min(buffer.getNumChannels(), numChannels));
        const auto block = juce::dsp::AudioBlock<float>(buffer).getSubsetChannelBlock(0, channels);

        for (int start = 0; start < numSamples; start += maxBlockSize)
        {
            auto piece = block.getSubBlock(static_cast<size_t>(start),
                                           static_cast<size_t>(std::min(maxBlockSize, numSamples - start)));
            const auto upsampled = oversampler->processSamplesUp(piece);
            const auto upsampledChannels = std::min(upsampled.getNumChannels(), channelPointers.size());

            for (size_t c = 0; c < upsampledChannels; ++c)
                channelPointers[c] = upsampled.getChannelPointer(c);

            // Refers to the oversampler's memory; fewer than 32 channels live inside the buffer.
            juce::AudioBuffer<float> view(channelPointers.data(),
                                          static_cast<int>(upsampledChannels),
                                          static_cast<int>(upsampled.getNumSamples()));
            processAtRate(view);
            oversampler->processSamplesDown(piece);
        }
    }

private:
    double sampleRate = 44100.0;
    int maxBlockSize = 0;
    int numChannels = 0;
    int factorIndex = 0;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler2x;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler4x;
    std::vector<float*> channelPointers;
};
} // namespace ovk::dsp
