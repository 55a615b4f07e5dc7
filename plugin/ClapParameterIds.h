// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plugin/ClapAbi.h"

#include <cstdint>
#include <string_view>

namespace ovk::clap
{
// A CLAP host stores a parameter's 32-bit id in its projects and automation, so the id must
// stay the same from release to release and may not depend on the parameter's position.
// It is the 32-bit FNV-1a hash of the parameter id's UTF-8 text. Should two ids of one
// processor ever hash alike (or hash to CLAP_INVALID_ID), the later parameter in host order
// takes the next free value upwards; with the ids we ship no such probing happens, which a
// test pins.
constexpr clap_id hashParameterId(std::string_view utf8Text) noexcept
{
    std::uint32_t hash = 2166136261u;

    for (const char c : utf8Text)
    {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }

    return hash;
}
} // namespace ovk::clap
