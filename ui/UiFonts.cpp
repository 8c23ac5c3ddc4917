#include "ui/UiFonts.h"

#include "ui/FallbackTypeface.h"

// The same FreeType the framework draws with.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <optional>
#include <vector>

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

    // The characters a font's (first) face has, in ascending order; nullopt
    // when FreeType cannot open it or it has no Unicode character map, which
    // the framework would dereference.
    std::optional<std::vector<juce::juce_wchar>> charactersOf (const juce::MemoryBlock& data)
    {
        FT_Library library = nullptr;

        if (data.isEmpty() || FT_Init_FreeType (&library) != 0)
            return std::nullopt;

        std::optional<std::vector<juce::juce_wchar>> characters;
        FT_Face face = nullptr;

        if (FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data.getData()), (FT_Long) data.getSize(), 0, &face) == 0)
        {
            if (FT_Select_Charmap (face, FT_ENCODING_UNICODE) == 0)
            {
                characters.emplace();
                FT_UInt glyph = 0;

                for (auto c = FT_Get_First_Char (face, &glyph); glyph != 0; c = FT_Get_Next_Char (face, c, &glyph))
                    characters->push_back ((juce::juce_wchar) c);

                std::sort (characters->begin(), characters->end());
            }

            FT_Done_Face (face);
        }

        FT_Done_FreeType (library);
        return characters;
    }

    struct FontFile
    {
        juce::Typeface::Ptr face;
        std::vector<juce::juce_wchar> characters;
    };

    // Null face when the file is missing, is not a font FreeType can open, or
    // has no glyph for the probe character.
    FontFile readFont (const juce::File& file, juce::juce_wchar probe)
    {
        juce::MemoryBlock data;

        if (! file.existsAsFile() || ! file.loadFileAsData (data))
            return {};

        auto characters = charactersOf (data);

        if (! characters || ! std::binary_search (characters->begin(), characters->end(), probe))
            return {};

        // The framework keeps its own copy of the data. A .ttc gives its first face.
        return { juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize()), std::move (*characters) };
    }

    // The system's faces, read once per process: at the first window, kept
    // until the framework shuts down. (Read at every opening, their 9 MB made
    // an editor take up to half a second to appear.)
    class SystemFaces : public juce::DeletedAtShutdown
    {
    public:
        ~SystemFaces() override { clearSingletonInstance(); }

        const Faces faces = loadSystemFaces();

        JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (SystemFaces)
    };

    JUCE_IMPLEMENT_SINGLETON (SystemFaces)
}

bool hasRealGlyph (juce::Typeface& face, juce::juce_wchar c)
{
    const auto outline = outlineOf (face, c);
    return ! outline.isEmpty() && outline.toString() != outlineOf (face, 0x10fffd).toString();
}

juce::Typeface::Ptr loadFace (const juce::File& file, juce::juce_wchar probe)
{
    return readFont (file, probe).face;
}

Faces loadSystemFaces()
{
    const juce::File fonts ("/usr/share/fonts/truetype");
    auto plain = readFont (fonts.getChildFile ("wqy/wqy-microhei.ttc"), 0x4e2d);            // 中
    auto bold = readFont (fonts.getChildFile ("dejavu/DejaVuSans-Bold.ttf"), 'A');
    auto icons = readFont (fonts.getChildFile ("ancient-scripts/Symbola_hint.ttf"), 0x29c9); // ⧉

    Faces f;
    f.plain = plain.face;
    f.icons = icons.face;

    // Bold Latin, and what the bold face lacks (Chinese) from the plain one.
    if (bold.face != nullptr && plain.face != nullptr)
        f.bold = new FallbackTypeface (bold.face, std::move (bold.characters), plain.face);
    else
        f.bold = bold.face != nullptr ? bold.face : plain.face;

    return f;
}

const Faces& systemFaces()
{
    return SystemFaces::getInstance()->faces;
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
    Installed() : lookAndFeel (systemFaces())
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
