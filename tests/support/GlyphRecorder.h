#pragma once

// Paints what a window paints, through the same look-and-feel calls (a
// component with its children, a tooltip window showing a tip, the items of a
// combo box's pop-up menu), and tells how many of the glyphs drawn were the
// box that a face draws for a character it lacks.

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace TestSupport
{

class GlyphRecorder
{
public:
    struct Count
    {
        int glyphs = 0;
        int boxes = 0;
        juce::StringArray boxed; // "face style: glyph number" of each box
    };

    // Paints into an image of the given size and counts what was drawn.
    Count paint (juce::Rectangle<int> area, const std::function<void (juce::Graphics&)>& painter)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, area.getWidth()), juce::jmax (1, area.getHeight()), true);
        std::vector<std::pair<juce::Font, int>> drawn;

        {
            Context context (image, drawn);
            juce::Graphics g (context);
            painter (g);
        }

        Count count;

        for (const auto& [font, glyph] : drawn)
        {
            ++count.glyphs;

            if (isBox (font, glyph))
            {
                ++count.boxes;
                auto face = font.getTypefacePtr();
                count.boxed.addIfNotAlreadyThere (face->getName() + " " + face->getStyle() + ": " + juce::String (glyph));
            }
        }

        return count;
    }

    // The component and all its visible children, as the framework paints them.
    Count paintComponent (juce::Component& c)
    {
        return paint (c.getLocalBounds(), [&c] (juce::Graphics& g) { c.paintEntireComponent (g, false); });
    }

    // Every item of the box's pop-up menu, drawn by the box's look-and-feel as
    // the menu's own items draw themselves.
    Count paintMenu (juce::ComboBox& box)
    {
        return paint ({ 400, 40 }, [&box] (juce::Graphics& g)
        {
            for (juce::PopupMenu::MenuItemIterator items (*box.getRootMenu()); items.next();)
                box.getLookAndFeel().drawPopupMenuItemWithOptions (g, { 0, 0, 400, 40 }, false, items.getItem(), juce::PopupMenu::Options());
        });
    }

    // The tip shown by the tooltip window, as it paints itself.
    Count paintTooltip (juce::TooltipWindow& window, juce::Component& over, const juce::String& tip)
    {
        window.displayTip (over.getScreenBounds().getCentre(), tip);
        return paintComponent (window);
    }

private:
    struct Context : juce::LowLevelGraphicsSoftwareRenderer
    {
        Context (const juce::Image& image, std::vector<std::pair<juce::Font, int>>& drawnGlyphs)
            : juce::LowLevelGraphicsSoftwareRenderer (image), drawn (drawnGlyphs) {}

        void drawGlyph (int glyph, const juce::AffineTransform& t) override
        {
            drawn.emplace_back (getFont(), glyph);
            juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyph, t);
        }

        std::vector<std::pair<juce::Font, int>>& drawn;
    };

    static juce::String outline (juce::Typeface& face, int glyph)
    {
        juce::Path path;
        face.getOutlineForGlyph (glyph, path);
        return path.toString();
    }

    // The glyph's outline is the one its face gives a character that no font
    // has (U+10FFFD): the box.
    bool isBox (const juce::Font& font, int glyph)
    {
        auto face = font.getTypefacePtr();
        auto& box = boxes[face.get()];

        if (box.isEmpty())
        {
            juce::Array<int> glyphs;
            juce::Array<float> offsets;
            face->getGlyphPositions (juce::String::charToString ((juce::juce_wchar) 0x10fffd), glyphs, offsets);
            box = outline (*face, glyphs.getFirst());
            if (box.isEmpty())
                ADD_FAILURE() << face->getName() << " draws nothing for a missing character, which this count cannot see";
        }

        return outline (*face, glyph) == box;
    }

    std::map<juce::Typeface*, juce::String> boxes;
};

} // namespace TestSupport
