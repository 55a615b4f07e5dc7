// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/dsp/OversamplingSelector.h"

namespace ovk::dsp
{
// Each stage doubles the rate, so numStages 1 gives 2x and 2 gives 4x. Every stage uses the same
// filter: 0.12 normalised transition width and -90 dB stopband, for both up- and down-sampling.
std::unique_ptr<juce::dsp::Oversampling<float>> createOversampler(int numChannels, int numStages, int maxBlockSize)
{
    // The framework's oversampler cannot run without a stage.
    if (numChannels <= 0 || maxBlockSize <= 0 || numStages <= 0)
        return {};

    using Oversampling = juce::dsp::Oversampling<float>;
    auto oversampler = std::make_unique<Oversampling>(static_cast<size_t>(numChannels));
    // Starts from an empty stage list so that the loop below alone sets the factor.
    oversampler->clearOversamplingStages();

    for (int stage = 0; stage < numStages; ++stage)
        oversampler->addOversamplingStage(Oversampling::filterHalfBandPolyphaseIIR, 0.12f, -90.0f, 0.12f, -90.0f);

    // Sizes the internal buffers for pieces of up to maxBlockSize samples, which is the most that
    // process hands it.
    oversampler->initProcessing(static_cast<size_t>(maxBlockSize));
    oversampler->reset();
    return oversampler;
}

void OversamplingSelector::prepare(double newSampleRate, int newMaxBlockSize, int newNumChannels)
{
    // Negative sizes become 0. With 0 of either, createOversampler returns null, getActive then
    // yields nullptr, and process runs at the host rate.
    const auto blockSize = std::max(newMaxBlockSize, 0);
    const auto channels = std::max(newNumChannels, 0);

    // Hosts prepare again with the same settings whenever playback restarts; the oversamplers
    // built for them are only cleared then, which leaves them as new ones would start.
    if (newSampleRate != sampleRate || blockSize != maxBlockSize || channels != numChannels)
    {
        sampleRate = newSampleRate;
        maxBlockSize = blockSize;
        numChannels = channels;
        // One slot per prepared channel, filled by process each piece, so process itself never
        // allocates.
        channelPointers.assign(static_cast<size_t>(numChannels), nullptr);
        oversampler2x = createOversampler(numChannels, 1, maxBlockSize);
        oversampler4x = createOversampler(numChannels, 2, maxBlockSize);
    }

    // Runs on both paths, so a repeated prepare with unchanged settings still clears the filter
    // memory.
    reset();
}

void OversamplingSelector::reset() noexcept
{
    if (oversampler2x != nullptr)
        oversampler2x->reset();
    if (oversampler4x != nullptr)
        oversampler4x->reset();
}

void OversamplingSelector::setFactorIndex(int index) noexcept
{
    // An unchanged index, passed every block by process, returns here and keeps the filter state
    // running.
    if (index == factorIndex)
        return;

    factorIndex = index;
    reset();
}

juce::dsp::Oversampling<float>* OversamplingSelector::getActive() const noexcept
{
    if (factorIndex == 1)
        return oversampler2x.get();
    if (factorIndex == 2)
        return oversampler4x.get();
    return nullptr;
}

int OversamplingSelector::factorIndexForChoice(int choice) noexcept
{
    // 1 and 2 pass through. Every other value, for example 3 or -1, becomes 0, which getActive
    // maps to no oversampler.
    return choice == 1 || choice == 2 ? choice : 0;
}
} // namespace ovk::dsp
