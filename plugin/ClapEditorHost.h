// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plugin/ClapAbi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>

namespace ovk::clap
{
// The processor's editor embedded in a host's X11 window, for as long as the host keeps the
// gui created. Sizes exchanged with the host are the editor's size times the host's scale.
// Every call comes from the host's main thread, which is either JUCE's message thread (the
// host drives the loop) or holds JUCE's message lock (the adapter's own thread runs it).
class ClapEditorHost
{
public:
    ClapEditorHost(juce::AudioProcessor& processor, const clap_host& host, const clap_host_gui* hostGui);
    ~ClapEditorHost();

    bool hasEditor() const noexcept { return editor != nullptr; }

    bool setScale(double scale);
    bool getSize(std::uint32_t& width, std::uint32_t& height) const;
    bool canResize() const;
    bool getResizeHints(clap_gui_resize_hints& hints) const;
    bool adjustSize(std::uint32_t& width, std::uint32_t& height) const;
    bool setSize(std::uint32_t width, std::uint32_t height);
    bool setParent(const clap_window& window);
    bool show();
    bool hide();

    // The nearest ratio of two small whole numbers (denominator up to 1000).
    static void approximateRatio(double ratio, std::uint32_t& numerator, std::uint32_t& denominator) noexcept;

private:
    class Holder;

    juce::Rectangle<int> constrainLogicalSize(juce::Rectangle<int> bounds) const;
    int toPhysical(int logical) const noexcept;
    int toLogical(std::uint32_t physical) const noexcept;
    void fitHolderToEditor();
    void editorResized();

    juce::AudioProcessor& processor;
    const clap_host& host;
    const clap_host_gui* hostGui;
    double scale = 1.0;
    bool applyingHostSize = false;
    juce::Rectangle<int> lastAcceptedSize;

    std::unique_ptr<Holder> holder;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    JUCE_DECLARE_NON_COPYABLE(ClapEditorHost)
};
} // namespace ovk::clap
