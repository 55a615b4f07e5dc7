// SPDX-License-Identifier: GPL-3.0-or-later
#include "UiTestSupport.h"

#include "support/MessageLoopWait.h"

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
    #include <dlfcn.h>

// Xlib builds its locale and text converters (for the first window title) and cursor data
// once and keeps them for the life of the process; LeakSanitizer would report them at exit
// from every test that opens a window. JUCE unloads libX11 when it shuts down, so the
// library is kept mapped here for the report to know the frames as Xlib's.
namespace
{
[[maybe_unused]] const bool xlibStaysMapped = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NODELETE) != nullptr;
}

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libX11.so\n";
}
#endif

namespace ovk::test
{
juce::Image paintImage(int width, int height, const std::function<void(juce::Graphics&)>& painter)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics g(image);
    painter(g);
    return image;
}

juce::Image paintComponent(juce::Component& component, int width, int height)
{
    component.setSize(width, height);
    return paintImage(width, height, [&component](juce::Graphics& g) { component.paintEntireComponent(g, true); });
}

testing::AssertionResult pixelNear(const juce::Image& image, int x, int y, juce::Colour expected, int tolerance)
{
    const auto actual = image.getPixelAt(x, y);
    const auto near = [tolerance](juce::uint8 a, juce::uint8 b) { return std::abs(int(a) - int(b)) <= tolerance; };

    if (near(actual.getAlpha(), expected.getAlpha()) && near(actual.getRed(), expected.getRed())
        && near(actual.getGreen(), expected.getGreen()) && near(actual.getBlue(), expected.getBlue()))
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is 0x"
                                       << actual.toDisplayString(true).toStdString() << ", expected 0x"
                                       << expected.toDisplayString(true).toStdString() << " within "
                                       << tolerance;
}

int countPixelsDifferingFromCorner(const juce::Image& image, juce::Rectangle<int> area)
{
    const auto reference = image.getPixelAt(area.getX(), area.getY());
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt(x, y) != reference)
                ++count;

    return count;
}

juce::File snapshotFile(const juce::String& fileName)
{
    // Tests run in parallel processes: another may make the folder between the framework's
    // check and its own attempt, which then reports a failure although the folder is there.
    const juce::File folder { OVK_UI_SNAPSHOT_DIR };
    folder.createDirectory();
    return folder.isDirectory() ? folder.getChildFile(fileName) : juce::File();
}

void writeSnapshot(const juce::Image& image, const juce::String& name)
{
    const auto file = snapshotFile(name + ".png");
    ASSERT_NE(file, juce::File()) << OVK_UI_SNAPSHOT_DIR;
    file.deleteFile();

    juce::FileOutputStream stream(file);
    ASSERT_TRUE(stream.openedOk()) << file.getFullPathName();
    juce::PNGImageFormat png;
    ASSERT_TRUE(png.writeImageToStream(image, stream)) << file.getFullPathName();
}

juce::MouseEvent mouseEventAt(juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             modifiers,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             position,
             now,
             1,
             false };
}

// Sits where the framework keeps a component's cached image, which is told of every
// repaint the component asks for.
class RepaintCounter::Probe final : public juce::CachedComponentImage
{
public:
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++repaints;
        return true;
    }
    bool invalidate(const juce::Rectangle<int>&) override
    {
        ++repaints;
        return true;
    }
    void releaseResources() override {}

    int repaints = 0;
};

RepaintCounter::RepaintCounter(juce::Component& c)
    : component(c),
      probe(new Probe())
{
    component.setCachedComponentImage(probe); // the component owns it from here
    probe->repaints = 0;                      // installing it repaints once
}

RepaintCounter::~RepaintCounter()
{
    component.setCachedComponentImage(nullptr);
}

int RepaintCounter::count() const noexcept
{
    return probe->repaints;
}

void RepaintCounter::reset() noexcept
{
    probe->repaints = 0;
}

bool hasDisplay()
{
    const auto* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

void runMessageLoop(int milliseconds)
{
    waitUntil([] { return false; }, dispatchPendingMessages, std::chrono::milliseconds(milliseconds));
}
} // namespace ovk::test
