#pragma once

// The fonts of every window the plug-in shows (editor, time display, settings,
// update alert). The framework's default face on Linux, DejaVu Sans, has no
// Chinese and no "⧉", and the framework finds every font's face through the
// *default* look-and-feel, with no per-glyph fallback. So while any of our
// windows exists, a look-and-feel of ours is the default one and maps:
//   the default sans-serif face, bold  -> DejaVu Sans Bold (Latin and digits),
//                                         its missing characters (Chinese) from
//                                         WenQuanYi Micro Hei
//   the default sans-serif face, any other style -> WenQuanYi Micro Hei
//                                         (Chinese and Latin)
//   the icon face                      -> Symbola (☀ ☾ ⚙ ⧉)
// The framework asks for bold by itself in places (tooltips, menu headings),
// so every style must reach Chinese. The faces are read from their files once
// per process. A face whose file is missing or unreadable stays the
// framework's default (bold falls back to the plain face).

#include <juce_gui_basics/juce_gui_basics.h>

namespace Ltc::UiFonts
{

// The fonts to draw with; they show our faces while a Scope exists.
juce::Font font (float height, bool bold = false);
juce::Font iconFont (float height);

// The typeface name that iconFont uses.
extern const char* const iconTypefaceName;

// The faces in use; each may be null (file missing), meaning the default face.
struct Faces
{
    juce::Typeface::Ptr plain, bold, icons;
};

// True when the face draws c with a glyph of its own: its outline differs from
// the one the face draws for a character no font has (U+10FFFD), the box.
bool hasRealGlyph (juce::Typeface& face, juce::juce_wchar c);

// Reads a font file into a typeface; null when the file is missing, is not a
// font FreeType can open, or has no glyph for the probe character.
juce::Typeface::Ptr loadFace (const juce::File& file, juce::juce_wchar probe);

// The faces from the system's font files, read anew.
Faces loadSystemFaces();

// The same faces, read at the first call and kept until the framework shuts
// down (message thread only).
const Faces& systemFaces();

// The look-and-feel that maps the faces. Also the alert windows' title font:
// plain, because no bold face here has Chinese.
class FontLookAndFeel : public juce::LookAndFeel_V4
{
public:
    explicit FontLookAndFeel (Faces faces);

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& f) override;
    juce::Font getAlertWindowTitleFont() override;

private:
    Faces faces;
};

// Holds the font layer installed: the first Scope makes it the default
// look-and-feel, the last one to go restores the previous default (the host's,
// if it had set one). Message thread only. Every look-and-feel and window of
// ours holds one, declared before anything that draws text.
class Scope
{
public:
    Scope();
    ~Scope();

private:
    class Installed;
    juce::SharedResourcePointer<Installed> installed;

    JUCE_DECLARE_NON_COPYABLE (Scope)
};

} // namespace Ltc::UiFonts
