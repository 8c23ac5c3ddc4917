// Bounds on outside JSON before the framework's parser sees it: nesting
// depth, size, and number lengths that would overflow inside the parser.

#include "update/BoundedJson.h"

#include <gtest/gtest.h>

namespace
{
    juce::String nested (int levels, const char* open = "[", const char* close = "]")
    {
        return juce::String::repeatedString (open, levels) + juce::String::repeatedString (close, levels);
    }

    juce::String nestedObjects (int levels)
    {
        return juce::String::repeatedString ("{\"a\":", levels - 1) + "{}" + juce::String::repeatedString ("}", levels - 1);
    }
}

TEST (UpdateJsonBounds, TableOfTexts)
{
    struct Case { juce::String text; bool within; };
    const Case cases[] = {
        { "{\"latest_version\": \"2.7\", \"notes\": [\"a\", \"b\"]}", true },
        { nested (32), true },
        { nested (33), false },
        { nestedObjects (32), true },
        { nestedObjects (33), false },
        { "[" + nested (31, "{\"a\":[", "]}") + "]", false },                 // mixed kinds count alike
        { "{\"a\": \"" + juce::String::repeatedString ("[", 100) + "\"}", true }, // brackets inside strings
        { "{\"a\": '" + juce::String::repeatedString ("[", 100) + "'}", true },   // the parser's single quotes too
        { "['\"', " + nested (40) + "]", false },                          // a quote inside the other quotes
        { "[\"\\\"" + juce::String::repeatedString ("[", 40) + "\"]", true },  // escaped quote stays in the string
        { "[\"\\\\\", " + nested (40) + "]", false },                      // escaped backslash ends before the quote
        { nested (100000), false },
        { "[123456789012345678]", true },                                  // 18 digits
        { "[1234567890123456789]", false },                                // 19 digits overflow the parser
        { "[-123456789012345678]", true },
        { "[0.12345678901234567890123456789]", true },                     // fraction digits are not accumulated
        { "[1.5e123456789]", true },
        { "[1.5e1234567890]", false },                                     // exponent overflows an int
        { "[1E-123456789]", true },
        { "[1e+1234567890]", false },
        { "[-x]", false },                                                 // read as a digit after the minus
        { "[- 5]", true },
        { "[\"-x\", \"12345678901234567890\"]", true },                    // inside strings nothing counts
        { "{\"pad\": \"" + juce::String::repeatedString ("x", 65536 - 11) + "\"}", true },
        { "{\"pad\": \"" + juce::String::repeatedString ("x", 65536 - 10) + "\"}", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Ltc::isWithinJsonBounds (c.text), c.within) << c.text.substring (0, 80);
}

TEST (UpdateJsonBounds, ParsesWhatIsWithinAndRefusesTheRest)
{
    const auto parsed = Ltc::parseBoundedJson ("{\"latest_version\": \"2.7\", \"n\": 5}");
    ASSERT_TRUE (parsed.isObject());
    EXPECT_EQ (parsed.getProperty ("latest_version", {}).toString(), "2.7");

    const auto deepest = Ltc::parseBoundedJson (nested (32));
    EXPECT_TRUE (deepest.isArray());

    EXPECT_TRUE (Ltc::parseBoundedJson (nested (33)).isVoid());
    EXPECT_TRUE (Ltc::parseBoundedJson ("[99999999999999999999999999]").isVoid());
}
