// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plugin/PluginIdentity.h"

namespace ovk::test
{
// The test executable links its own PluginIdentity::deliverable(), which answers vst3
// unless a test has switched it: for as long as one of these lives, the code under test
// runs as if it were inside the given deliverable.
class ScopedDeliverable
{
public:
    explicit ScopedDeliverable(PluginIdentity::Deliverable deliverable) noexcept;
    ~ScopedDeliverable();

    ScopedDeliverable(const ScopedDeliverable&) = delete;
    ScopedDeliverable& operator=(const ScopedDeliverable&) = delete;

private:
    PluginIdentity::Deliverable previous;
};
} // namespace ovk::test
