// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/PluginProcessor.h"

#include "engine/OutsideXml.h"
#include "engine/ParameterLayout.h"
#include "plugin/PluginIdentity.h"
#include "ui/PluginEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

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

// A block as copyXmlToBinary writes it: "VC2!", the text's length as 32 bits little-endian,
// the text in UTF-8 and a terminating zero. The framework's reader parses whatever part of
// the text a block holds, so a copy cut short after the closing tag would still load: a
// complete block holds the header, the whole text and its zero. The text goes through the
// parser for outside input with a host state's limits.
juce::ValueTree readCompleteStateTree(const void* data, int sizeInBytes)
{
    constexpr int headerBytes = 8;
    constexpr juce::uint32 magic = 0x21324356;
    if (sizeInBytes <= headerBytes || juce::ByteOrder::littleEndianInt(data) != magic)
        return {};

    const auto textBytes = static_cast<juce::int64>(juce::ByteOrder::littleEndianInt(juce::addBytesToPointer(data, 4)));
    if (textBytes <= 0 || headerBytes + textBytes + 1 > static_cast<juce::int64>(sizeInBytes))
        return {};

    return OutsideXml::parseUtf8(static_cast<const char*>(data) + headerBytes, static_cast<size_t>(textBytes), OutsideXml::hostState);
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
    namespace id = ParameterIds;

    // The layout's defaults, except that drive and mix start at 0.
    const ParameterValue init[] = {
        { id::mode, 0.0f },     { id::input, 0.0f },    { id::drive, 0.0f },        { id::character, 0.5f },
        { id::tone, 0.0f },     { id::ceiling, -0.3f }, { id::mix, 0.0f },          { id::output, 0.0f },
        { id::autoGain, 0.0f }, { id::bypass, 0.0f },   { id::oversampling, 1.0f }, { id::bias, 0.0f },
        { id::dynamics, 0.2f }, { id::lowGuard, 2.0f },
    };
    static_assert(std::size(init) == static_cast<size_t>(id::count), "Init names every parameter");

    return makeParameterValues([&init](const char* parameterId)
    {
        for (const auto& pair : init)
            if (std::strcmp(pair.id, parameterId) == 0)
                return pair.value;
        jassertfalse; // every parameter has its Init value above
        return 0.0f;
    });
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
      factoryPresets(sharedFactoryPresets()),
      rawValues(findRawParameterValues(apvts))
{
    for (size_t i = 0; i < parameters.size(); ++i)
        parameters[i] = apvts.getParameter(ParameterIds::all[i]);

    applyFactoryPreset(factoryPresets, apvts, 0);
    currentProgram = 0;

    for (auto* parameter : parameters)
        parameter->addListener(&gestureListener);
}

OrvaneClubQuellorAudioProcessor::~OrvaneClubQuellorAudioProcessor()
{
    for (auto* parameter : parameters)
        parameter->removeListener(&gestureListener);
}

OrvaneClubQuellorAudioProcessor::RawParameterValues
OrvaneClubQuellorAudioProcessor::findRawParameterValues(juce::AudioProcessorValueTreeState& state)
{
    namespace id = ParameterIds;

    RawParameterValues values;
    values.mode = state.getRawParameterValue(id::mode);
    values.input = state.getRawParameterValue(id::input);
    values.drive = state.getRawParameterValue(id::drive);
    values.character = state.getRawParameterValue(id::character);
    values.tone = state.getRawParameterValue(id::tone);
    values.ceiling = state.getRawParameterValue(id::ceiling);
    values.mix = state.getRawParameterValue(id::mix);
    values.output = state.getRawParameterValue(id::output);
    values.autoGain = state.getRawParameterValue(id::autoGain);
    values.bypass = state.getRawParameterValue(id::bypass);
    values.oversampling = state.getRawParameterValue(id::oversampling);
    values.bias = state.getRawParameterValue(id::bias);
    values.dynamics = state.getRawParameterValue(id::dynamics);
    values.lowGuard = state.getRawParameterValue(id::lowGuard);
    return values;
}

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

void OrvaneClubQuellorAudioProcessor::reset()
{
    engine.reset();
}

dsp::EngineSettings OrvaneClubQuellorAudioProcessor::readEngineSettings() const noexcept
{
    const auto raw = [](const std::atomic<float>* value) noexcept
    {
        return value != nullptr ? value->load(std::memory_order_relaxed) : 0.0f;
    };
    const auto& v = rawValues;

    dsp::EngineSettings settings;
    settings.mode = choiceIndex(raw(v.mode), settings.mode);
    settings.inputDb = finiteOr(raw(v.input), settings.inputDb);
    settings.drive = finiteOr(raw(v.drive), settings.drive);
    settings.character = finiteOr(raw(v.character), settings.character);
    settings.tone = finiteOr(raw(v.tone), settings.tone);
    settings.ceilingDb = finiteOr(raw(v.ceiling), settings.ceilingDb);
    settings.mix = finiteOr(raw(v.mix), settings.mix);
    settings.outputDb = finiteOr(raw(v.output), settings.outputDb);
    settings.autoGain = raw(v.autoGain) > 0.5f;
    settings.bypass = raw(v.bypass) > 0.5f;
    settings.oversampling = choiceIndex(raw(v.oversampling), settings.oversampling);
    settings.bias = finiteOr(raw(v.bias), settings.bias);
    settings.dynamics = finiteOr(raw(v.dynamics), settings.dynamics);
    settings.lowGuard = choiceIndex(raw(v.lowGuard), settings.lowGuard);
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
    return new OrvaneClubQuellorAudioProcessorEditor(*this);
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

    auto tree = readCompleteStateTree(data, sizeInBytes);
    // Tags are matched ignoring case.
    if (! tree.isValid() || ! tree.getType().toString().equalsIgnoreCase(apvts.state.getType().toString()))
        return false;

    if (! namesAnyParameter(tree))
        return false;

    sanitiseParameterTree(apvts, tree);
    replaceParameterState(apvts, tree);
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
    beginUndoStep();
    applyingValueList = true;
    applyFactoryPreset(factoryPresets, apvts, index);
    applyingValueList = false;
    // The index that was applied, so that the current program always names a real one.
    currentProgram = std::clamp(index, 0, getNumFactoryPresets(factoryPresets) - 1);
}

void OrvaneClubQuellorAudioProcessor::resetToInit()
{
    beginUndoStep();
    applyingValueList = true;
    for (const auto& pair : makeInitValues())
        setParameterValue(apvts, pair.id, pair.value);
    applyingValueList = false;
    currentProgram = -1;
}

void OrvaneClubQuellorAudioProcessor::beginUndoStep()
{
    // The history belongs to the message thread, where the editor's actions and gestures
    // run; a host that calls from another thread adds its changes to the current step.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    // Values set before now are written into the tree, and so into the step they belong to,
    // before the next step begins.
    apvts.copyState();
    undoManager.beginNewTransaction();
}

void OrvaneClubQuellorAudioProcessor::GestureListener::parameterGestureChanged(int, bool gestureIsStarting)
{
    if (gestureIsStarting && ! processor.applyingValueList)
        processor.beginUndoStep();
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
