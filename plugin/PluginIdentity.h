// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one set of identity settings by which hosts list, recognise and reload the plug-in.
// Both deliverables are built from the same compiled code, so what differs between them is
// decided at link time: each deliverable links exactly one definition of
// PluginIdentity::deliverable() (plugin/DeliverableVst3.cpp or plugin/DeliverableClap.cpp).

namespace ovk
{
struct PluginIdentity
{
    enum class Deliverable
    {
        vst3,
        clap
    };

    // Which deliverable this code is running in; defined once per linked binary.
    static Deliverable deliverable() noexcept;

    static constexpr const char* productName = "Orvane Quellor Vyn";
    static constexpr const char* vendorName = "Brennik";
    static constexpr const char* seriesName = "Orvane Series";

    static constexpr const char* vst3VersionString = "0.9.0";
    static constexpr const char* clapVersionString = "1.0.0";

    static const char* versionString() noexcept
    {
        return deliverable() == Deliverable::clap ? clapVersionString : vst3VersionString;
    }

    // The version text written into preset and expansion files. The VST3 deliverable is a
    // preview release and says so in the files it writes; hosts still see the plain version.
    static constexpr const char* vst3FileVersionText = "0.9.0 Public-Preview";
    static constexpr const char* clapFileVersionText = "1.0.0";

    static const char* fileVersionText() noexcept
    {
        return deliverable() == Deliverable::clap ? clapFileVersionText : vst3FileVersionText;
    }

    // Hosts store this id in their projects: it never changes from release to release.
    static constexpr const char* clapId = "com.brennik.orvanequellorvyn";

    static constexpr const char* clapFeatures[] = { "audio-effect", "distortion", "limiter",
                                                    "mixing",       "mastering",  "stereo" };

    static constexpr const char* manufacturerCode = "Vqtr";
    static constexpr const char* pluginCode = "Kzmp";
    static constexpr const char* vst3Subcategories = "Fx|Distortion";
};
} // namespace ovk
