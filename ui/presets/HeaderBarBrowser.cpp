// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presets/HeaderBar.h"

namespace ovk::ui
{
void HeaderBar::openPresetBrowser()
{
}

void HeaderBar::browserPresetChosen(BrowserPresetItem)
{
}
} // namespace ovk::ui
