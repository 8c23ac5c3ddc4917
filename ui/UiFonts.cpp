#include "ui/UiFonts.h"

// The same FreeType the framework draws with.
#include <ft2build.h>
#include FT_FREETYPE_H

namespace Ltc::UiFonts
{

const char* const iconTypefaceName = "Tessmar Icons";

juce::Font font (float height, bool bold)
{
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}

juce::Font iconFont (float height)
{
    return juce::Font (iconTypefaceName, height, juce::Font::plain);
}

namespace
{
    juce::Path outlineOf (juce::Typeface& face, juce::juce_wchar c)
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        face.getGlyphPositions (juce::String::charToString (c), glyphs, offsets);

        juce::Path outline;

        if (! glyphs.isEmpty())
            face.getOutlineForGlyph (glyphs.getFirst(), outline);

        return outline;
    }

    // The framework dereferences a face that FreeType could not open, or one
    // without a Unicode character map, so the data is checked here first.
    bool isUsableFont (const juce::MemoryBlock& data, juce::juce_wchar probe)
    {
        FT_Library library = nullptr;

        if (data.isEmpty() || FT_Init_FreeType (&library) != 0)
            return false;

        bool usable = false;
        FT_Face face = nullptr;

        if (FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data.getData()), (FT_Long) data.getSize(), 0, &face) == 0)
        {
            usable = FT_Select_Charmap (face, FT_ENCODING_UNICODE) == 0
                  && FT_Get_Char_Index (face, (FT_ULong) probe) != 0;
            FT_Done_Face (face);
        }

        FT_Done_FreeType (library);
        return usable;
    }
}

bool hasRealGlyph (juce::Typeface& face, juce::juce_wchar c)
{
    const auto outline = outlineOf (face, c);
    return ! outline.isEmpty() && outline.toString() != outlineOf (face, 0x10fffd).toString();
}

juce::Typeface::Ptr loadFace (const juce::File& file, juce::juce_wchar probe)
{
    juce::MemoryBlock data;

    if (! file.existsAsFile() || ! file.loadFileAsData (data) || ! isUsableFont (data, probe))
        return {};

    // The framework keeps its own copy of the data. A .ttc gives its first face.
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

Faces loadSystemFaces()
{
    const juce::File fonts ("/usr/share/fonts/truetype");
    Faces f;
    f.plain = loadFace (fonts.getChildFile ("wqy/wqy-microhei.ttc"), 0x4e2d);            // 中
    f.bold = loadFace (fonts.getChildFile ("dejavu/DejaVuSans-Bold.ttf"), 'A');
    f.icons = loadFace (fonts.getChildFile ("ancient-scripts/Symbola_hint.ttf"), 0x29c9); // ⧉
    return f;
}

//==============================================================================
FontLookAndFeel::FontLookAndFeel (Faces facesIn) : faces (std::move (facesIn)) {}

juce::Typeface::Ptr FontLookAndFeel::getTypefaceForFont (const juce::Font& f)
{
    const auto name = f.getTypefaceName();

    if (name == juce::Font::getDefaultSansSerifFontName())
    {
        if (auto face = f.isBold() ? faces.bold : faces.plain)
            return face;
    }
    else if (name == iconTypefaceName)
    {
        if (faces.icons != nullptr)
            return faces.icons;

        juce::Font fallback (f);
        fallback.setTypefaceName (juce::Font::getDefaultSansSerifFontName());
        return juce::LookAndFeel_V4::getTypefaceForFont (fallback);
    }

    return juce::LookAndFeel_V4::getTypefaceForFont (f);
}

juce::Font FontLookAndFeel::getAlertWindowTitleFont()
{
    return font (juce::LookAndFeel_V4::getAlertWindowTitleFont().getHeight());
}

//==============================================================================
class Scope::Installed
{
public:
    Installed() : lookAndFeel (loadSystemFaces())
    {
        previousDefault = &juce::LookAndFeel::getDefaultLookAndFeel();
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        // Faces looked up before now are cached under the same names.
        juce::Typeface::clearTypefaceCache();
    }

    ~Installed()
    {
        // Someone else may have become the default meanwhile: leave theirs.
        if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
            juce::LookAndFeel::setDefaultLookAndFeel (previousDefault.get());

        juce::Typeface::clearTypefaceCache();
    }

private:
    FontLookAndFeel lookAndFeel;
    juce::WeakReference<juce::LookAndFeel> previousDefault;
};

Scope::Scope() = default;
Scope::~Scope() = default;

} // namespace Ltc::UiFonts
