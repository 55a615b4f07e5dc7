// SPDX-License-Identifier: GPL-3.0-or-later
//
// The framework's entry through which both adapters create one processor per plug-in
// instance. Nothing else in the system creates a processor.

#include "engine/PluginProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ovk::OrvaneClubQuellorAudioProcessor();
}
