// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/dsp/SaturationEngine.h"

#include "engine/dsp/ShapingPrimitives.h"

#include <algorithm>
#include <cmath>

namespace ovk::dsp
{
namespace
{
float lowGuardFrequency(int choice) noexcept
{
    switch (choice)
    {
        case 1: return 40.0f;
        case 2: return 60.0f;
        case 3: return 80.0f;
        case 4: return 120.0f;
        default: return 0.0f;
    }
}

// Far above any real signal (+360 dBFS), yet low enough that no filter, oversampler or gain
// after the DC blocker can overflow a float. An infinity becomes the bound.
constexpr float largestSample = 1.0e18f;

inline float limitSample(float x) noexcept
{
    return clampValue(x, -largestSample, largestSample);
}

// A NaN never raises a peak.
inline float largerPeak(float peak, float candidate) noexcept
{
    return candidate > peak ? candidate : peak;
}
} // namespace

ModeParameters makeModeParameters(const EngineSettings& settings, double sampleRate, int numChannels) noexcept
{
    ModeParameters p;
    p.drive = settings.drive;
    p.character = settings.character;
    p.tone = settings.tone;
    p.bias = settings.bias;
    p.dynamics = settings.dynamics;
    p.ceilingDb = settings.ceilingDb;
    p.mix = settings.mix;
    p.lowGuardHz = lowGuardFrequency(settings.lowGuard);
    p.sampleRate = sampleRate;
    p.numChannels = numChannels;
    return p;
}

int oversamplingFactorFor(int oversampling) noexcept
{
    if (oversampling == 1)
        return 2;
    if (oversampling == 2)
        return 4;
    return 1;
}

void SaturationEngine::prepare(double newSampleRate, int newMaxBlockSize, int newNumChannels)
{
    sampleRate = newSampleRate;
    numChannels = newNumChannels;
    maxBlockSize = newMaxBlockSize;

    const int channels = std::max(newNumChannels, 0);
    const int blockSize = std::max(newMaxBlockSize, 0);

    inputGain.reset(rampSteps(sampleRate, 0.02));
    inputGain.setCurrentAndTargetValue(1.0f);
    outputGain.reset(rampSteps(sampleRate, 0.02));
    outputGain.setCurrentAndTargetValue(1.0f);

    dcState.assign(static_cast<size_t>(channels), DcState {});

    mixer.prepare(sampleRate, newNumChannels, newMaxBlockSize);

    ceilingGain.reset(rampSteps(sampleRate, 0.01));
    ceilingGain.setCurrentAndTargetValue(std::pow(10.0f, -0.015f));

    autoGainStage.prepare(sampleRate);
    oversamplingSelector.prepare(sampleRate, blockSize, channels);

    const juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32>(blockSize),
                                        static_cast<juce::uint32>(channels) };
    steelClip.prepare(spec);
    orvaneLift.prepare(spec);
    clubHeat.prepare(spec);
    bassForge.prepare(spec);
    tapeAlloy.prepare(spec);

    reset();
}

void SaturationEngine::reset()
{
    inputGain.setCurrentAndTargetValue(inputGain.getTargetValue());
    outputGain.setCurrentAndTargetValue(outputGain.getTargetValue());
    std::fill(dcState.begin(), dcState.end(), DcState {});
    mixer.reset();
    ceilingGain.setCurrentAndTargetValue(ceilingGain.getTargetValue());
    autoGainStage.reset();
    meters.inputPeak.store(0.0f);
    meters.outputPeak.store(0.0f);
    oversamplingSelector.reset();
    orvaneLift.reset();
    clubHeat.reset();
    bassForge.reset();
    tapeAlloy.reset();
    paramsInitialised = false;
    currentMode = -1;
}

void SaturationEngine::process(juce::AudioBuffer<float>& buffer, const EngineSettings& settings) noexcept
{
    if (settings.bypass)
    {
        const float peak = measurePeak(buffer);
        meters.inputPeak.store(peak, std::memory_order_relaxed);
        meters.outputPeak.store(peak, std::memory_order_relaxed);
        return;
    }

    BlockPeaks peaks;
    const int numSamples = buffer.getNumSamples();

    if (maxBlockSize <= 0 || numSamples <= maxBlockSize)
    {
        processPiece(buffer, settings, peaks);
    }
    else
    {
        // The dry buffer and the oversamplers hold at most maxBlockSize samples, so a longer
        // block runs as consecutive blocks of that size with the same settings.
        float* const* channels = buffer.getArrayOfWritePointers();

        for (int start = 0; start < numSamples; start += maxBlockSize)
        {
            juce::AudioBuffer<float> piece(channels, buffer.getNumChannels(), start,
                                           std::min(maxBlockSize, numSamples - start));
            processPiece(piece, settings, peaks);
        }
    }

    meters.inputPeak.store(peaks.input, std::memory_order_relaxed);
    meters.outputPeak.store(peaks.output, std::memory_order_relaxed);
}

void SaturationEngine::processPiece(juce::AudioBuffer<float>& buffer,
                                    const EngineSettings& settings,
                                    BlockPeaks& peaks) noexcept
{
    setGainTarget(inputGain, dbToGain(settings.inputDb));
    setGainTarget(outputGain, dbToGain(settings.outputDb));
    setGainTarget(ceilingGain, dbToGain(settings.ceilingDb));

    if (settings.mode != currentMode)
    {
        resetModeState(settings.mode);
        currentMode = settings.mode;
        paramsInitialised = false;
    }

    const int factorIndex = OversamplingSelector::factorIndexForChoice(settings.oversampling);
    const int factor = oversamplingFactorFor(settings.oversampling);
    smoothModeParameters(makeModeParameters(settings, factor * sampleRate, numChannels));
    setModeParameters(settings.mode, smoothedParams);

    applySmoothedGain(inputGain, buffer);
    blockDcAndNonFinite(buffer);

    float inputPeak = 0.0f;
    float inputRms = 0.0f;
    if (settings.autoGain)
        measureLevels(buffer, inputPeak, inputRms);
    else
        inputPeak = measurePeak(buffer);

    mixer.pushDry(buffer);

    const int mode = settings.mode;
    oversamplingSelector.process(buffer, factorIndex, [this, mode](juce::AudioBuffer<float>& block) {
        processWithMode(mode, block);
    });

    // The RMS levels only steer the auto gain; without it they are not needed.
    const float wetRms = settings.autoGain ? measureRms(buffer) : 0.0f;

    mixer.mixWet(buffer, settings.mix);

    if (settings.autoGain)
    {
        autoGainStage.updateTarget(inputRms, wetRms);
        autoGainStage.apply(buffer);
    }
    else
    {
        autoGainStage.reset();
    }

    applySmoothedGain(outputGain, buffer);
    const float outputPeak = measurePeak(buffer);
    applyCeiling(buffer);

    peaks.input = largerPeak(peaks.input, inputPeak);
    peaks.output = largerPeak(peaks.output, outputPeak);
}

void SaturationEngine::smoothModeParameters(const ModeParameters& targets) noexcept
{
    if (! paramsInitialised)
    {
        smoothedParams = targets;
        paramsInitialised = true;
        return;
    }

    // 30 ms counted in whole maximum blocks at the host rate, whatever this block's length
    // and the oversampling factor.
    const double blocks = static_cast<double>(std::max(maxBlockSize, 1)) / (std::max(sampleRate, 1.0) * 0.03);
    const auto a = static_cast<float>(std::clamp(1.0 - std::exp(-blocks), 0.0, 1.0));

    smoothedParams.drive = smoothTowards(smoothedParams.drive, targets.drive, a);
    smoothedParams.character = smoothTowards(smoothedParams.character, targets.character, a);
    smoothedParams.tone = smoothTowards(smoothedParams.tone, targets.tone, a);
    smoothedParams.bias = smoothTowards(smoothedParams.bias, targets.bias, a);
    smoothedParams.dynamics = smoothTowards(smoothedParams.dynamics, targets.dynamics, a);
    smoothedParams.ceilingDb = smoothTowards(smoothedParams.ceilingDb, targets.ceilingDb, a);
    smoothedParams.mix = smoothTowards(smoothedParams.mix, targets.mix, a);
    smoothedParams.lowGuardHz = targets.lowGuardHz;
    smoothedParams.sampleRate = targets.sampleRate;
    smoothedParams.numChannels = targets.numChannels;
}

void SaturationEngine::blockDcAndNonFinite(juce::AudioBuffer<float>& buffer) noexcept
{
    // A NaN or an infinity would stay in the DC blocker (and the oversamplers' filters) until
    // the next reset and spoil every later block, so such samples become 0 on the way in. Two
    // huge finite samples of opposite sign overflow the blocker's difference just the same, so
    // its output is held within a bound as well.
    const int numSamples = buffer.getNumSamples();
    const int filtered = std::min(static_cast<int>(dcState.size()), buffer.getNumChannels());
    const float k = dcCoefficient;
    int c = 0;

    // Each channel's filter is one long chain of dependent steps; two channels at a time
    // keep two chains in flight.
    for (; c + 1 < filtered; c += 2)
    {
        float* left = buffer.getWritePointer(c);
        float* right = buffer.getWritePointer(c + 1);
        auto& leftState = dcState[static_cast<size_t>(c)];
        auto& rightState = dcState[static_cast<size_t>(c + 1)];
        float leftInput = leftState.previousInput, leftOutput = leftState.previousOutput;
        float rightInput = rightState.previousInput, rightOutput = rightState.previousOutput;

        for (int i = 0; i < numSamples; ++i)
        {
            const float x0 = finiteOrZero(left[i]);
            const float x1 = finiteOrZero(right[i]);
            leftOutput = limitSample(leftOutput * k + (x0 - leftInput));
            rightOutput = limitSample(rightOutput * k + (x1 - rightInput));
            leftInput = x0;
            rightInput = x1;
            left[i] = leftOutput;
            right[i] = rightOutput;
        }

        leftState = { leftInput, leftOutput };
        rightState = { rightInput, rightOutput };
    }

    for (; c < filtered; ++c)
    {
        float* samples = buffer.getWritePointer(c);
        auto& state = dcState[static_cast<size_t>(c)];
        float previousInput = state.previousInput;
        float previousOutput = state.previousOutput;

        for (int i = 0; i < numSamples; ++i)
        {
            const float x = finiteOrZero(samples[i]);
            previousOutput = limitSample(previousOutput * k + (x - previousInput));
            previousInput = x;
            samples[i] = previousOutput;
        }

        state = { previousInput, previousOutput };
    }

    // Channels without a filter pass unfiltered, but still only finite and within the bound.
    for (; c < buffer.getNumChannels(); ++c)
    {
        float* samples = buffer.getWritePointer(c);
        for (int i = 0; i < numSamples; ++i)
            samples[i] = limitSample(finiteOrZero(samples[i]));
    }
}

void SaturationEngine::applyCeiling(juce::AudioBuffer<float>& buffer) noexcept
{
    // One ramp value per sample index for all channels, like every other gain, so that a
    // moving ceiling treats left and right alike. Whatever reaches the ceiling non-finite
    // leaves as 0, never as a full-scale sample.
    const int numSamples = buffer.getNumSamples();
    const int channelCount = buffer.getNumChannels();
    float* const* channels = buffer.getArrayOfWritePointers();
    int i = 0;

    for (; i < numSamples && ceilingGain.isSmoothing(); ++i)
    {
        const float limit = ceilingGain.getNextValue();
        for (int c = 0; c < channelCount; ++c)
            channels[c][i] = clampValue(finiteOrZero(channels[c][i]), -limit, limit);
    }

    const float limit = ceilingGain.getTargetValue();
    for (int c = 0; c < channelCount; ++c)
    {
        float* samples = channels[c];
        for (int k = i; k < numSamples; ++k)
            samples[k] = clampValue(finiteOrZero(samples[k]), -limit, limit);
    }
}

SaturationMode& SaturationEngine::modeForIndex(int index) noexcept
{
    switch (index)
    {
        case 1: return orvaneLift;
        case 2: return clubHeat;
        case 3: return bassForge;
        case 4: return tapeAlloy;
        default: return steelClip;
    }
}

const SaturationMode& SaturationEngine::getMode(int index) const noexcept
{
    return const_cast<SaturationEngine*>(this)->modeForIndex(index);
}

void SaturationEngine::resetModeState(int index)
{
    // Steel Clip keeps no state, so it, and every index that falls back to it, has nothing to clear.
    if (index >= 1 && index <= 4)
        modeForIndex(index).reset();
}

void SaturationEngine::setModeParameters(int index, const ModeParameters& params)
{
    modeForIndex(index).setParameters(params);
}

void SaturationEngine::processWithMode(int index, juce::AudioBuffer<float>& buffer)
{
    // Each case names the concrete mode, so its per-sample call is direct rather than
    // virtual; the samples are the ones process would give.
    switch (index)
    {
        case 1: processBlockWith(orvaneLift, buffer); break;
        case 2: processBlockWith(clubHeat, buffer); break;
        case 3: processBlockWith(bassForge, buffer); break;
        case 4: processBlockWith(tapeAlloy, buffer); break;
        default: processBlockWith(steelClip, buffer); break;
    }
}
} // namespace ovk::dsp
