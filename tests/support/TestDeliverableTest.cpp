// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestDeliverable.h"

#include <gtest/gtest.h>

namespace
{
using Deliverable = ovk::PluginIdentity::Deliverable;

TEST(TestDeliverable, AnswersVst3UnlessSwitchedAndRestoresOnLeavingTheScope)
{
    EXPECT_EQ(ovk::PluginIdentity::deliverable(), Deliverable::vst3);
    // The version string follows the deliverable: 0.9.0 for vst3 and 1.0.0 for clap.
    EXPECT_STREQ(ovk::PluginIdentity::versionString(), "0.9.0");
    {
        const ovk::test::ScopedDeliverable clap(Deliverable::clap);
        EXPECT_STREQ(ovk::PluginIdentity::versionString(), "1.0.0");
        {
            const ovk::test::ScopedDeliverable vst3(Deliverable::vst3);
            EXPECT_STREQ(ovk::PluginIdentity::versionString(), "0.9.0");
        }
        // Leaving the inner scope brings back clap, the value that scope replaced, and not the
        // default vst3.
        EXPECT_EQ(ovk::PluginIdentity::deliverable(), Deliverable::clap);
    }
    EXPECT_EQ(ovk::PluginIdentity::deliverable(), Deliverable::vst3);
}
} // namespace
