#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace Ltc::UiFonts
{

// A typeface that draws each character from its primary face when that face
// has the character, and from its fallback face otherwise: DejaVu Sans Bold
// has Latin but no Chinese, and the framework draws some texts in bold
// (tooltips, menu headings) whatever their language. Names, style and line
// metrics are the primary face's; each face keeps its own kerning within a run
// of its characters.
class FallbackTypeface final : public juce::Typeface
{
public:
    // primaryCharacters: every character the primary face has, in ascending order.
    FallbackTypeface (juce::Typeface::Ptr primary, std::vector<juce::juce_wchar> primaryCharacters,
                      juce::Typeface::Ptr fallback);

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyph, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyph, const juce::AffineTransform& transform, float fontHeight) override;

private:
    // The fallback face's glyph numbers are moved up by this, above every
    // number a face of the framework's gives (there, glyph number = character).
    static constexpr int fallbackGlyphs = 0x1000000;

    bool primaryHas (juce::juce_wchar c) const;

    juce::Typeface::Ptr primary, fallback;
    std::vector<juce::juce_wchar> primaryCharacters;

    JUCE_DECLARE_NON_COPYABLE (FallbackTypeface)
};

} // namespace Ltc::UiFonts
