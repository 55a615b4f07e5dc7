// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/PluginIdentity.h"

namespace ovk
{
PluginIdentity::Deliverable PluginIdentity::deliverable() noexcept
{
    return Deliverable::vst3;
}
} // namespace ovk
