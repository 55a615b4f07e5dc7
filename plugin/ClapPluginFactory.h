// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plugin/ClapAbi.h"
#include "plugin/ClapPluginWrapper.h"

namespace ovk::clap
{
// The factory's create_plugin: the requested id must equal the descriptor's id exactly. On a
// mismatch one warning line goes to standard output and no processor is created; on a match
// a new wrapper owns a new processor and its clap_plugin is returned, restoring states through
// restoreState. Null when the host is missing or the processor could not be created.
const clap_plugin* createClapPlugin(const clap_host* host,
                                    const char* requestedId,
                                    const clap_plugin_descriptor& descriptor,
                                    const ClapPluginWrapper::ProcessorFactory& createProcessor,
                                    const ClapPluginWrapper::StateRestorer& restoreState);
} // namespace ovk::clap
