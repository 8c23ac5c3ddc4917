// The update checker's state file: where it lives, its exact text, and how
// every unreadable or hostile form falls back to the defaults.

#include "support/UpdateTestSupport.h"
#include "update/BoundedJson.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace TestSupport;
using State = Ltc::UpdateState;

namespace
{
    class UpdateStateFile : public ::testing::Test
    {
    protected:
        ScopedUserHome home;

        void putFile (const juce::String& text)
        {
            const auto f = State::stateFile();
            ASSERT_TRUE (f.getParentDirectory().createDirectory());
            ASSERT_TRUE (f.replaceWithText (text));
        }
    };
}

TEST_F (UpdateStateFile, LivesInTheApplicationDataFolderAndStartsEmpty)
{
    const auto expected = home.dir.getChildFile (".config/Tessmar Timecode Tool/update-check.json");
    EXPECT_EQ (State::stateFile(), expected);
    EXPECT_FALSE (expected.getParentDirectory().exists());   // locating it touches nothing

    EXPECT_TRUE (State::readState().isVoid());
    EXPECT_EQ (State::readLastCheckMs(), 0);
    EXPECT_EQ (State::readIgnoredVersion(), "");

    State::writeState (42, "2.7");
    EXPECT_TRUE (expected.existsAsFile());
    EXPECT_EQ (State::readLastCheckMs(), 42);
    EXPECT_EQ (State::readIgnoredVersion(), "2.7");
}

TEST_F (UpdateStateFile, WrittenTextIsFourCrLfLinesAndTimesRoundTripExactly)
{
    const juce::int64 times[] = { 0, 1, -5, 1700000000123, (juce::int64 (1) << 53) - 1 };

    for (const auto t : times)
    {
        State::writeState (t, "2.7 \"beta\"");

        juce::MemoryBlock raw;
        ASSERT_TRUE (State::stateFile().loadFileAsData (raw));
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

        EXPECT_EQ (State::readLastCheckMs(), t);
        EXPECT_EQ (State::readIgnoredVersion(), "2.7 \"beta\"");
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
        EXPECT_EQ (State::readLastCheckMs(), c.expected) << c.stored;
    }
}

// Any other JSON value would otherwise come back as the framework's text for
// it ("[Array]", "1", an object's heap address) and be written back.
TEST_F (UpdateStateFile, AnIgnoredVersionThatIsNotTextReadsAsNone)
{
    struct Case { const char* stored; const char* expected; };
    const Case cases[] = {
        { "\"2.7\"", "2.7" }, { "\"\"", "" }, { "\"2.7 \\\"beta\\\"\"", "2.7 \"beta\"" },
        { "27", "" }, { "2.7", "" }, { "-1", "" }, { "1e300", "" },
        { "true", "" }, { "false", "" }, { "null", "" },
        { "[\"2.7\"]", "" }, { "[]", "" }, { "{\"version\": \"2.7\"}", "" }, { "{}", "" },
    };

    for (const auto& c : cases)
    {
        putFile (juce::String ("{\"lastCheckMs\": 5, \"ignoredVersion\": ") + c.stored + "}");
        EXPECT_EQ (State::readIgnoredVersion(), juce::String (c.expected)) << c.stored;
        EXPECT_EQ (State::readLastCheckMs(), 5) << c.stored;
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
        EXPECT_TRUE (State::readState().isVoid()) << text.substring (0, 60);
        EXPECT_EQ (State::readLastCheckMs(), 0);
        EXPECT_EQ (State::readIgnoredVersion(), "");
    }

    // An object without the two members.
    putFile ("{\"other\": 1}");
    EXPECT_EQ (State::readLastCheckMs(), 0);
    EXPECT_EQ (State::readIgnoredVersion(), "");

    // A directory in place of the file.
    State::stateFile().deleteFile();
    ASSERT_TRUE (State::stateFile().createDirectory());
    EXPECT_TRUE (State::readState().isVoid());
    EXPECT_EQ (State::readLastCheckMs(), 0);
}

// What else may stand at the path: only a regular file is read, and never
// more of it than the size bound, whatever its size claims. A FIFO blocked
// the message thread for good; a link to /dev/zero (size 0) grew the process
// by gigabytes.
TEST_F (UpdateStateFile, OnlyARegularFileIsReadAndNeverMoreThanTheBound)
{
    const auto f = State::stateFile();
    ASSERT_TRUE (f.getParentDirectory().createDirectory());
    const auto path = f.getFullPathName();

    // Each read runs on a thread of its own, so that a read that blocks
    // fails the test instead of hanging it; opening the FIFO's other end
    // then lets it finish. A read that still does not finish is abandoned.
    auto readsDefaultsPromptly = [path] (const char* what)
    {
        auto done = std::make_shared<std::promise<bool>>();
        auto result = done->get_future();
        std::thread ([done] { done->set_value (State::readState().isVoid()); }).detach();

        if (result.wait_for (std::chrono::seconds (10)) != std::future_status::ready)
        {
            ADD_FAILURE() << what << ": the read did not finish";
            const int writer = ::open (path.toRawUTF8(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close (writer);
            if (result.wait_for (std::chrono::seconds (10)) != std::future_status::ready)
                return;
        }

        EXPECT_TRUE (result.get()) << what;
    };

    ASSERT_EQ (::mkfifo (path.toRawUTF8(), 0600), 0);
    readsDefaultsPromptly ("FIFO");
    ASSERT_TRUE (f.deleteFile());

    const auto valid = f.getSiblingFile ("elsewhere.json");
    ASSERT_TRUE (valid.replaceWithText ("{\"lastCheckMs\": 9, \"ignoredVersion\": \"3.0\"}"));

    struct Link { const char* target; const char* what; };
    const Link links[] = {
        { "/dev/zero", "link to an endless device" },
        { "/dev/null", "link to an empty device" },
        { "/proc/self/maps", "link to a file whose size says 0" },
        { "missing.json", "dangling link" },
    };

    for (const auto& link : links)
    {
        ASSERT_EQ (::symlink (link.target, path.toRawUTF8()), 0) << link.what;
        readsDefaultsPromptly (link.what);
        ASSERT_EQ (::unlink (path.toRawUTF8()), 0);
    }

    // A link to a regular file is followed.
    ASSERT_EQ (::symlink (valid.getFullPathName().toRawUTF8(), path.toRawUTF8()), 0);
    EXPECT_EQ (State::readLastCheckMs(), 9);
    EXPECT_EQ (State::readIgnoredVersion(), "3.0");
    ASSERT_EQ (::unlink (path.toRawUTF8()), 0);

    // A file of exactly the bound is read; one byte more is not.
    const juce::String head = "{\"lastCheckMs\": 9, \"pad\": \"";
    const auto padded = [&] (int size) { return head + juce::String::repeatedString ("x", size - head.length() - 2) + "\"}"; };
    ASSERT_TRUE (f.replaceWithText (padded (Ltc::kMaxJsonBytes)));
    EXPECT_EQ (State::readLastCheckMs(), 9);
    ASSERT_TRUE (f.replaceWithText (padded (Ltc::kMaxJsonBytes + 1)));
    EXPECT_EQ (State::readLastCheckMs(), 0);
}

TEST_F (UpdateStateFile, NestingUpToTheLimitIsStillRead)
{
    // 32 levels in all: the state object and 31 nested arrays.
    putFile ("{\"lastCheckMs\": 7, \"deep\": " + juce::String::repeatedString ("[", 31)
             + juce::String::repeatedString ("]", 31) + "}");
    EXPECT_EQ (State::readLastCheckMs(), 7);
}

TEST_F (UpdateStateFile, WritingReplacesTheWholeFile)
{
    putFile ("{\"lastCheckMs\": 5, \"ignoredVersion\": \"2.7\", \"extra\": true}");
    EXPECT_EQ (State::readLastCheckMs(), 5);

    State::writeState (State::readLastCheckMs(), "2.8");

    const auto state = State::readState();
    ASSERT_TRUE (state.isObject());
    EXPECT_FALSE (state.hasProperty ("extra"));
    EXPECT_EQ (state.getDynamicObject()->getProperties().size(), 2);
    EXPECT_EQ (State::readIgnoredVersion(), "2.8");
}
