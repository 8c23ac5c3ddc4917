/*
 * Each character of a text is drawn by one of two faces. The text is split into runs of characters
 * that the primary face has or lacks, and each run is passed to the matching face. Fallback glyph
 * numbers are shifted up by fallbackGlyphs, so the outline and edge-table calls can send a glyph
 * back to its face from the number alone. Line metrics always come from the primary face.
 */
#include "ui/FallbackTypeface.h"

#include <algorithm>

namespace Ltc::UiFonts
{

FallbackTypeface::FallbackTypeface (juce::Typeface::Ptr primaryFace, std::vector<juce::juce_wchar> characters,
                                    juce::Typeface::Ptr fallbackFace)
    : juce::Typeface (primaryFace->getName(), primaryFace->getStyle()),
      primary (std::move (primaryFace)),
      fallback (std::move (fallbackFace)),
      primaryCharacters (std::move (characters))
{
}

float FallbackTypeface::getAscent() const { return primary->getAscent(); }
float FallbackTypeface::getDescent() const { return primary->getDescent(); }
float FallbackTypeface::getHeightToPointsFactor() const { return primary->getHeightToPointsFactor(); }

bool FallbackTypeface::primaryHas (juce::juce_wchar c) const
{
    // binary_search needs primaryCharacters sorted in ascending order; an unsorted list gives
    // wrong answers here.
    return std::binary_search (primaryCharacters.begin(), primaryCharacters.end(), c);
}

float FallbackTypeface::getStringWidth (const juce::String& text)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    getGlyphPositions (text, glyphs, offsets);
    // The last offset is where the final run ends, so it is the whole width; for empty text only
    // the leading 0 is there.
    return offsets.getLast();
}

void FallbackTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    // xOffsets gets one more entry than glyphs: entry i + 1 is where glyph i ends.
    xOffsets.add (0.0f);
    float x = 0.0f;

    for (auto t = text.getCharPointer(); ! t.isEmpty();)
    {
        // A run of characters that the same face draws.
        const auto start = t;
        const bool fromPrimary = primaryHas (*t);

        while (! t.isEmpty() && primaryHas (*t) == fromPrimary)
            ++t;

        juce::Array<int> runGlyphs;
        juce::Array<float> runOffsets;
        (fromPrimary ? primary : fallback)->getGlyphPositions (juce::String (start, t), runGlyphs, runOffsets);

        for (int i = 0; i < runGlyphs.size(); ++i)
        {
            glyphs.add (fromPrimary ? runGlyphs[i] : runGlyphs[i] + fallbackGlyphs);
            // A run's offsets start at 0, so x (the width of the earlier runs) places them in the
            // whole string. For example, after a first run 30 wide, a glyph ending at 12 in its
            // own run ends at 42.
            xOffsets.add (x + runOffsets[i + 1]);
        }

        x += runOffsets.getLast();
    }
}

bool FallbackTypeface::getOutlineForGlyph (int glyph, juce::Path& path)
{
    // Numbers at or above fallbackGlyphs came from the fallback face; subtracting the shift gives
    // that face its own glyph number back.
    return glyph >= fallbackGlyphs ? fallback->getOutlineForGlyph (glyph - fallbackGlyphs, path)
                                   : primary->getOutlineForGlyph (glyph, path);
}

juce::EdgeTable* FallbackTypeface::getEdgeTableForGlyph (int glyph, const juce::AffineTransform& transform, float fontHeight)
{
    return glyph >= fallbackGlyphs ? fallback->getEdgeTableForGlyph (glyph - fallbackGlyphs, transform, fontHeight)
                                   : primary->getEdgeTableForGlyph (glyph, transform, fontHeight);
}

} // namespace Ltc::UiFonts
