// Incoming messages handed straight to the bridge on the message thread, as
// the framework's receiver does: address space, rights, commands and the
// three timecode input styles.
#include "osc/OscTimecodeFormats.h"
#include "support/OscPeer.h"
#include "support/ProcessorHarness.h"
#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using juce::OSCMessage;
using Processor = TessmarLTCGeneratorAudioProcessor;
namespace P = Ltc::ParamIds;

namespace
{
    // These two non-finite floats check how commands and timecode treat arguments that are not
    // ordinary numbers; in the tables both NaN and infinity end up treated like a missing
    // argument.
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    // Records what the host hears: parameter changes and gestures, in order.
    struct HostEars : juce::AudioProcessorListener
    {
        // Each entry is a parameter's index and its normalised 0..1 value, in the order the host
        // was told; later checks compare against this order, e.g. frame rate row 5 arrives as 1.0
        // and level -30 dB as 0.5.
        std::vector<std::pair<int, float>> changes;
        // Counted separately so a test can require every change to come wrapped in exactly one
        // begin and one end.
        int gesturesBegun = 0, gesturesEnded = 0;

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            changes.emplace_back (index, value);
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gesturesBegun; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gesturesEnded; }
    };

    // Each test gets its own standalone processor; SetUp accepts root "h" with rights 7, so all
    // three right bits (1 transport, 2 settings, 4 timecode input, as RootsAndRights shows) are on
    // unless a test reconfigures.
    class OscInput : public ::testing::Test
    {
    protected:
        std::unique_ptr<Processor> processor = TestSupport::makeStandaloneProcessor();
        // Initialised from processor, so it must stay declared after processor: members are built
        // in declaration order.
        Ltc::OscManager& bridge = *ProcessorTestAccess::oscBridge (*processor);

        // Rights are matched to roots by position, so the defaults give "h" the value 7;
        // formatIndex picks the row of the timecode format table whose address word the bridge
        // listens for.
        void configure (juce::StringArray roots = { "h" }, juce::Array<int> rights = { 7 }, int formatIndex = 0,
                        bool enabled = true)
        {
            Ltc::OscManager::Config c;
            c.enabled = enabled;
            c.listenInterface = "127.0.0.1";
            c.listenPort = 0;
            c.targetHost = "";
            c.acceptedRoots = roots;
            c.rootPermissions = rights;
            c.formatIndex = formatIndex;
            bridge.setConfig (c);
        }

        void SetUp() override { configure(); }

        // Calls the bridge's handler directly on the test thread, so no socket or receiver thread
        // is involved and effects can be checked right after the call.
        void receive (const OSCMessage& m) { bridge.oscMessageReceived (m); }

        // Reads the parameter in its own units (dB, rate row, 0 or 1), which is why the
        // expectations below use -6.5 or 4 rather than normalised values.
        float raw (const char* id) const { return processor->readParam (id); }

        // The way the editor or the host would set a parameter.
        void setByUser (const char* id, float value) { TestSupport::setParam (*processor, id, value); }

        // The time handed over for jam sync, as text.
        juce::String published() const { return Ltc::timecodeToString (Ltc::unpackTimecode (processor->oscPacked.load())); }

        // Clearing both the flag and the packed word lets a following check tell whether the next
        // message published anything at all.
        void forgetPublication() { processor->oscValid = false; processor->oscPacked = 0; }
    };

    // Expected text for a plain, non-dropped timecode, in the same formatting that published()
    // uses.
    juce::String text (int h, int m, int s, int f) { return Ltc::timecodeToString ({ h, m, s, f, false }); }

    // The bytes as they are, valid UTF-8 or not, as a message from some other
    // source than the screened receiver could carry them.
    juce::String rawBytes (const char* bytes)
    {
        // The end pointer comes from strlen, so the string covers every byte up to the first zero,
        // including a multi-byte sequence cut short at the end.
        return juce::String (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + std::strlen (bytes)));
    }

    // before is set through the user path first and differs from after, so a command that did
    // nothing fails; rows that must be ignored use equal values.
    struct CommandCase
    {
        OSCMessage message;
        const char* param;
        float before;
        float after;
        const char* what;
    };
}

TEST_F (OscInput, CommandWordsSetTheirParameters)
{
    // Worked limits: frame rate 9 becomes row 5 and -2 row 0, 2.9 truncates to 2, and no argument
    // gives row 2; level -80 is held at -60 dB; jamSyncSource 7 becomes 2 and -1 becomes 0.
    const CommandCase cases[] = {
        { OSCMessage ("/h/run"), P::running, 0, 1, "run without argument" },
        { OSCMessage ("/h/run", 0), P::running, 1, 0, "run 0 pauses" },
        { OSCMessage ("/h/run", -3), P::running, 0, 1, "run with any non-zero value" },
        { OSCMessage ("/h/run", juce::String ("x")), P::running, 0, 1, "run with a string takes the default" },
        { OSCMessage ("/h/run", 0.4f), P::running, 1, 0, "run 0.4 truncates to 0" },
        { OSCMessage ("/h/run", notANumber), P::running, 0, 1, "run NaN takes the default" },
        { OSCMessage ("/h/pause", 1), P::running, 1, 0, "pause ignores its argument" },
        { OSCMessage ("/h/frameRate", 9), P::frameRate, 1, 5, "rate above the table" },
        { OSCMessage ("/h/frameRate", -2), P::frameRate, 1, 0, "rate below the table" },
        { OSCMessage ("/h/frameRate", 2.9f), P::frameRate, 4, 2, "float rate truncates" },
        { OSCMessage ("/h/frameRate"), P::frameRate, 4, 2, "rate defaults to 25" },
        { OSCMessage ("/h/frameRate", 3.0e9f), P::frameRate, 1, 5, "rate beyond int32 saturates high" },
        { OSCMessage ("/h/frameRate", -3.0e9f), P::frameRate, 4, 0, "rate beyond int32 saturates low" },
        { OSCMessage ("/h/frameRate", inf), P::frameRate, 4, 2, "infinite rate counts as missing" },
        { OSCMessage ("/h/level"), P::outputLevelDb, -12, 0, "level without argument is 0 dB" },
        { OSCMessage ("/h/level", -80), P::outputLevelDb, -12, -60, "level limited by its range" },
        { OSCMessage ("/h/level", -6.5f), P::outputLevelDb, -12, -6.5f, "level in dB" },
        { OSCMessage ("/h/level", 1.0e30f), P::outputLevelDb, -12, 0, "huge level" },
        { OSCMessage ("/h/level", -1.0e30f), P::outputLevelDb, -12, -60, "huge negative level" },
        { OSCMessage ("/h/level", notANumber), P::outputLevelDb, -12, 0, "NaN level counts as missing" },
        { OSCMessage ("/h/language", 0), P::language, 1, 0, "English" },
        { OSCMessage ("/h/language", 5), P::language, 0, 1, "Chinese" },
        { OSCMessage ("/h/language", -1), P::language, 1, 0, "negative switches off" },
        { OSCMessage ("/h/language"), P::language, 0, 1, "language defaults to Chinese" },
        { OSCMessage ("/h/theme", 0), P::darkTheme, 1, 0, "light theme" },
        { OSCMessage ("/h/theme"), P::darkTheme, 0, 1, "theme defaults to dark" },
        { OSCMessage ("/h/mtcOutput", 0), P::mtcOutput, 1, 0, "MTC output off" },
        { OSCMessage ("/h/mtcOutput", 0.9f), P::mtcOutput, 1, 0, "0.9 truncates to off" },
        { OSCMessage ("/h/jamSync", 1), P::jamSync, 0, 1, "jam sync on" },
        { OSCMessage ("/h/jamSync"), P::jamSync, 1, 0, "jam sync defaults to off" },
        { OSCMessage ("/h/jamSyncSource", 2), P::jamSyncSource, 0, 2, "OSC source" },
        { OSCMessage ("/h/jamSyncSource", 7), P::jamSyncSource, 0, 2, "source above range" },
        { OSCMessage ("/h/jamSyncSource", -1), P::jamSyncSource, 2, 0, "source below range" },
        { OSCMessage ("/h/jamSyncSource"), P::jamSyncSource, 2, 0, "source defaults to LTC" },
        { OSCMessage ("/h/run/more/parts"), P::running, 0, 1, "parts after the word are not looked at" },
        { OSCMessage ("/h//run/"), P::running, 0, 1, "empty elements are dropped" },
        { OSCMessage ("/h/Run"), P::running, 0, 0, "words are case-sensitive" },
        { OSCMessage ("/h/start"), P::running, 0, 0, "unknown word" },
        { OSCMessage ("/h"), P::running, 0, 0, "root alone" },
        { OSCMessage ("/H/run"), P::running, 0, 0, "roots are case-sensitive" },
        { OSCMessage ("/other/run"), P::running, 0, 0, "root not accepted" },
        { OSCMessage ("/h/smpte/run"), P::running, 0, 0, "the format's word is never a command" },
        { OSCMessage ("/h/td"), P::running, 0, 0, "another format's word is just unknown" },
    };

    // All rows share one processor, so each row first restores its parameter; without that a row
    // could pass on the previous row's result.
    for (const auto& c : cases)
    {
        setByUser (c.param, c.before);
        receive (c.message);
        // The tolerance absorbs rounding from the normalised round trip for values such as -6.5
        // dB.
        EXPECT_NEAR (raw (c.param), c.after, 1.0e-4f) << c.what;
    }
}

TEST_F (OscInput, RootsAndRights)
{
    struct Case
    {
        juce::StringArray roots;
        juce::Array<int> rights;
        bool enabled;
        bool runs;
        bool setsRate;
        const char* what;
    };
    // Worked cases: with roots x and cue and rights 0 and 3, cue takes index 1 and value 3, so
    // both run and frame rate work; with three roots and two rights, cue has no entry and nothing
    // is allowed.
    const Case cases[] = {
        { { "cue" }, { 1 }, true, true, false, "transport only" },
        { { "cue" }, { 2 }, true, false, true, "settings only" },
        { { "cue" }, { 4 }, true, false, false, "timecode input only" },
        { { "cue" }, { -1 }, true, false, false, "negative refuses the root though all bits are set" },
        { { "a", "b", "cue" }, { 7, 7 }, true, false, false, "no entry at the root's index" },
        { { "cue", "cue" }, { 0, 7 }, true, false, false, "the first equal entry counts" },
        { { "x", "cue" }, { 0, 3 }, true, true, true, "index matched by position" },
        { { "cue" }, { 7 }, false, false, false, "disabled bridge ignores everything" },
    };

    for (const auto& c : cases)
    {
        // Reconfigured per row, then running set to 0 and frame rate to row 1, so both the
        // transport and the settings effect can be seen.
        configure (c.roots, c.rights, 0, c.enabled);
        setByUser (P::running, 0);
        setByUser (P::frameRate, 1);
        // The doubled and trailing slashes also show that empty elements are dropped for roots
        // other than h.
        receive (OSCMessage ("/cue//run/"));
        receive (OSCMessage ("/cue/frameRate", 4));
        // Running is read as on or off with 0.5 as the threshold.
        EXPECT_EQ (raw (P::running) >= 0.5f, c.runs) << c.what;
        EXPECT_EQ (raw (P::frameRate) == 4.0f, c.setsRate) << c.what;
    }
}

// A command right after the editor's own change must not be lost: the tree's
// stored copy of a parameter lags behind the parameter until a timer syncs it.
TEST_F (OscInput, CommandsRightAfterAUserChangeTakeEffectAndReachTheHost)
{
    // Attached before any command so every change and gesture the commands cause is recorded.
    HostEars ears;
    processor->addListener (&ears);

    // Each user change is followed at once by the opposite command, so a bridge working from the
    // lagging stored copy would see no change and skip it.
    setByUser (P::running, 1); // the editor's Run
    receive (OSCMessage ("/h/pause"));
    EXPECT_FLOAT_EQ (raw (P::running), 0.0f);

    setByUser (P::running, 0); // the editor's Pause
    receive (OSCMessage ("/h/run"));
    EXPECT_FLOAT_EQ (raw (P::running), 1.0f);

    // Cleared so only the two commands below are counted.
    ears.changes.clear();
    ears.gesturesBegun = ears.gesturesEnded = 0;
    receive (OSCMessage ("/h/frameRate", 5));
    receive (OSCMessage ("/h/level", -30));

    const auto& params = processor->getParameters();
    auto indexOf = [&] (const char* id)
    {
        return params.indexOf (processor->parameters.getParameter (id));
    };
    // Exactly two changes: frame rate row 5 arrives as 1.0, the top of rows 0..5, and -30 dB as
    // 0.5, the middle of -60..0; each change has its own gesture pair, hence two begins and two
    // ends.
    ASSERT_EQ (ears.changes.size(), 2u);
    EXPECT_EQ (ears.changes[0].first, indexOf (P::frameRate));
    EXPECT_FLOAT_EQ (ears.changes[0].second, 1.0f);
    EXPECT_EQ (ears.changes[1].first, indexOf (P::outputLevelDb));
    EXPECT_FLOAT_EQ (ears.changes[1].second, 0.5f);
    EXPECT_EQ (ears.gesturesBegun, 2);
    EXPECT_EQ (ears.gesturesEnded, 2);

    // The tree's stored copy follows once its timer has run.
    TestSupport::pumpUntil ([&] { return (float) processor->parameters.state.getChildWithProperty ("id", P::frameRate)
                                             .getProperty ("value") == 5.0f; }, OscPeer::kDeliveryTimeoutMs);
    // Checked again after pumping, so a timeout in pumpUntil shows up as a failure here.
    EXPECT_EQ ((float) processor->parameters.state.getChildWithProperty ("id", P::frameRate).getProperty ("value"), 5.0f);

    // ears is a local that dies at the end of the test while the fixture's processor lives on, so
    // it must be removed first.
    processor->removeListener (&ears);
}

TEST_F (OscInput, ResetAndJumpPostRequests)
{
    // The argument 0 does not stop the reset request.
    receive (OSCMessage ("/h/reset", 0));
    EXPECT_TRUE (processor->resetRequested.load());

    struct Case { int rateRow; OSCMessage message; Ltc::Timecode target; const char* what; };
    // Worked cases: at row 2 frames 40 become 24; 30:70:-5 becomes 23:59:00 and the missing frames
    // 0; at row 3, 00:01:00:00 becomes frame 2 with the dropped flag; at row 5, 29.9 truncates to
    // 29 and NaN seconds to 0.
    const Case cases[] = {
        { 2, OSCMessage ("/h/jump", 1, 2, 3, 40), { 1, 2, 3, 24, false }, "frames limited to the rate" },
        { 2, OSCMessage ("/h/jump"), { 0, 0, 0, 0, false }, "no arguments" },
        { 2, OSCMessage ("/h/jump", 30, 70, -5), { 23, 59, 0, 0, false }, "fields limited, missing frames 0" },
        { 3, OSCMessage ("/h/jump", 0, 1, 0, 0), { 0, 1, 0, 2, true }, "a dropped label rises to the next" },
        { 5, OSCMessage ("/h/jump", 1.0e30f, -1.0e30f, notANumber, 29.9f), { 23, 0, 0, 29, false }, "huge and NaN floats" },
        { 0, OSCMessage ("/h/jump", 1, juce::String ("2"), 3, juce::String ("4")), { 1, 0, 3, 0, false },
          "strings count as missing" },
    };

    for (const auto& c : cases)
    {
        // The rate row is set before each jump because the target is limited and counted for that
        // row; the flag and target are cleared so a stale request cannot pass.
        setByUser (P::frameRate, (float) c.rateRow);
        processor->jumpRequested = false;
        processor->jumpTargetFrame = -1;
        receive (c.message);
        EXPECT_TRUE (processor->jumpRequested.load()) << c.what;
        // The expected frame count uses the same conversion as the bridge, so this checks the
        // field limits, not the conversion itself.
        const auto& row = Ltc::frameRateRow (c.rateRow);
        EXPECT_EQ (processor->jumpTargetFrame.load(),
                   Ltc::timecodeToFrames (c.target.hours, c.target.minutes, c.target.seconds, c.target.frames, row))
            << c.what;
    }
}

TEST_F (OscInput, FourIntegerTimecodeStyle)
{
    // These format rows take four integers after the address word; row 1 is per field and row 4 is
    // text, tested below.
    for (int format : { 0, 2, 3, 5, 6 })
    {
        // Only the timecode input right is granted, which is enough for everything in this loop.
        configure ({ "h" }, { 4 }, format);
        const juce::String base = juce::String ("/h/") + Ltc::getOscTcFormatTable()[(size_t) format].addressWord;
        forgetPublication();

        receive (OSCMessage (base + "/timecode", 1, 2, 3));
        EXPECT_FALSE (processor->oscValid.load()) << "fewer than four arguments, format " << format;

        // 2.5 truncates to 2 minutes and the string counts as 0 seconds; the message still
        // publishes because four arguments are present.
        receive (OSCMessage (base + "/timecode", 1, 2.5f, juce::String ("x"), 4));
        EXPECT_TRUE (processor->oscValid.load());
        EXPECT_EQ (published(), text (1, 2, 0, 4)) << format;

        // Same limits as jump: 30 hours become 23, 70 minutes 59, -5 seconds 0; the fifth argument
        // is not looked at.
        receive (OSCMessage (base + "/timecode", 30, 70, -5, 12, 99));
        EXPECT_EQ (published(), text (23, 59, 0, 12)) << format;

        // The rate word here sets the received rate index, not the frameRate parameter: 9 is held
        // at row 5 and a string falls back to row 2.
        receive (OSCMessage (base + "/frameRate", 9));
        EXPECT_EQ (processor->oscRateIndex.load(), 5);
        receive (OSCMessage (base + "/frameRate", juce::String ("x")));
        EXPECT_EQ (processor->oscRateIndex.load(), 2);

        forgetPublication();
        // Other words, the bare address word and a word differing only in case are all ignored.
        for (const char* ignored : { "/running", "/locked", "", "/Timecode" })
            receive (OSCMessage (base + ignored, 1, 2, 3, 4));
        EXPECT_FALSE (processor->oscValid.load()) << format;
    }

    // Only the configured format's word is timecode input.
    configure ({ "h" }, { 7 }, 0);
    forgetPublication();
    // qlab is another format's word; with format 0 configured it publishes nothing, even with full
    // rights.
    receive (OSCMessage ("/h/qlab/timecode", 1, 2, 3, 4));
    EXPECT_FALSE (processor->oscValid.load());
}

// In this style each field comes in its own message; a time is published only when all four fields
// have arrived since the last publication.
TEST_F (OscInput, PerFieldTimecodeStyle)
{
    configure ({ "h" }, { 4 }, 1);
    forgetPublication();

    // Three fields alone publish nothing; the frame completes the set.
    receive (OSCMessage ("/h/td/timecode/hour", 1));
    receive (OSCMessage ("/h/td/timecode/minute", 2));
    receive (OSCMessage ("/h/td/timecode/second", 3));
    EXPECT_FALSE (processor->oscValid.load());
    receive (OSCMessage ("/h/td/timecode/frame", 4));
    EXPECT_TRUE (processor->oscValid.load());
    EXPECT_EQ (published(), text (1, 2, 3, 4));

    // The set starts again: a lone frame publishes nothing.
    forgetPublication();
    // The lone frame counts toward the new set and is kept for the completion below.
    receive (OSCMessage ("/h/td/timecode/frame", 5));
    EXPECT_FALSE (processor->oscValid.load());

    // A field that arrives twice keeps its latest value; no argument stores 0.
    receive (OSCMessage ("/h/td/timecode/hour", 40));
    // The second hour replaces the first (40 would have been held at 23); minute with no argument
    // stores 0 and second 99 is held at 59, completing the set with the earlier frame 5 as
    // 07:00:59:05.
    receive (OSCMessage ("/h/td/timecode/hour", 7));
    receive (OSCMessage ("/h/td/timecode/minute"));
    receive (OSCMessage ("/h/td/timecode/second", 99));
    EXPECT_TRUE (processor->oscValid.load());
    EXPECT_EQ (published(), text (7, 0, 59, 5));

    // Here the rate word is "rate" under timecode rather than frameRate; no argument falls back to
    // row 2.
    receive (OSCMessage ("/h/td/timecode/rate", 4));
    EXPECT_EQ (processor->oscRateIndex.load(), 4);
    receive (OSCMessage ("/h/td/timecode/rate"));
    EXPECT_EQ (processor->oscRateIndex.load(), 2);

    // Too short, or another word as third or fourth element: ignored, no field counted.
    forgetPublication();
    // None of these adds a field, so the three valid fields below still leave the set one short.
    for (const char* address : { "/h/td/timecode", "/h/td/hour", "/h/td/time/hour/x", "/h/td/timecode/hours",
                                 "/h/td/timecode/running" })
        receive (OSCMessage (address, 1));
    receive (OSCMessage ("/h/td/timecode/hour", 1));
    receive (OSCMessage ("/h/td/timecode/minute", 1));
    receive (OSCMessage ("/h/td/timecode/second", 1));
    EXPECT_FALSE (processor->oscValid.load());

    // Reconfiguring keeps the fields collected so far.
    configure ({ "h" }, { 4 }, 1);
    // The frame completes the set begun before the reconfiguration, giving 01:01:01:02.
    receive (OSCMessage ("/h/td/timecode/frame", 2));
    EXPECT_TRUE (processor->oscValid.load());
    EXPECT_EQ (published(), text (1, 1, 1, 2));
}

TEST_F (OscInput, LocateTextStyle)
{
    // Format row 4 reads one text argument under the words time or locate.
    configure ({ "h" }, { 4 }, 4);

    struct Case { OSCMessage message; bool publishes; Ltc::Timecode time; const char* what; };
    // Rules shown here: colons, dots or semicolons separate; outer blanks are trimmed; at least
    // three segments; a fifth segment is ignored but must be digits; digits only; fields are
    // limited as elsewhere, even beyond integer range.
    const Case cases[] = {
        { OSCMessage ("/h/mitti/time", juce::String (" 10.20.30.15 ")), true, { 10, 20, 30, 15, false }, "dots and blanks" },
        { OSCMessage ("/h/mitti/locate", juce::String ("01;02;03;04")), true, { 1, 2, 3, 4, false }, "semicolons" },
        { OSCMessage ("/h/mitti/time", juce::String ("1:2:3")), true, { 1, 2, 3, 0, false }, "three segments" },
        { OSCMessage ("/h/mitti/time", juce::String ("01:02:03:04:05")), true, { 1, 2, 3, 4, false }, "extra segment" },
        { OSCMessage ("/h/mitti/time", juce::String ("::")), true, { 0, 0, 0, 0, false }, "empty segments count 0" },
        { OSCMessage ("/h/mitti/time", juce::String ("30:70:99:40")), true, { 23, 59, 59, 24, false }, "limited" },
        { OSCMessage ("/h/mitti/time", juce::String ("99999999999999999999:2:3:4")), true, { 23, 2, 3, 4, false },
          "many digits" },
        { OSCMessage ("/h/mitti/time", juce::String ("1:2")), false, {}, "two segments" },
        { OSCMessage ("/h/mitti/time", juce::String ("01:0a:03:04")), false, {}, "letter" },
        { OSCMessage ("/h/mitti/time", juce::String ("01:02:03:04:xx")), false, {}, "bad extra segment" },
        { OSCMessage ("/h/mitti/time", juce::String ("-1:2:3")), false, {}, "sign" },
        { OSCMessage ("/h/mitti/time", juce::String ("1: 2:3")), false, {}, "inner blank" },
        { OSCMessage ("/h/mitti/time", juce::String ("   ")), false, {}, "blank text" },
        { OSCMessage ("/h/mitti/time", 1), false, {}, "int argument" },
        { OSCMessage ("/h/mitti/time"), false, {}, "no argument" },
        { OSCMessage ("/h/mitti/timecode", juce::String ("1:2:3:4")), false, {}, "other word" },
        { OSCMessage ("/h/mitti", juce::String ("1:2:3:4")), false, {}, "too short" },
        // Trimming these bytes read past the end of the text.
        { OSCMessage ("/h/mitti/time", rawBytes ("\xF0\xA0")), false, {}, "truncated UTF-8" },
        { OSCMessage ("/h/mitti/time", rawBytes ("1:2:3:4\xC0\xA0")), false, {}, "overlong blank" },
    };

    for (const auto& c : cases)
    {
        // Cleared for each row so a rejected message cannot pass on the previous row's
        // publication.
        forgetPublication();
        receive (c.message);
        EXPECT_EQ (processor->oscValid.load(), c.publishes) << c.what;
        if (c.publishes)
        {
            EXPECT_EQ (published(), Ltc::timecodeToString (c.time)) << c.what;
        }
    }

    // The frameRate word also sets the received rate in this format.
    receive (OSCMessage ("/h/mitti/frameRate", 3));
    EXPECT_EQ (processor->oscRateIndex.load(), 3);
}

// Frames 32..59 do not fit the packed word's five bits and would wrap (33
// would jam to frame 1): received frames stay below the received rate's count.
TEST_F (OscInput, ReceivedFramesStayWithinTheReceivedRate)
{
    struct Case { int rateRow; int frames; int expected; };
    const Case cases[] = {
        { 5, 33, 29 }, { 5, 59, 29 }, { 5, 29, 29 }, { 2, 27, 24 }, { 2, 31, 24 }, { 0, 24, 23 }, { 3, 32, 29 },
    };
    for (const auto& c : cases)
    {
        // Set directly so the limit comes from the received rate, not from the frameRate
        // parameter; row 5 allows up to 29, row 2 up to 24, row 0 up to 23.
        processor->oscRateIndex = c.rateRow;
        receive (OSCMessage ("/h/smpte/timecode", 1, 2, 3, c.frames));
        EXPECT_EQ (published(), text (1, 2, 3, c.expected)) << c.rateRow << " " << c.frames;
        // For these inputs, bit 0 of the packed word must also stay clear.
        EXPECT_EQ (processor->oscPacked.load() & 1u, 0u);
    }

    // The same limit holds in the per-field style: at row 4, frame 45 becomes 29 once the set is
    // complete.
    configure ({ "h" }, { 4 }, 1);
    processor->oscRateIndex = 4;
    for (const char* field : { "/h/td/timecode/hour", "/h/td/timecode/minute", "/h/td/timecode/second" })
        receive (OSCMessage (field, 0));
    receive (OSCMessage ("/h/td/timecode/frame", 45));
    EXPECT_EQ (published(), "00:00:00:29");

    // And in the text style: at row 1, 58 frames become 23.
    configure ({ "h" }, { 4 }, 4);
    processor->oscRateIndex = 1;
    receive (OSCMessage ("/h/mitti/time", juce::String ("00:00:00:58")));
    EXPECT_EQ (published(), "00:00:00:23");
}

// Bundle elements act in order, and a nested bundle is handled completely before the next element
// of the outer one.
TEST_F (OscInput, BundlesActDepthFirstInOrder)
{
    HostEars ears;
    processor->addListener (&ears);

    juce::OSCBundle inner;
    inner.addElement (OSCMessage ("/h/frameRate", 3));
    inner.addElement (OSCMessage ("/h/jamSyncSource", 2));
    juce::OSCBundle outer;
    outer.addElement (OSCMessage ("/h/frameRate", 1));
    outer.addElement (inner);
    outer.addElement (OSCMessage ("/h/frameRate", 5));
    bridge.oscBundleReceived (outer);

    const auto& params = processor->getParameters();
    const int rate = params.indexOf (processor->parameters.getParameter (P::frameRate));
    const int source = params.indexOf (processor->parameters.getParameter (P::jamSyncSource));
    // Rows 1, 3 and 5 of the frame rate give 0.2, 0.6 and 1.0; source 2 is the top of 0..2 and
    // gives 1.0.
    const std::vector<std::pair<int, float>> expected {
        { rate, 0.2f }, { rate, 0.6f }, { source, 1.0f }, { rate, 1.0f },
    };
    ASSERT_EQ (ears.changes.size(), expected.size());
    for (size_t n = 0; n < expected.size(); ++n)
    {
        EXPECT_EQ (ears.changes[n].first, expected[n].first) << n;
        EXPECT_FLOAT_EQ (ears.changes[n].second, expected[n].second) << n;
    }

    // Removed before the local listener goes out of scope, as in the earlier test.
    processor->removeListener (&ears);
}
