// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/PluginProcessor.h"

#include "engine/ParameterLayout.h"
#include "plugin/PluginIdentity.h"

#include <algorithm>
#include <cmath>

namespace ovk
{
namespace
{
// A host or a damaged state can leave a raw value that is not finite; the block then uses
// the field's default instead.
float finiteOr(float raw, float fallback) noexcept
{
    return std::isfinite(raw) ? raw : fallback;
}

// Truncates toward zero like a plain cast, but never casts a value an int cannot hold.
int choiceIndex(float raw, int fallback) noexcept
{
    if (! std::isfinite(raw))
        return fallback;
    return static_cast<int>(std::clamp(raw, -65536.0f, 65536.0f));
}

// The framework's reader parses whatever part of the text a block holds, so a copy cut short
// after the closing tag would still load; a complete block holds the header, the whole text
// and its terminating zero.
std::unique_ptr<juce::XmlElement> readCompleteStateXml(const void* data, int sizeInBytes)
{
    constexpr int headerBytes = 8;
    if (sizeInBytes <= headerBytes)
        return {};

    const auto textBytes = static_cast<juce::int64>(juce::ByteOrder::littleEndianInt(juce::addBytesToPointer(data, 4)));
    if (textBytes <= 0 || headerBytes + textBytes + 1 > static_cast<juce::int64>(sizeInBytes))
        return {};

    return juce::AudioProcessor::getXmlFromBinary(data, sizeInBytes);
}

// The tree finds a parameter's value through any child whose id names it, so a tree without
// one would only reset every parameter to its default: that is not a state of ours.
bool namesAnyParameter(const juce::ValueTree& tree)
{
    static const juce::Identifier idProperty { "id" };
    for (const auto& child : tree)
        for (const auto* parameterId : ParameterIds::all)
            if (child.getProperty(idProperty).toString() == parameterId)
                return true;
    return false;
}

ParameterValueList makeInitValues()
{
    return makeParameterValues(0.0f, 0.0f, 0.0f, 0.5f, 0.0f, -0.3f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.2f, 2.0f);
}
} // namespace

juce::AudioProcessor::BusesProperties OrvaneClubQuellorAudioProcessor::makeBuses()
{
    return BusesProperties()
        .withInput("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput("Output", juce::AudioChannelSet::stereo(), true);
}

OrvaneClubQuellorAudioProcessor::OrvaneClubQuellorAudioProcessor()
    : juce::AudioProcessor(makeBuses()),
      apvts(*this, &undoManager, "PARAMETERS", createParameterLayout()),
      factoryPresets(makeFactoryPresets())
{
    for (size_t i = 0; i < rawValues.size(); ++i)
        rawValues[i] = apvts.getRawParameterValue(ParameterIds::all[i]);

    applyFactoryPreset(factoryPresets, apvts, 0);
    currentProgram = 0;
}

OrvaneClubQuellorAudioProcessor::~OrvaneClubQuellorAudioProcessor() = default;

const juce::String OrvaneClubQuellorAudioProcessor::getName() const
{
    return PluginIdentity::productName;
}

void OrvaneClubQuellorAudioProcessor::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    engine.prepare(sampleRate, samplesPerBlock, getTotalNumOutputChannels());
    // The oversamplers' delay is deliberately neither reported nor compensated.
    setLatencySamples(0);
}

void OrvaneClubQuellorAudioProcessor::releaseResources()
{
    engine.reset();
}

dsp::EngineSettings OrvaneClubQuellorAudioProcessor::readEngineSettings() const noexcept
{
    // rawValues are in host order: 0 mode, 1 input, 2 drive, ... 13 lowGuard.
    const auto raw = [this](int index) noexcept
    {
        const auto* value = rawValues[static_cast<size_t>(index)];
        return value != nullptr ? value->load(std::memory_order_relaxed) : 0.0f;
    };

    dsp::EngineSettings settings;
    settings.mode = choiceIndex(raw(0), settings.mode);
    settings.inputDb = finiteOr(raw(1), settings.inputDb);
    settings.drive = finiteOr(raw(2), settings.drive);
    settings.character = finiteOr(raw(3), settings.character);
    settings.tone = finiteOr(raw(4), settings.tone);
    settings.ceilingDb = finiteOr(raw(5), settings.ceilingDb);
    settings.mix = finiteOr(raw(6), settings.mix);
    settings.outputDb = finiteOr(raw(7), settings.outputDb);
    settings.autoGain = raw(8) > 0.5f;
    settings.bypass = raw(9) > 0.5f;
    settings.oversampling = choiceIndex(raw(10), settings.oversampling);
    settings.bias = finiteOr(raw(11), settings.bias);
    settings.dynamics = finiteOr(raw(12), settings.dynamics);
    settings.lowGuard = choiceIndex(raw(13), settings.lowGuard);
    return settings;
}

void OrvaneClubQuellorAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    const juce::ScopedNoDenormals noDenormals;

    midiMessages.clear();

    const auto numSamples = buffer.getNumSamples();
    const auto bufferChannels = buffer.getNumChannels();
    const auto outputChannels = std::min(getTotalNumOutputChannels(), bufferChannels);

    // Outputs without an input, and any channel a host passes beyond the layout, would
    // otherwise carry whatever the host left in them.
    for (auto channel = getTotalNumInputChannels(); channel < bufferChannels; ++channel)
        buffer.clear(channel, 0, numSamples);

    // The engine is prepared for the layout's channels only; this view refers to the host's
    // memory and keeps its channel pointers inline, so it allocates nothing.
    juce::AudioBuffer<float> layoutChannels(buffer.getArrayOfWritePointers(), outputChannels, numSamples);
    engine.process(layoutChannels, readEngineSettings());
}

double OrvaneClubQuellorAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool OrvaneClubQuellorAudioProcessor::acceptsMidi() const
{
    return false;
}

bool OrvaneClubQuellorAudioProcessor::producesMidi() const
{
    return false;
}

bool OrvaneClubQuellorAudioProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* OrvaneClubQuellorAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor(*this);
}

bool OrvaneClubQuellorAudioProcessor::hasEditor() const
{
    return true;
}

int OrvaneClubQuellorAudioProcessor::getNumPrograms()
{
    return getNumFactoryPresets(factoryPresets);
}

int OrvaneClubQuellorAudioProcessor::getCurrentProgram()
{
    return std::max(currentProgram.load(), 0);
}

void OrvaneClubQuellorAudioProcessor::setCurrentProgram(int index)
{
    loadFactoryPreset(index);
}

const juce::String OrvaneClubQuellorAudioProcessor::getProgramName(int index)
{
    return getFactoryPreset(factoryPresets, index).name;
}

void OrvaneClubQuellorAudioProcessor::changeProgramName(int, const juce::String&)
{
}

void OrvaneClubQuellorAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    const auto state = apvts.copyState();
    if (const auto xml = state.createXml())
        copyXmlToBinary(*xml, destData);
}

void OrvaneClubQuellorAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    restoreState(data, sizeInBytes);
}

bool OrvaneClubQuellorAudioProcessor::restoreState(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return false;

    const auto xml = readCompleteStateXml(data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName(apvts.state.getType()))
        return false;

    auto tree = juce::ValueTree::fromXml(*xml);
    if (! namesAnyParameter(tree))
        return false;

    sanitiseParameterTree(apvts, tree);
    apvts.replaceState(tree);
    currentProgram = -1;
    return true;
}

bool OrvaneClubQuellorAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == output;
}

void OrvaneClubQuellorAudioProcessor::loadFactoryPreset(int index)
{
    applyFactoryPreset(factoryPresets, apvts, index);
    // The index that was applied, so that the current program always names a real one.
    currentProgram = std::clamp(index, 0, getNumFactoryPresets(factoryPresets) - 1);
}

void OrvaneClubQuellorAudioProcessor::resetToInit()
{
    for (const auto& pair : makeInitValues())
        setParameterValue(apvts, pair.id, pair.value);
    currentProgram = -1;
}

void OrvaneClubQuellorAudioProcessor::undo()
{
    undoManager.undo();
}

void OrvaneClubQuellorAudioProcessor::redo()
{
    undoManager.redo();
}
} // namespace ovk
