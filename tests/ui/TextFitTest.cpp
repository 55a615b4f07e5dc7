// SPDX-License-Identifier: GPL-3.0-or-later
#include "BrowserTestSupport.h"
#include "EditorTestSupport.h"
#include "UiTestSupport.h"
#include "ui/OrvaneLookAndFeel.h"
#include "ui/presets/BrowserItemBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

// Every fixed text of the editor and of the preset browser reads whole: each is found among
// the glyphs really drawn, in the font they were drawn with, inside the box its drawing gives
// it, with no letter cut off and no ellipsis. The values of the transfer curve's chips and of
// the knobs are checked across their ranges, ends included. What was measured is written
// beside the pictures, as text-fit-editor.txt and text-fit-browser.txt.
namespace
{
using ovk::test::MainPanelParts;
using ovk::test::ProcessorWithEditor;
using Box = juce::Rectangle<int>;

// The character a glyph of the font stands for, for the printable ASCII texts of the user
// interface and the ellipsis that a shortened text ends with; '?' for any other glyph.
juce::juce_wchar characterOf(const juce::Font& font, int glyph)
{
    static std::map<juce::String, std::map<int, juce::juce_wchar>> tables;

    const auto typeface = font.getTypefacePtr();
    if (typeface == nullptr)
        return '?';

    auto& table = tables[typeface->getName() + "/" + typeface->getStyle()];
    if (table.empty())
    {
        juce::String characters;
        for (juce::juce_wchar c = 0x21; c < 0x7f; ++c)
            characters << juce::String::charToString(c);
        characters << juce::String::charToString(0x2026);

        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        font.getGlyphPositions(characters, glyphs, offsets);
        for (int i = juce::jmin(glyphs.size(), characters.length()); --i >= 0;)
            table.emplace(glyphs[i], characters[i]);
    }

    const auto found = table.find(glyph);
    return found != table.end() ? found->second : '?';
}

struct DrawnGlyph
{
    juce::Font font; // as drawn, with any horizontal squeeze
    juce::juce_wchar character;
    juce::Point<float> pen;     // the glyph's origin on its baseline
    juce::Rectangle<float> ink; // the bounds of its outline
    float advance;
};

// Paints as the software renderer does and notes every glyph on the way, in the image's
// pixels. The components are painted unscaled, so a pixel is a unit of their layout.
class GlyphRecorder final : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    using LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

    void drawGlyph(int glyphNumber, const juce::AffineTransform& transform) override
    {
        const auto& font = getFont();
        const auto toImage = stack->transform.getTransformWith(transform);

        juce::Path outline;
        if (const auto typeface = font.getTypefacePtr())
            typeface->getOutlineForGlyph(glyphNumber, outline);
        outline.applyTransform(juce::AffineTransform::scale(font.getHeight() * font.getHorizontalScale(), font.getHeight())
                                   .followedBy(toImage));

        const auto character = characterOf(font, glyphNumber);
        glyphs.push_back({ font,
                           character,
                           juce::Point<float>().transformedBy(toImage),
                           outline.getBounds(),
                           font.getStringWidthFloat(juce::String::charToString(character)) });

        LowLevelGraphicsSoftwareRenderer::drawGlyph(glyphNumber, transform);
    }

    std::vector<DrawnGlyph> glyphs;
};

std::vector<DrawnGlyph> paintRecordingGlyphs(juce::Component& component, const juce::String& snapshotName = {})
{
    juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    GlyphRecorder recorder(image);
    {
        juce::Graphics g(recorder);
        component.paintEntireComponent(g, true);
    }

    if (snapshotName.isNotEmpty())
        ovk::test::writeSnapshot(image, snapshotName);

    return std::move(recorder.glyphs);
}

// A run of glyphs on one baseline, as a reader sees it: a gap of about a space's width reads
// as a space, a wider one starts another text.
struct DrawnText
{
    juce::String text;
    juce::Font font;
    juce::Rectangle<float> ink;
    float left = 0.0f;
    float right = 0.0f;
};

std::vector<DrawnText> textsIn(const std::vector<DrawnGlyph>& glyphs, juce::Rectangle<float> box)
{
    std::map<float, std::vector<const DrawnGlyph*>> lines;
    for (const auto& glyph : glyphs)
        if (box.expanded(1.0f).contains(glyph.pen))
            lines[glyph.pen.y].push_back(&glyph);

    std::vector<DrawnText> texts;
    for (auto& [baseline, line] : lines)
    {
        std::sort(line.begin(), line.end(), [](auto* a, auto* b) { return a->pen.x < b->pen.x; });

        auto startsNewText = true;
        for (const auto* glyph : line)
        {
            const auto space = glyph->font.getStringWidthFloat(" ");
            const auto gap = startsNewText ? 0.0f : glyph->pen.x - texts.back().right;

            if (startsNewText || gap > 1.5f * space)
                texts.push_back({ {}, glyph->font, glyph->ink, glyph->pen.x, glyph->pen.x });
            else if (gap > 0.5f * space)
                texts.back().text << " ";

            auto& text = texts.back();
            text.text << juce::String::charToString(glyph->character);
            text.ink = text.ink.getUnion(glyph->ink);
            text.right = glyph->pen.x + glyph->advance;
            startsNewText = false;
        }
    }
    return texts;
}

// A text and the box that its drawing gives it, in the coordinates of the painted component.
struct TextRow
{
    juce::String where;
    juce::String text;
    Box box;
};

juce::String describe(const juce::Font& font)
{
    const auto typeface = font.getTypefacePtr();
    return (typeface != nullptr ? typeface->getName() + " " + typeface->getStyle() : juce::String("?")) + " "
         + juce::String(font.getHeight(), 1);
}

// Finds each row among what was drawn and adds a line per row to the table; with holdToIt,
// fails the test for a row that is not drawn whole inside its box.
void measure(const std::vector<DrawnGlyph>& glyphs, const std::vector<TextRow>& rows,
             std::map<juce::String, juce::String>& table, bool holdToIt = true)
{
    for (const auto& row : rows)
    {
        const auto box = row.box.toFloat();
        const auto drawn = textsIn(glyphs, box);
        const auto match =
            std::find_if(drawn.begin(), drawn.end(), [&row](const DrawnText& t) { return t.text == row.text; });
        const auto found = match != drawn.end();
        const auto whole = found && box.expanded(1.0f).contains(match->ink);

        juce::StringArray shown;
        for (const auto& t : drawn)
            shown.add("\"" + t.text + "\"");
        const auto result = whole ? juce::String("whole")
                          : found ? "inked outside its box, at " + match->ink.toString()
                                  : "reads " + (shown.isEmpty() ? juce::String("nothing") : shown.joinIntoString(", "));

        if (holdToIt)
        {
            EXPECT_TRUE(whole) << row.where << " \"" << row.text << "\" in " << row.box.toString() << ": " << result;
        }

        // The width the text needs in the face it was drawn with, unsqueezed, against its box
        // and the width it was drawn to.
        const auto* measured = found ? &*match : (drawn.empty() ? nullptr : &drawn.front());
        juce::String line;
        line << row.where.paddedRight(' ', 16) << " | " << ("\"" + row.text + "\"").paddedRight(' ', 20) << " | ";
        if (measured != nullptr)
        {
            const auto& font = measured->font;
            line << describe(font).paddedRight(' ', 32) << " | "
                 << juce::String(font.withHorizontalScale(1.0f).getStringWidthFloat(row.text), 1).paddedLeft(' ', 6) << " | "
                 << juce::String(row.box.getWidth()).paddedLeft(' ', 4) << " | "
                 << juce::String(measured->right - measured->left, 1).paddedLeft(' ', 6) << " | "
                 << juce::String(font.getHorizontalScale(), 2).paddedLeft(' ', 5) << " | ";
        }
        else
        {
            line << juce::String("-").paddedRight(' ', 32) << " |      - | "
                 << juce::String(row.box.getWidth()).paddedLeft(' ', 4) << " |      - |     - | ";
        }
        line << result;

        // A failure stays in the table whatever a later state of the same text shows.
        const auto key = row.where + "|" + row.text;
        if (! whole || table.count(key) == 0)
            table[key] = line;
    }
}

void writeTable(const std::map<juce::String, juce::String>& table, const juce::String& name, const juce::String& title)
{
    const auto file = ovk::test::snapshotFile(name + ".txt");
    ASSERT_NE(file, juce::File()) << OVK_UI_SNAPSHOT_DIR;
    juce::String text;
    text << title << "\n"
         << "where            | text                 | font (as drawn)                  | needed |  box |  drawn | scale"
            " | result\n";
    for (const auto& [key, line] : table)
        text << line << "\n";
    ASSERT_TRUE(file.replaceWithText(text));
}

// Position and size each rounded to the nearest integer, as the drawing code rounds its boxes.
Box rounded(juce::Rectangle<float> r)
{
    return { juce::roundToInt(r.getX()), juce::roundToInt(r.getY()), juce::roundToInt(r.getWidth()),
             juce::roundToInt(r.getHeight()) };
}

Box areaIn(juce::Component& root, juce::Component& component, Box local)
{
    return root.getLocalArea(&component, local);
}

// The rows of the standard controls, found by walking the visible components: labels (the
// combo boxes' texts among them), buttons and toggles in our look-and-feel, knob values.
void addControlRows(juce::Component& root, juce::Component& component, std::vector<TextRow>& rows)
{
    if (! component.isVisible())
        return;

    const auto w = component.getWidth();
    const auto h = component.getHeight();
    const auto ours = dynamic_cast<ovk::ui::OrvaneLookAndFeel*>(&component.getLookAndFeel()) != nullptr;

    if (auto* label = dynamic_cast<juce::Label*>(&component); label != nullptr && label->getText().isNotEmpty())
    {
        rows.push_back({ dynamic_cast<juce::ComboBox*>(component.getParentComponent()) != nullptr ? "box" : "label",
                         label->getText(),
                         areaIn(root, component, label->getBorderSize().subtractedFrom(label->getLocalBounds())) });
    }
    else if (auto* toggle = dynamic_cast<juce::ToggleButton*>(&component); toggle != nullptr && ours)
    {
        // The switch takes the first 34 units, the caption the rest.
        const auto switchWidth = juce::jmin(w, 34);
        rows.push_back(
            { "toggle", toggle->getButtonText(), areaIn(root, component, { switchWidth, 0, w - switchWidth, h }) });
    }
    else if (auto* button = dynamic_cast<juce::TextButton*>(&component))
    {
        // Ours draws the text 4 units in from every edge; the framework's look fits it itself.
        rows.push_back({ "button", button->getButtonText(),
                         areaIn(root, component, ours ? Box(4, 4, w - 8, h - 8) : component.getLocalBounds()) });
    }
    else if (auto* knob = dynamic_cast<ovk::ui::OrvaneKnob*>(&component))
    {
        // The value's well along the knob's bottom edge. The large style (the drive knob) has
        // wider margins; its value fonts are 12.5 high and more, the small style's 12 and less.
        const auto large = knob->getValueFontHeight() >= 12.5f;
        const auto margin = large ? 8.0f : 7.0f;
        const auto innerWidth = juce::jmax(0.0f, static_cast<float>(w) - 2.0f * margin);
        const auto innerHeight = juce::jmax(0.0f, static_cast<float>(h) - 2.0f * margin);
        const auto wellWidth = juce::jmin(knob->getValueBoxWidth(), innerWidth - 8.0f);
        const auto wellSpace = juce::jmin(innerHeight, large ? 26.0f : 22.0f);
        const juce::Rectangle<float> well { margin + (innerWidth - wellWidth) * 0.5f,
                                            margin + innerHeight - wellSpace + 1.0f,
                                            wellWidth,
                                            wellSpace - 2.0f };
        rows.push_back({ "knob value", knob->getValueText(), areaIn(root, component, rounded(well)) });
    }

    for (auto* child : component.getChildren())
        addControlRows(root, *child, rows);
}

// The texts the main panel and its views paint themselves, for the parameters as they stand.
std::vector<TextRow> paintedRows(ovk::ui::MainPanel& panel, const MainPanelParts& parts, const juce::StringArray& chipTexts)
{
    std::vector<TextRow> rows;

    // The title's two boxes within the header's title area at (16, 8, 204, 52).
    auto& header = *parts.header;
    rows.push_back({ "title", "Orvane Quellor", areaIn(panel, header, { 20, 14, 130, 40 }) });
    rows.push_back({ "title", "Vyn", areaIn(panel, header, { 146, 14, 40, 40 }) });

    const auto layout = panel.computeLayout();
    const std::pair<Box, const char*> sections[] = {
        { layout.inputSection, "INPUT" },       { layout.outputSection, "OUTPUT" }, { layout.driveSection, "DRIVE CORE" },
        { layout.transferSection, "TRANSFER" }, { layout.shapeSection, "SHAPE" },
    };
    for (const auto& [s, caption] : sections)
        rows.push_back({ "section caption",
                         caption,
                         { s.getX() + 14, s.getY() + 10, s.getWidth() - 28, juce::jmin(18, s.getHeight() - 20) } });

    for (auto* meter : { parts.inputMeter, parts.outputMeter })
    {
        const auto w = meter->getWidth();
        const auto h = meter->getHeight();
        rows.push_back(
            { "meter caption", meter == parts.inputMeter ? "IN" : "OUT", areaIn(panel, *meter, { 3, 3, w - 6, h - 6 }) });
        // The scale's column, 32 wide at the right of the bar.
        for (const auto* level : { "+20", "+10", "0", "-6", "-12", "-24", "-40" })
            rows.push_back({ "meter scale", level, areaIn(panel, *meter, { w - 9 - 32, 0, 32, h }) });
    }

    auto& view = *parts.transferCurve;
    const auto innerWidth = static_cast<float>(view.getWidth() - 26);
    const auto innerHeight = static_cast<float>(view.getHeight() - 22);
    const auto headerHeight = juce::jmin(innerHeight, 22.0f);
    const Box heading { 13, 11, juce::roundToInt(innerWidth), juce::roundToInt(headerHeight) };
    rows.push_back({ "curve heading", "TRANSFER", areaIn(panel, view, heading) });
    rows.push_back({ "curve heading", ovk::ui::TransferCurveView::getModeName(parts.modeSelector->getSelectedItemIndex()),
                     areaIn(panel, view, heading) });

    const auto strip = juce::jmin(innerHeight - headerHeight, 34.0f);
    const auto slot = innerWidth / 4.0f;
    for (int i = 0; i < chipTexts.size(); ++i)
    {
        const juce::Rectangle<float> chip { 13.0f + static_cast<float>(i) * slot + 4.0f, 11.0f + innerHeight - strip + 4.0f,
                                            slot - 8.0f, strip - 8.0f };
        // Inside the chip's two-pixel outline and rim.
        rows.push_back({ "curve chip", chipTexts[i], areaIn(panel, view, rounded(chip).reduced(2, 0)) });
    }

    return rows;
}

TEST(TextFit, EditorTextsReadWholeAcrossTheParameterRanges)
{
    ProcessorWithEditor fixture;
    auto& panel = fixture.panel();
    panel.stopTimer();
    panel.setSize(1100, 560);
    const MainPanelParts parts { panel };
    ASSERT_TRUE(parts.complete());
    std::map<juce::String, juce::String> table;

    // Every parameter at 0, 1/4, ... 1 of its range: the ends of every value, and every choice
    // of the three boxes (mode, oversampling, low guard).
    for (int step = 0; step <= 4; ++step)
    {
        SCOPED_TRACE("every parameter at " + juce::String(step) + "/4 of its range");
        for (auto* parameter : fixture.processor.getParameters())
            parameter->setValueNotifyingHost(static_cast<float>(step) / 4.0f);
        panel.timerCallback();

        const auto percent = juce::String(step * 25);
        const juce::StringArray chips { "DRV " + percent + ".0", "CHR " + percent, "TONE " + percent,
                                        "CEIL " + juce::String(-12.0 + 3.0 * step, 2) + " dBFS" };
        auto rows = paintedRows(panel, parts, chips);
        addControlRows(panel, panel, rows);

        // Pictures of the longest values: every parameter at the start and at the end of its range.
        const auto snapshot = step == 0 ? "editor-range-start" : step == 4 ? "editor-range-end" : "";
        measure(paintRecordingGlyphs(panel, snapshot), rows, table);
    }

    // The header's other bank.
    parts.header->bankBox.setSelectedId(2, juce::dontSendNotification);
    std::vector<TextRow> rows;
    addControlRows(panel, *parts.header, rows);
    measure(paintRecordingGlyphs(panel), rows, table);

    writeTable(table, "text-fit-editor", "The editor at 1100 x 560");
}

TEST(TextFit, BrowserCaptionsHeadingsAndButtonsReadWhole)
{
    const auto factoryTable = ovk::makeFactoryPresets();
    ovk::ui::PresetBrowserPanel panel(ovk::ui::makeBrowserItems(&factoryTable, {}), 1, nullptr);
    panel.setSize(860, 630);
    const ovk::test::BrowserParts parts { panel };
    std::map<juce::String, juce::String> table;

    // The captions sit in the strip between the panel's inner frame (y 6) and the tops of
    // their boxes, where nothing covers them.
    const auto captionStrip = [](const juce::ComboBox& box) { return Box(box.getX(), 7, box.getWidth(), box.getY() - 7); };
    std::vector<TextRow> fixedRows {
        { "browser caption", "SORT", captionStrip(parts.sortBox()) },
        { "browser caption", "ORDER", captionStrip(parts.orderBox()) },
    };

    // The column headings, side by side from the left of the heading band at (266, 66, 580, 24).
    auto x = 266;
    const std::pair<const char*, int> headings[] = {
        { "Type", 70 }, { "Preset Name", 238 }, { "Character", 166 }, { "Rating", 80 },
    };
    for (const auto& [heading, width] : headings)
    {
        fixedRows.push_back({ "browser heading", heading, { x, 66, width, 24 } });
        x += width;
    }

    addControlRows(panel, *parts.previousButton, fixedRows);
    addControlRows(panel, *parts.nextButton, fixedRows);
    measure(paintRecordingGlyphs(panel), fixedRows, table);

    // The six boxes draw their entries in the framework's own look (the panel sets none), at
    // its 16-pixel font; they are measured for the table, not held to it here.
    for (auto* box : parts.boxes)
    {
        for (int i = 0; i < box->getNumItems(); ++i)
        {
            box->setSelectedItemIndex(i, juce::dontSendNotification);
            std::vector<TextRow> rows;
            addControlRows(panel, *box, rows);
            measure(paintRecordingGlyphs(panel), rows, table, false);
        }
    }

    writeTable(table, "text-fit-browser", "The preset browser at 860 x 630");
}
} // namespace
