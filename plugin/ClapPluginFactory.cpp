// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/ClapPluginFactory.h"

#include <cstring>
#include <iostream>
#include <new>

namespace ovk::clap
{
const clap_plugin* createClapPlugin(const clap_host* host,
                                    const char* requestedId,
                                    const clap_plugin_descriptor& descriptor,
                                    const ClapPluginWrapper::ProcessorFactory& createProcessor,
                                    const ClapPluginWrapper::StateRestorer& restoreState)
{
    if (requestedId == nullptr || std::strcmp(requestedId, descriptor.id) != 0)
    {
        std::cout << "Warning: CLAP asked for plugin_id '" << (requestedId != nullptr ? requestedId : "")
                  << "' and JuceCLAPWrapper ID is '" << descriptor.id << "'" << std::endl;
        return nullptr;
    }

    if (host == nullptr)
        return nullptr;

    // Nothing may unwind through the host's C code.
    try
    {
        auto wrapper = std::make_unique<ClapPluginWrapper>(*host, descriptor, createProcessor, restoreState);

        if (! wrapper->hasProcessor())
            return nullptr;

        // From here on the host owns the instance and ends it through destroy().
        return wrapper.release()->getClapPlugin();
    }
    catch (...)
    {
        return nullptr;
    }
}
} // namespace ovk::clap
