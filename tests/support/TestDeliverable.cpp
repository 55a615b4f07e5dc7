// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestDeliverable.h"

#include <atomic>

namespace
{
// The value starts at vst3 and is atomic, so it can be read from any thread while a test switches
// it.
std::atomic<ovk::PluginIdentity::Deliverable> current { ovk::PluginIdentity::Deliverable::vst3 };
} // namespace

namespace ovk
{
PluginIdentity::Deliverable PluginIdentity::deliverable() noexcept
{
    return current.load();
}
} // namespace ovk

namespace ovk::test
{
// exchange stores the new value and returns the old one in one step, and the destructor puts the
// old one back, so nested scopes unwind in reverse order.
ScopedDeliverable::ScopedDeliverable(PluginIdentity::Deliverable deliverable) noexcept
    : previous(current.exchange(deliverable))
{
}

ScopedDeliverable::~ScopedDeliverable()
{
    current.store(previous);
}
} // namespace ovk::test
