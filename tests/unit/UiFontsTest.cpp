/*
 * Tests the editor's font layer. While at least one UiFonts::Scope exists, a look-and-feel is
 * installed whose font, bold font and icon font come from faces loaded from system files. The
 * faces stay cached for the process, and when the last scope ends the previous default
 * look-and-feel returns. The bold face is compared glyph by glyph, by outline and advance, with
 * the bold file loaded alone and with the plain face. loadFace must reject missing, broken or
 * unsuitable files, and a FontLookAndFeel with no faces must still yield a face with real glyphs.
 */
#include "support/UiTestSupport.h"
#include "ui/UiFonts.h"

#include <gtest/gtest.h>

namespace UiFonts = Ltc::UiFonts;

namespace
{
    // Glyph numbers differ between faces, so glyphs from two faces are compared by the text of
    // their outline paths.
    juce::String outline (juce::Typeface& face, int glyph)
    {
        juce::Path path;
        face.getOutlineForGlyph (glyph, path);
        return path.toString();
    }

    // offsets has one more entry than numbers, the last being the end of the run; offsets[i + 1]
    // and getLast below rely on this.
    struct Glyphs
    {
        juce::Array<int> numbers;
        juce::Array<float> offsets;
    };

    Glyphs glyphsOf (juce::Typeface& face, const juce::String& text)
    {
        Glyphs g;
        face.getGlyphPositions (text, g.numbers, g.offsets);
        return g;
    }
}

// The framework asks for bold by itself (tooltips, menu headings): the bold
// face draws Latin in bold and takes what it lacks, Chinese, from the plain
// face, each run with its own advances.
TEST (UiFonts, BoldDrawsLatinInBoldAndChineseFromThePlainFace)
{
    // The Scope must exist for font() to return the loaded faces rather than the framework's
    // default.
    const UiFonts::Scope fonts;
    auto bold = UiFonts::font (20.0f, true).getTypefacePtr();
    auto plain = UiFonts::font (20.0f).getTypefacePtr();
    const auto& faces = UiFonts::systemFaces();
    ASSERT_NE (faces.plain, nullptr);

    const auto latin = juce::String ("AV Tool ");
    const auto chinese = juce::String::fromUTF8 ("重置已运行时间");
    // The string is 8 Latin characters, then 7 Chinese, then "1", which checks that text after the
    // Chinese run goes back to the bold face.
    const auto mixed = glyphsOf (*bold, latin + chinese + "1");
    // One glyph per character keeps mixed indices in step with the separate Latin and Chinese
    // runs.
    ASSERT_EQ (mixed.numbers.size(), latin.length() + chinese.length() + 1);

    // DejaVu Sans Bold as loaded, without the fallback.
    auto boldAlone = UiFonts::loadFace (juce::File ("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"), 'A');
    ASSERT_NE (boldAlone, nullptr);
    const auto latinAlone = glyphsOf (*boldAlone, latin);
    const auto chineseAlone = glyphsOf (*plain, chinese);

    for (int i = 0; i < latin.length(); ++i)
    {
        EXPECT_EQ (outline (*bold, mixed.numbers[i]), outline (*boldAlone, latinAlone.numbers[i])) << i;
        // The bold face's kerning shows in these offsets, so a match means the Latin run keeps the
        // bold face's own advances.
        EXPECT_FLOAT_EQ (mixed.offsets[i + 1], latinAlone.offsets[i + 1]) << "kerning and advances of the bold face, " << i;
    }

    for (int i = 0; i < chinese.length(); ++i)
    {
        const auto n = latin.length() + i;
        EXPECT_EQ (outline (*bold, mixed.numbers[n]), outline (*plain, chineseAlone.numbers[i])) << i;
        EXPECT_TRUE (UiFonts::hasRealGlyph (*plain, chinese[i]));
        // Chinese offsets are measured from where the Latin run ends. For i = 0 this is offsets[9]
        // - offsets[8], the plain face's advance for the first character.
        EXPECT_FLOAT_EQ (mixed.offsets[n + 1] - mixed.offsets[latin.length()], chineseAlone.offsets[i + 1]) << i;
    }

    EXPECT_FLOAT_EQ (bold->getStringWidth (latin + chinese + "1"), mixed.offsets.getLast());
    // Ascent comes from the bold face, so fallback glyphs do not change the line metrics.
    EXPECT_EQ (bold->getAscent(), boldAlone->getAscent());
    EXPECT_EQ (outline (*bold, mixed.numbers.getLast()), outline (*boldAlone, glyphsOf (*boldAlone, "1").numbers[0]));
}

// Reading the 9 MB of font files again at every opening made an editor take
// up to half a second to appear.
TEST (UiFonts, FacesAreReadOncePerProcess)
{
    // The pointers hold references, so the first faces stay alive and a match below cannot come
    // from a reused address.
    juce::Typeface::Ptr first[3];

    {
        const UiFonts::Scope fonts;
        first[0] = UiFonts::font (20.0f).getTypefacePtr();
        first[1] = UiFonts::font (20.0f, true).getTypefacePtr();
        first[2] = UiFonts::iconFont (20.0f).getTypefacePtr();
    }

    const UiFonts::Scope again;
    // The same typeface pointers in a second scope mean the faces were not loaded again.
    EXPECT_EQ (UiFonts::font (20.0f).getTypefacePtr(), first[0]);
    EXPECT_EQ (UiFonts::font (20.0f, true).getTypefacePtr(), first[1]);
    EXPECT_EQ (UiFonts::iconFont (20.0f).getTypefacePtr(), first[2]);
}

TEST (UiFonts, InstalledWhileAnyScopeExistsThenThePreviousDefaultReturns)
{
    juce::LookAndFeel_V4 hostDefault;
    // This look-and-feel is made the default before any scope, and it must be the default again
    // after the scopes end.
    juce::LookAndFeel::setDefaultLookAndFeel (&hostDefault);

    {
        auto first = std::make_unique<UiFonts::Scope>();
        auto* ours = &juce::LookAndFeel::getDefaultLookAndFeel();
        EXPECT_NE (ours, &hostDefault);
        EXPECT_EQ (UiFonts::font (20.0f).getTypefacePtr()->getName(), "WenQuanYi Micro Hei");
        EXPECT_EQ (UiFonts::font (20.0f, true).getTypefacePtr()->getName(), "DejaVu Sans");
        EXPECT_TRUE (UiFonts::font (20.0f, true).getTypefacePtr()->getStyle().containsIgnoreCase ("bold"));
        EXPECT_EQ (UiFonts::iconFont (20.0f).getTypefacePtr()->getName(), "Symbola");

        {
            // A nested scope keeps the look-and-feel already installed rather than installing
            // another.
            const UiFonts::Scope second;
            EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), ours);
        }

        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), ours) << "the first scope still holds it";
    }

    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &hostDefault);
    EXPECT_NE (UiFonts::font (20.0f).getTypefacePtr()->getName(), "WenQuanYi Micro Hei") << "the cache was cleared";

    // This clears the default so it does not point at hostDefault once that local is destroyed.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

TEST (UiFonts, MissingOrBrokenFontFilesLeaveTheDefaultFace)
{
    const juce::TemporaryFile garbage (".ttf");
    ASSERT_TRUE (garbage.getFile().replaceWithText ("not a font"));

    EXPECT_EQ (UiFonts::loadFace (juce::File ("/nonexistent/font.ttf"), 'A'), nullptr);
    EXPECT_EQ (UiFonts::loadFace (garbage.getFile(), 'A'), nullptr);
    // loadFace keeps a face only if it has a real glyph for the probe character, so the bold Latin
    // file fails a probe it does not contain.
    EXPECT_EQ (UiFonts::loadFace (juce::File ("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"), 0x4e2d), nullptr)
        << "a face without the probe character is not taken";

    // An empty face set leaves the look-and-feel only the framework's fallback for every request.
    UiFonts::FontLookAndFeel noFaces ({});

    for (const auto& f : { UiFonts::font (20.0f), UiFonts::font (20.0f, true), UiFonts::iconFont (20.0f) })
    {
        const auto face = noFaces.getTypefaceForFont (f);
        ASSERT_NE (face, nullptr);
        // A real glyph for 'A' shows that the fallback face can draw text.
        EXPECT_TRUE (UiFonts::hasRealGlyph (*face, 'A')) << face->getName();
    }
}
