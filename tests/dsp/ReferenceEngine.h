// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The engine's chain written the plain way: one sample at a time, every ramp drawn with
// getNextValue, every mode through its virtual process, every level measured in full. The
// engine's own loops are faster; tests compare the two sample for sample.

#include "engine/dsp/BassForgeMode.h"
#include "engine/dsp/ClubHeatMode.h"
#include "engine/dsp/EngineSettings.h"
#include "engine/dsp/GainStages.h"
#include "engine/dsp/OrvaneLiftMode.h"
#include "engine/dsp/OversamplingSelector.h"
#include "engine/dsp/ShapingPrimitives.h"
#include "engine/dsp/SteelClipMode.h"
#include "engine/dsp/TapeAlloyMode.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace ovk::test
{
class ReferenceEngine
{
public:
    // Fills the five mode slots in the order that EngineSettings::mode indexes them, 0 to 4, so
    // index 0 (Steel Clip) is also the one that out-of-range mode numbers fall back to in
    // processPiece.
    ReferenceEngine()
    {
        modes[0] = std::make_unique<dsp::SteelClipMode>();
        modes[1] = std::make_unique<dsp::OrvaneLiftMode>();
        modes[2] = std::make_unique<dsp::ClubHeatMode>();
        modes[3] = std::make_unique<dsp::BassForgeMode>();
        modes[4] = std::make_unique<dsp::TapeAlloyMode>();
    }

    // Both peaks are public and are overwritten by every process call: the largest absolute sample
    // over all pieces of that call, taken after the input gain and DC blocker (input) and after
    // the output gain but before the ceiling (output). Bypass sets both to the untouched block's
    // peak, and reset zeroes them.
    float inputPeak = 0.0f;
    float outputPeak = 0.0f;

    void prepare(double sr, int n, int ch)
    {
        sampleRate = sr;
        maxBlockSize = n;
        numChannels = ch;
        // Ramp lengths are whole samples: at 44100 Hz steps20 is floor(882.0) = 882 and steps10 is
        // 441. When the rate is not positive they are 0, so those ramps jump straight to their
        // targets.
        const int steps20 = sr > 0.0 ? static_cast<int>(std::floor(sr * 0.02)) : 0;
        const int steps10 = sr > 0.0 ? static_cast<int>(std::floor(sr * 0.01)) : 0;
        inputGain.reset(steps20);
        inputGain.setCurrentAndTargetValue(1.0f);
        outputGain.reset(steps20);
        outputGain.setCurrentAndTargetValue(1.0f);
        // One {previous input, previous output} pair per prepared channel for the DC blocker, and
        // one dry buffer per prepared channel sized to the maximum block. A negative count is
        // clamped to 0 so the vectors stay empty rather than huge.
        dc.assign(static_cast<size_t>(std::max(ch, 0)), { 0.0f, 0.0f });
        dry.assign(static_cast<size_t>(std::max(ch, 0)), std::vector<float>(static_cast<size_t>(std::max(n, 0)), 0.0f));
        // The mix and auto-gain ramps fall back to 44100 Hz when no usable rate is given, so they
        // still glide (882 and 33075 steps) while the gain ramps above would jump.
        const double rate = sr > 0.0 ? sr : 44100.0;
        mix.reset(static_cast<int>(std::floor(rate * 0.02)));
        mix.setCurrentAndTargetValue(1.0f);
        ceiling.reset(steps10);
        // 10^-0.015 is the gain of -0.3 dB (10^(-0.3/20)), about 0.966, so the ceiling starts at
        // -0.3 dB.
        ceiling.setCurrentAndTargetValue(std::pow(10.0f, -0.015f));
        correction.reset(static_cast<int>(std::floor(rate * 0.75)));
        correction.setCurrentAndTargetValue(0.0f);
        // Only slots 1 and 2 are filled; processPiece maps them to factors 2 and 4. Slot 0 stays
        // null, and a null oversampler makes processPiece run the mode directly at the host rate.
        oversamplers[1] = dsp::createOversampler(std::max(ch, 0), 1, std::max(n, 0));
        oversamplers[2] = dsp::createOversampler(std::max(ch, 0), 2, std::max(n, 0));
        for (auto& mode : modes)
            mode->prepare({ sr, static_cast<juce::uint32>(std::max(n, 0)), static_cast<juce::uint32>(std::max(ch, 0)) });
        // Finishes with reset so that a freshly prepared engine and a reset one start from the
        // same state: ramps settled, filters and meters zeroed, first block unsmoothed.
        reset();
    }

    void reset()
    {
        // Each ramp snaps to its target instead of going back to a default, so the gain, mix and
        // ceiling settings survive a reset. The auto-gain correction alone returns to 0 dB.
        inputGain.setCurrentAndTargetValue(inputGain.getTargetValue());
        outputGain.setCurrentAndTargetValue(outputGain.getTargetValue());
        for (auto& s : dc)
            s = { 0.0f, 0.0f };
        for (auto& channel : dry)
            std::fill(channel.begin(), channel.end(), 0.0f);
        mix.setCurrentAndTargetValue(mix.getTargetValue());
        ceiling.setCurrentAndTargetValue(ceiling.getTargetValue());
        correction.setCurrentAndTargetValue(0.0f);
        inputPeak = outputPeak = 0.0f;
        for (auto& o : oversamplers)
            if (o != nullptr)
                o->reset();
        for (auto& mode : modes)
            mode->reset();
        // Clearing paramsInitialised and setting currentMode to -1 makes the next processPiece
        // reset the selected mode and hand it the target parameters without smoothing. factorIndex
        // is left alone, so a reset alone does not reset the oversamplers a second time.
        paramsInitialised = false;
        currentMode = -1;
    }

    void process(juce::AudioBuffer<float>& buffer, const dsp::EngineSettings& s)
    {
        const int channels = buffer.getNumChannels();
        const int samples = buffer.getNumSamples();

        // Bypass only measures: it changes no ramp, filter, mode, smoothed parameter or
        // oversampler, so the next unbypassed block continues from exactly the state before the
        // bypass.
        if (s.bypass)
        {
            float peak = 0.0f;
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < samples; ++i)
                    peak = std::abs(buffer.getSample(c, i)) > peak ? std::abs(buffer.getSample(c, i)) : peak;
            inputPeak = outputPeak = peak;
            return;
        }

        float inPeak = 0.0f;
        float outPeak = 0.0f;
        // The block is split into pieces no longer than the prepared maximum so that the dry
        // buffers and oversamplers are never overrun. Before prepare, maxBlockSize is 0 and the
        // whole block is one piece. For example, 224 samples at a maximum of 64 become pieces of
        // 64, 64, 64 and 32.
        const int pieceLength = maxBlockSize > 0 ? maxBlockSize : std::max(samples, 1);
        for (int start = 0; start < samples; start += pieceLength)
        {
            juce::AudioBuffer<float> piece(buffer.getArrayOfWritePointers(), channels, start,
                                           std::min(pieceLength, samples - start));
            processPiece(piece, s, inPeak, outPeak);
        }
        // An empty block still goes through processPiece once so that its settings take effect.
        // Gain targets are set, a mode change resets the mode, and the parameters take one
        // smoothing step, although no samples move.
        if (samples == 0)
            processPiece(buffer, s, inPeak, outPeak);
        inputPeak = inPeak;
        outputPeak = outPeak;
    }

private:
    // RMS pools every channel and sample into one double sum, so stereo yields a single level. An
    // empty buffer gives 0 for both peak and RMS.
    static void levels(const juce::AudioBuffer<float>& b, float& peak, float& rms)
    {
        peak = 0.0f;
        double sum = 0.0;
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
            {
                const float x = b.getSample(c, i);
                peak = std::abs(x) > peak ? std::abs(x) : peak;
                sum += static_cast<double>(x) * static_cast<double>(x);
            }
        const int count = b.getNumChannels() * b.getNumSamples();
        rms = count > 0 ? static_cast<float>(std::sqrt(sum / count)) : 0.0f;
    }

    // Converts to dB with a floor of -100 dB, which also stands for zero or negative input.
    static float levelDb(float v) { return v > 0.0f ? std::max(20.0f * std::log10(v), -100.0f) : -100.0f; }

    // A level counts only if it is finite and above 1e-5, i.e. above -100 dB, so auto gain never
    // divides silence by silence.
    static bool measurable(float v) { return std::isfinite(v) && v > 0.00001f; }

    void processPiece(juce::AudioBuffer<float>& buffer, const dsp::EngineSettings& s, float& inPeak, float& outPeak)
    {
        const int channels = buffer.getNumChannels();
        const int samples = buffer.getNumSamples();

        dsp::setGainTarget(inputGain, dsp::dbToGain(s.inputDb));
        dsp::setGainTarget(outputGain, dsp::dbToGain(s.outputDb));
        dsp::setGainTarget(ceiling, dsp::dbToGain(s.ceilingDb));

        // currentMode stores the raw s.mode while modeIndex is clamped. An unknown number such as
        // 9 therefore differs from a previous 0, resets slot 0, and runs Steel Clip with fresh,
        // unsmoothed parameters.
        const int modeIndex = s.mode >= 0 && s.mode <= 4 ? s.mode : 0;
        if (s.mode != currentMode)
        {
            modes[static_cast<size_t>(modeIndex)]->reset();
            currentMode = s.mode;
            paramsInitialised = false;
        }

        // Any oversampling value other than 1 or 2, including 3 or -1, means the host rate. Index
        // 1 doubles the rate and index 2 quadruples it.
        const int index = s.oversampling == 1 || s.oversampling == 2 ? s.oversampling : 0;
        const int factor = index == 1 ? 2 : (index == 2 ? 4 : 1);
        dsp::ModeParameters target;
        target.drive = s.drive;
        target.character = s.character;
        target.tone = s.tone;
        target.bias = s.bias;
        target.dynamics = s.dynamics;
        target.ceilingDb = s.ceilingDb;
        target.mix = s.mix;
        // lowGuard 0 to 4 selects 0, 40, 60, 80 or 120 Hz, and anything else gives 0 Hz. The mode
        // is told the oversampled rate, for example 4 × 48000 = 192000 Hz.
        const float guards[] = { 0.0f, 40.0f, 60.0f, 80.0f, 120.0f };
        target.lowGuardHz = s.lowGuard >= 0 && s.lowGuard <= 4 ? guards[s.lowGuard] : 0.0f;
        target.sampleRate = factor * sampleRate;
        target.numChannels = numChannels;

        if (! paramsInitialised)
        {
            smoothed = target;
            paramsInitialised = true;
        }
        else
        {
            // One-pole smoothing with a 30 ms time constant counted in maximum blocks, not in this
            // piece's length. At 512 samples and 44100 Hz, a = 1 - exp(-512/1323) ≈ 0.321, whether
            // the piece is 512, 64 or 1 sample long. Before prepare, one sample per block is
            // assumed.
            const auto a = static_cast<float>(std::clamp(
                1.0 - std::exp(-std::max(maxBlockSize, 1) / (std::max(sampleRate, 1.0) * 0.03)), 0.0, 1.0));
            smoothed.drive = smoothed.drive + (target.drive - smoothed.drive) * a;
            smoothed.character = smoothed.character + (target.character - smoothed.character) * a;
            smoothed.tone = smoothed.tone + (target.tone - smoothed.tone) * a;
            smoothed.bias = smoothed.bias + (target.bias - smoothed.bias) * a;
            smoothed.dynamics = smoothed.dynamics + (target.dynamics - smoothed.dynamics) * a;
            smoothed.ceilingDb = smoothed.ceilingDb + (target.ceilingDb - smoothed.ceilingDb) * a;
            smoothed.mix = smoothed.mix + (target.mix - smoothed.mix) * a;
            // The low guard, rate and channel count are not smoothed; they jump to the new target
            // straight away.
            smoothed.lowGuardHz = target.lowGuardHz;
            smoothed.sampleRate = target.sampleRate;
            smoothed.numChannels = target.numChannels;
        }
        auto& mode = *modes[static_cast<size_t>(modeIndex)];
        mode.setParameters(smoothed);

        // One input-gain value per sample index is applied to every channel, so the ramp advances
        // once per sample frame.
        for (int i = 0; i < samples; ++i)
        {
            const float g = inputGain.getNextValue();
            for (int c = 0; c < channels; ++c)
                buffer.setSample(c, i, buffer.getSample(c, i) * g);
        }

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
            {
                // A non-finite input sample is passed through finiteOrZero before the DC blocker.
                // The blocker is y = 0.995·y_prev + x - x_prev, clamped to ±1e18, so two huge
                // opposite samples (3e38, -3e38) that overflow the difference to infinity leave
                // finite state behind.
                const float x = dsp::finiteOrZero(buffer.getSample(c, i));
                if (c < static_cast<int>(dc.size()))
                {
                    auto& d = dc[static_cast<size_t>(c)];
                    const float y = std::max(-1.0e18f, std::min(d[1] * 0.995f + (x - d[0]), 1.0e18f));
                    d[0] = x;
                    d[1] = y;
                    buffer.setSample(c, i, y);
                }
                else
                {
                    // Channels beyond those prepared skip the DC blocker and are only clamped.
                    buffer.setSample(c, i, std::max(-1.0e18f, std::min(x, 1.0e18f)));
                }
            }

        float peakIn = 0.0f;
        float rmsIn = 0.0f;
        levels(buffer, peakIn, rmsIn);

        const int dryChannels = std::min(static_cast<int>(dry.size()), channels);
        // dry is captured after the DC blocker and before oversampling, so the dry path carries no
        // oversampler delay. With no prepared channels (or before prepare) dryLength is 0: nothing
        // is saved, and the mix loop below neither blends nor advances its ramp.
        const int dryLength = dry.empty() ? 0 : std::min(static_cast<int>(dry[0].size()), samples);
        for (int c = 0; c < dryChannels; ++c)
            for (int i = 0; i < dryLength; ++i)
                dry[static_cast<size_t>(c)][static_cast<size_t>(i)] = buffer.getSample(c, i);

        // Switching factors resets every oversampler so that neither carries filter history from
        // an earlier stretch of audio at the other rate.
        if (index != factorIndex)
        {
            factorIndex = index;
            for (auto& o : oversamplers)
                if (o != nullptr)
                    o->reset();
        }
        auto* o = oversamplers[static_cast<size_t>(factorIndex)].get();
        // An empty block gives an oversampler nothing to do, and it must not be handed one.
        if (o != nullptr && samples > 0)
        {
            // Only the prepared channels go through the oversampler and the mode. Extra buffer
            // channels keep their DC-blocked input, which the mix stage and later gain stages then
            // handle.
            auto block = juce::dsp::AudioBlock<float>(buffer).getSubsetChannelBlock(
                0, static_cast<size_t>(std::min(channels, numChannels)));
            auto up = o->processSamplesUp(block);
            std::vector<float*> pointers;
            for (size_t c = 0; c < up.getNumChannels(); ++c)
                pointers.push_back(up.getChannelPointer(c));
            // The mode works in place on the oversampler's own upsampled channels through this
            // pointer view, and the downsampling step writes the result back into buffer.
            juce::AudioBuffer<float> view(pointers.data(), static_cast<int>(pointers.size()),
                                          static_cast<int>(up.getNumSamples()));
            mode.process(view);
            o->processSamplesDown(block);
        }
        else if (o == nullptr)
        {
            mode.process(buffer);
        }

        float peakWet = 0.0f;
        float rmsWet = 0.0f;
        levels(buffer, peakWet, rmsWet);

        // Mix is clamped to [0, 1] and ramped over 20 ms, one value per sample frame; each sample
        // becomes dry + (wet - dry) · m.
        mix.setTargetValue(std::max(0.0f, std::min(s.mix, 1.0f)));
        for (int i = 0; i < dryLength; ++i)
        {
            const float m = mix.getNextValue();
            for (int c = 0; c < dryChannels; ++c)
            {
                const float d = dry[static_cast<size_t>(c)][static_cast<size_t>(i)];
                buffer.setSample(c, i, (buffer.getSample(c, i) - d) * m + d);
            }
        }

        if (s.autoGain)
        {
            // The correction target is the dB gap between the pre-mode RMS and the wet RMS (taken
            // before the dry mix), limited to ±12 dB. If either level is unmeasurable the previous
            // target stays. The 0.75 s ramp value is turned into a linear gain of 10^(g/20).
            if (measurable(rmsIn) && measurable(rmsWet))
                correction.setTargetValue(std::max(-12.0f, std::min(levelDb(rmsIn) - levelDb(rmsWet), 12.0f)));
            for (int i = 0; i < samples; ++i)
            {
                const float g = correction.getNextValue();
                const float gain = g > -100.0f ? std::pow(10.0f, g * 0.05f) : 0.0f;
                for (int c = 0; c < channels; ++c)
                    buffer.setSample(c, i, buffer.getSample(c, i) * gain);
            }
        }
        else
        {
            // With auto gain off, the correction is snapped to 0 dB, so turning it back on starts
            // from unity rather than from an old correction.
            correction.setCurrentAndTargetValue(0.0f);
        }

        for (int i = 0; i < samples; ++i)
        {
            const float g = outputGain.getNextValue();
            for (int c = 0; c < channels; ++c)
                buffer.setSample(c, i, buffer.getSample(c, i) * g);
        }

        // The output meter is taken before the ceiling clip, so it can read above the ceiling, for
        // example above 1.5 while every sample stays within 0.966.
        float peakOut = 0.0f;
        float rmsOut = 0.0f;
        levels(buffer, peakOut, rmsOut);

        for (int i = 0; i < samples; ++i)
        {
            // Non-finite samples pass through finiteOrZero before the clamp to ±limit, so whatever
            // the earlier gains produced, the clamp works on finite values.
            const float limit = ceiling.getNextValue();
            for (int c = 0; c < channels; ++c)
                buffer.setSample(c, i, std::max(-limit, std::min(dsp::finiteOrZero(buffer.getSample(c, i)), limit)));
        }

        inPeak = peakIn > inPeak ? peakIn : inPeak;
        outPeak = peakOut > outPeak ? peakOut : outPeak;
    }

    // Defaults in force before prepare: a 44100 Hz rate, no maximum block size (0), two channels,
    // and no oversamplers.
    double sampleRate = 44100.0;
    int maxBlockSize = 0;
    int numChannels = 2;
    int currentMode = -1;
    int factorIndex = 0;
    bool paramsInitialised = false;
    dsp::ModeParameters smoothed;
    dsp::GainRamp inputGain { 1.0f };
    dsp::GainRamp outputGain { 1.0f };
    dsp::GainRamp ceiling { 1.0f };
    juce::SmoothedValue<float> mix { 1.0f };
    juce::SmoothedValue<float> correction { 0.0f };
    // One {previous input, previous output} pair per prepared channel for the DC blocker.
    std::vector<std::array<float, 2>> dc;
    std::vector<std::vector<float>> dry;
    std::array<std::unique_ptr<juce::dsp::Oversampling<float>>, 3> oversamplers;
    std::array<std::unique_ptr<dsp::SaturationMode>, 5> modes;
};
} // namespace ovk::test
