// The update checker's state file: where it lives, its exact text, and how
// every unreadable or hostile form falls back to the defaults.

#include "support/UpdateTestSupport.h"

#include <gtest/gtest.h>

using namespace UpdateTestSupport;
namespace T = Ltc::UpdateCheckerTesting;

namespace
{
    class UpdateStateFile : public ::testing::Test
    {
    protected:
        ScopedUserHome home;

        void putFile (const juce::String& text)
        {
            const auto f = T::stateFile();
            ASSERT_TRUE (f.getParentDirectory().createDirectory());
            ASSERT_TRUE (f.replaceWithText (text));
        }
    };
}

TEST_F (UpdateStateFile, LivesInTheApplicationDataFolderAndStartsEmpty)
{
    const auto expected = home.dir.getChildFile (".config/Tessmar Timecode Tool/update-check.json");
    EXPECT_EQ (T::stateFile(), expected);
    EXPECT_FALSE (expected.getParentDirectory().exists());   // locating it touches nothing

    EXPECT_TRUE (T::readState().isVoid());
    EXPECT_EQ (T::readLastCheckMs(), 0);
    EXPECT_EQ (T::readIgnoredVersion(), "");

    T::writeState (42, "2.7");
    EXPECT_TRUE (expected.existsAsFile());
    EXPECT_EQ (T::readLastCheckMs(), 42);
    EXPECT_EQ (T::readIgnoredVersion(), "2.7");
}

TEST_F (UpdateStateFile, WrittenTextIsFourCrLfLinesAndTimesRoundTripExactly)
{
    const juce::int64 times[] = { 0, 1, -5, 1700000000123, (juce::int64 (1) << 53) - 1 };

    for (const auto t : times)
    {
        T::writeState (t, "2.7 \"beta\"");

        juce::MemoryBlock raw;
        ASSERT_TRUE (T::stateFile().loadFileAsData (raw));
        const auto text = raw.toString();
        SCOPED_TRACE (text);

        ASSERT_GE (raw.getSize(), 3u);
        EXPECT_NE ((unsigned char) raw[0], 0xef) << "no byte-order mark";
        EXPECT_FALSE (text.endsWith ("\n"));
        EXPECT_EQ (text.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1) << "every line end is CR LF";

        juce::StringArray lines;
        lines.addTokens (text.replace ("\r\n", "\x01"), "\x01", "");
        ASSERT_EQ (lines.size(), 4);
        EXPECT_EQ (lines[0], "{");
        EXPECT_TRUE (lines[1].startsWith ("  \"lastCheckMs\": ") && lines[1].endsWith (","));
        EXPECT_EQ (lines[2], "  \"ignoredVersion\": \"2.7 \\\"beta\\\"\"");
        EXPECT_EQ (lines[3], "}");

        EXPECT_EQ (T::readLastCheckMs(), t);
        EXPECT_EQ (T::readIgnoredVersion(), "2.7 \"beta\"");
    }
}

TEST_F (UpdateStateFile, StoredTimesTruncateTowardZeroInAnyNumberForm)
{
    struct Case { const char* stored; juce::int64 expected; };
    const Case cases[] = {
        { "1.9", 1 }, { "-2.5", -2 }, { "1700000000000", 1700000000000 }, { "1.7e12", 1700000000000 },
        { "-9.223372036854775808e18", std::numeric_limits<juce::int64>::min() },
        // Beyond the 64-bit range, or not finite: read as no check at all.
        { "9.3e18", 0 }, { "-9.3e18", 0 }, { "1e400", 0 }, { "-1e400", 0 },
        { "\"soon\"", 0 }, { "true", 1 }, { "null", 0 }, { "[5]", 0 },
        // Digit runs the framework's parser would overflow on: the file is refused whole.
        { "12345678901234567890", 0 }, { "1e1234567890", 0 },
    };

    for (const auto& c : cases)
    {
        putFile (juce::String ("{\"lastCheckMs\": ") + c.stored + ", \"ignoredVersion\": \"\"}");
        EXPECT_EQ (T::readLastCheckMs(), c.expected) << c.stored;
    }
}

TEST_F (UpdateStateFile, UnreadableFormsGiveTheDefaults)
{
    const juce::String texts[] = {
        "", "[1, 2]", "5", "\"text\"", "{ broken", "not json at all",
        "{\"lastCheckMs\": 5, \"ignoredVersion\": \"x\"",
        juce::String::repeatedString ("[", 65536),                        // within the size bound, but would exhaust the stack
        "{\"a\":" + juce::String::repeatedString ("{\"a\":", 32) + "1" + juce::String::repeatedString ("}", 33),
        "{\"lastCheckMs\": 5, \"pad\": \"" + juce::String::repeatedString ("x", 70000) + "\"}",   // far too large
    };

    for (const auto& text : texts)
    {
        putFile (text);
        EXPECT_TRUE (T::readState().isVoid()) << text.substring (0, 60);
        EXPECT_EQ (T::readLastCheckMs(), 0);
        EXPECT_EQ (T::readIgnoredVersion(), "");
    }

    // An object without the two members.
    putFile ("{\"other\": 1}");
    EXPECT_EQ (T::readLastCheckMs(), 0);
    EXPECT_EQ (T::readIgnoredVersion(), "");

    // A directory in place of the file.
    T::stateFile().deleteFile();
    ASSERT_TRUE (T::stateFile().createDirectory());
    EXPECT_TRUE (T::readState().isVoid());
    EXPECT_EQ (T::readLastCheckMs(), 0);
}

TEST_F (UpdateStateFile, NestingUpToTheLimitIsStillRead)
{
    // 32 levels in all: the state object and 31 nested arrays.
    putFile ("{\"lastCheckMs\": 7, \"deep\": " + juce::String::repeatedString ("[", 31)
             + juce::String::repeatedString ("]", 31) + "}");
    EXPECT_EQ (T::readLastCheckMs(), 7);
}

TEST_F (UpdateStateFile, WritingReplacesTheWholeFile)
{
    putFile ("{\"lastCheckMs\": 5, \"ignoredVersion\": \"2.7\", \"extra\": true}");
    EXPECT_EQ (T::readLastCheckMs(), 5);

    T::writeState (T::readLastCheckMs(), "2.8");

    const auto state = T::readState();
    ASSERT_TRUE (state.isObject());
    EXPECT_FALSE (state.hasProperty ("extra"));
    EXPECT_EQ (state.getDynamicObject()->getProperties().size(), 2);
    EXPECT_EQ (T::readIgnoredVersion(), "2.8");
}
