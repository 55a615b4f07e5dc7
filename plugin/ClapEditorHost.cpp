// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/ClapEditorHost.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace ovk::clap
{
namespace
{
constexpr double minimumScale = 0.25;
constexpr double maximumScale = 8.0;
} // namespace

// The component placed into the host's window; the editor is its only child, at the origin.
class ClapEditorHost::Holder final : public juce::Component
{
public:
    explicit Holder(ClapEditorHost& ownerToUse)
        : owner(ownerToUse)
    {
        setOpaque(true);
    }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colours::black);
    }

    void childBoundsChanged(juce::Component*) override
    {
        owner.editorResized();
    }

private:
    ClapEditorHost& owner;
};

ClapEditorHost::ClapEditorHost(juce::AudioProcessor& processorToUse, const clap_host& hostToUse, const clap_host_gui* gui)
    : processor(processorToUse), host(hostToUse), hostGui(gui)
{
    // createEditorIfNeeded can return null; then holder stays null too and hasEditor reports
    // false. Every method below except the destructor dereferences editor, so callers check
    // hasEditor first.
    editor.reset(processor.createEditorIfNeeded());

    if (editor == nullptr)
        return;

    holder = std::make_unique<Holder>(*this);
    editor->setTopLeftPosition(0, 0);

    // Adding the editor fires Holder::childBoundsChanged. The flag makes editorResized return at
    // once, so the host is not asked for space during construction.
    applyingHostSize = true;
    holder->addAndMakeVisible(*editor);
    fitHolderToEditor();
    applyingHostSize = false;

    // This is the size that editorResized restores when the host refuses a later resize request.
    lastAcceptedSize = editor->getLocalBounds();
}

ClapEditorHost::~ClapEditorHost()
{
    if (holder != nullptr)
    {
        // Removing the editor from the holder also fires childBoundsChanged. The flag keeps that
        // from reaching the host during teardown.
        applyingHostSize = true;
        holder->removeFromDesktop();

        if (editor != nullptr)
            holder->removeChildComponent(editor.get());
    }

    // The processor forgets its editor before the editor goes, as the framework's own
    // adapters do; the holder goes after it.
    if (editor != nullptr)
        processor.editorBeingDeleted(editor.get());

    editor.reset();
    holder.reset();
}

int ClapEditorHost::toPhysical(int logical) const noexcept
{
    // For example, a logical 400 at scale 1.5 gives 600 physical pixels.
    return juce::roundToInt(logical * scale);
}

int ClapEditorHost::toLogical(std::uint32_t physical) const noexcept
{
    // The clamp keeps the rounding inside int range for huge host values, since a scale of at
    // least 0.25 at most quadruples it. A host size of 0 becomes 1, and 600 at scale 1.5 becomes
    // 400.
    const auto clamped = std::min(static_cast<double>(physical), static_cast<double>(std::numeric_limits<int>::max() / 16));
    return std::max(1, juce::roundToInt(clamped / scale));
}

void ClapEditorHost::fitHolderToEditor()
{
    // Bounds in the parent include the scale transform set by setScaleFactor, so the holder covers
    // the scaled editor from the origin to its bottom-right corner.
    const auto area = editor->getBoundsInParent();
    holder->setSize(area.getRight(), area.getBottom());
}

void ClapEditorHost::editorResized()
{
    if (applyingHostSize || editor == nullptr)
        return;

    // The editor resized itself (its own resizer or code): the holder follows and the host
    // is asked for the space. A host that refuses gets the previous size back.
    applyingHostSize = true;
    fitHolderToEditor();

    const auto requested = editor->getLocalBounds();

    // The host is asked for the holder's size, which is already in physical pixels because the
    // holder wraps the scaled editor.
    if (hostGui != nullptr
        && ! hostGui->request_resize(&host, static_cast<std::uint32_t>(holder->getWidth()),
                                     static_cast<std::uint32_t>(holder->getHeight())))
    {
        // Restoring the size fires childBoundsChanged again, which the flag still set above turns
        // into a no-op.
        editor->setSize(lastAcceptedSize.getWidth(), lastAcceptedSize.getHeight());
        fitHolderToEditor();
    }
    else
    {
        lastAcceptedSize = requested;
    }

    applyingHostSize = false;
}

bool ClapEditorHost::setScale(double newScale)
{
    // NaN, infinite, zero and negative scales are refused. Any other value is clamped, so 10
    // becomes 8.
    if (! std::isfinite(newScale) || newScale <= 0.0)
        return false;

    scale = juce::jlimit(minimumScale, maximumScale, newScale);

    applyingHostSize = true;
    // The editor's logical size stays the same, and only getSize's physical result grows with the
    // scale.
    editor->setScaleFactor(static_cast<float>(scale));
    fitHolderToEditor();
    applyingHostSize = false;
    return true;
}

bool ClapEditorHost::getSize(std::uint32_t& width, std::uint32_t& height) const
{
    width = static_cast<std::uint32_t>(toPhysical(editor->getWidth()));
    height = static_cast<std::uint32_t>(toPhysical(editor->getHeight()));
    return true;
}

bool ClapEditorHost::canResize() const
{
    return editor->isResizable();
}

void ClapEditorHost::approximateRatio(double ratio, std::uint32_t& numerator, std::uint32_t& denominator) noexcept
{
    constexpr std::uint64_t maxDenominator = 1000;

    // Continued fraction convergents of the ratio, kept while the denominator stays small.
    std::uint64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    auto x = ratio;

    // Each pass adds one continued fraction term. For 1.5, the first term gives 1/1 and the second
    // gives 3/2, after which the remainder is 0 and the loop stops.
    for (int i = 0; i < 32; ++i)
    {
        const auto a = static_cast<std::uint64_t>(std::floor(x));
        const auto p2 = a * p1 + p0;
        const auto q2 = a * q1 + q0;

        // When a convergent would exceed the denominator or uint32 limit, the previous one is
        // kept.
        if (q2 > maxDenominator || p2 > std::numeric_limits<std::uint32_t>::max())
            break;

        p0 = p1;
        q0 = q1;
        p1 = p2;
        q1 = q2;

        const auto fraction = x - static_cast<double>(a);

        // A remainder this small means the convergent is already exact, and it avoids dividing by
        // nearly zero.
        if (fraction < 1.0e-9)
            break;

        x = 1.0 / fraction;
    }

    // A ratio below 1/1000 leaves a numerator of 0, which the max raises to 1.
    numerator = static_cast<std::uint32_t>(std::max<std::uint64_t>(p1, 1));
    denominator = static_cast<std::uint32_t>(std::max<std::uint64_t>(q1, 1));
}

bool ClapEditorHost::getResizeHints(clap_gui_resize_hints& hints) const
{
    hints = {};
    hints.can_resize_horizontally = canResize();
    hints.can_resize_vertically = hints.can_resize_horizontally;

    // An aspect ratio is only reported when the editor is resizable.
    if (const auto* constrainer = editor->getConstrainer(); constrainer != nullptr && hints.can_resize_horizontally)
    {
        const auto aspect = constrainer->getFixedAspectRatio();

        if (aspect > 0.0 && std::isfinite(aspect))
        {
            hints.preserve_aspect_ratio = true;
            approximateRatio(aspect, hints.aspect_ratio_width, hints.aspect_ratio_height);
        }
    }

    return true;
}

juce::Rectangle<int> ClapEditorHost::constrainLogicalSize(juce::Rectangle<int> bounds) const
{
    if (auto* constrainer = editor->getConstrainer())
    {
        // A fixed ratio must shrink the size to fit inside the host's area, never grow it
        // past one of its sides: an area wider than the ratio takes the width from its
        // height (stretched at the bottom only), a taller one the height from its width.
        const auto aspect = constrainer->getFixedAspectRatio();
        // Take aspect 2 and an area of 1000x300. Since 1000 > 600 the area counts as wider, so the
        // bottom edge is treated as dragged, the width follows the height, and the result is
        // 600x300.
        const auto wider = aspect > 0.0 && bounds.getWidth() > bounds.getHeight() * aspect;
        // checkBounds also applies the constrainer's minimum and maximum sizes.
        constrainer->checkBounds(bounds, editor->getLocalBounds(), {}, false, false, wider, ! wider);
    }

    return bounds;
}

bool ClapEditorHost::adjustSize(std::uint32_t& width, std::uint32_t& height) const
{
    if (! canResize())
        return false;

    // Physical to logical, then constrained, then back to physical, so the reply is a size that
    // setSize will accept unchanged.
    const auto adjusted = constrainLogicalSize({ toLogical(width), toLogical(height) });
    width = static_cast<std::uint32_t>(toPhysical(adjusted.getWidth()));
    height = static_cast<std::uint32_t>(toPhysical(adjusted.getHeight()));
    return true;
}

bool ClapEditorHost::setSize(std::uint32_t width, std::uint32_t height)
{
    const auto wanted = juce::Rectangle<int>(toLogical(width), toLogical(height));

    // A fixed-size editor only accepts the size it already has, compared in logical units after
    // rounding.
    if (! canResize())
        return wanted.getWidth() == editor->getWidth() && wanted.getHeight() == editor->getHeight();

    const auto bounds = constrainLogicalSize(wanted);

    applyingHostSize = true;
    editor->setSize(bounds.getWidth(), bounds.getHeight());
    fitHolderToEditor();
    applyingHostSize = false;

    lastAcceptedSize = editor->getLocalBounds();
    return true;
}

bool ClapEditorHost::setParent(const clap_window& window)
{
    // Only an X11 parent with a non-zero window id is accepted, and any other window API is
    // refused.
    if (window.api == nullptr || std::strcmp(window.api, CLAP_WINDOW_API_X11) != 0 || window.x11 == 0)
        return false;

    // Leaving the desktop first lets a second setParent move the holder to the new window.
    if (holder->isOnDesktop())
        holder->removeFromDesktop();

    holder->addToDesktop(0, reinterpret_cast<void*>(window.x11));
    holder->setVisible(true);
    // Success means a native peer was actually created under the host window.
    return holder->isOnDesktop();
}

bool ClapEditorHost::show()
{
    // Only the holder's visibility changes, and the editor stays its child throughout.
    holder->setVisible(true);
    return true;
}

bool ClapEditorHost::hide()
{
    holder->setVisible(false);
    return true;
}
} // namespace ovk::clap
