/*
 * Feeds ParseMediaCommand a table of command strings and checks whether each is accepted and what
 * it fills in: verb, alias, file and milliseconds. The table fixes these rules: verbs and keywords
 * match in any case, aliases are lowercased, a quoted file keeps its spaces without the quotes,
 * and a trailing "wait" is accepted after some verbs but not after play. A null string is refused,
 * and "to end" and "to start" on seek set the seek target instead of a time.
 */
#include "platform/media/mediacommand.h"

#include <gtest/gtest.h>

namespace {

using platform::MediaVerb;

// One table row; when ok is false only text and ok are read.
struct CommandCase {
    const char* text;
    bool ok;
    MediaVerb verb;
    const char* alias;
    const char* file;
    int64_t ms;
};

TEST(MediaCommand, ParsesTheCommandsThePlayerSends)
{
    // Refused here: a missing alias, play with "wait", an unclosed quote, "as" in place of
    // "alias", an unknown time format or status item, a negative, non-numeric or overlong seek
    // time, an unknown verb, and an unknown trailing word.
    const CommandCase cases[] = {
        {"open \"/songs/a b.mp3\" alias mymusic0 wait", true, MediaVerb::Open, "mymusic0", "/songs/a b.mp3",
         0},
        {"open /songs/a.wav alias MyMusic7", true, MediaVerb::Open, "mymusic7", "/songs/a.wav", 0},
        {"set mymusic3 time format milliseconds", true, MediaVerb::SetTimeFormat, "mymusic3", "", 0},
        {"status mymusic1 length", true, MediaVerb::StatusLength, "mymusic1", "", 0},
        {"STATUS mymusic1 Position wait", true, MediaVerb::StatusPosition, "mymusic1", "", 0},
        {"play mymusic2", true, MediaVerb::Play, "mymusic2", "", 0},
        {"pause mymusic2 wait", true, MediaVerb::Pause, "mymusic2", "", 0},
        {"stop mymusic2 wait", true, MediaVerb::Stop, "mymusic2", "", 0},
        {"seek mymusic0 to 50000", true, MediaVerb::Seek, "mymusic0", "", 50000},
        {"close mymusic0 wait", true, MediaVerb::Close, "mymusic0", "", 0},
        {"", false, MediaVerb::Play, "", "", 0},
        {"play", false, MediaVerb::Play, "", "", 0},
        {"play mymusic0 wait", false, MediaVerb::Play, "", "", 0},
        {"open \"/unclosed alias mymusic0", false, MediaVerb::Open, "", "", 0},
        {"open a.mp3 as mymusic0", false, MediaVerb::Open, "", "", 0},
        {"set mymusic0 time format frames", false, MediaVerb::Play, "", "", 0},
        {"status mymusic0 volume", false, MediaVerb::Play, "", "", 0},
        {"seek mymusic0 to -5", false, MediaVerb::Play, "", "", 0},
        {"seek mymusic0 to 12x", false, MediaVerb::Play, "", "", 0},
        {"seek mymusic0 to 99999999999999999999999", false, MediaVerb::Play, "", "", 0},
        {"delete mymusic0", false, MediaVerb::Play, "", "", 0},
        {"stop mymusic0 now", false, MediaVerb::Play, "", "", 0},
    };
    for (const auto& c : cases) {
        platform::MediaCommand cmd;
        ASSERT_EQ(platform::ParseMediaCommand(c.text, cmd), c.ok) << c.text;
        // A refused command leaves nothing to compare.
        if (!c.ok)
            continue;
        EXPECT_EQ(cmd.verb, c.verb) << c.text;
        EXPECT_EQ(cmd.alias, c.alias) << c.text;
        EXPECT_EQ(cmd.file, c.file) << c.text;
        EXPECT_EQ(cmd.milliseconds, c.ms) << c.text;
    }
    platform::MediaCommand cmd;
    EXPECT_FALSE(platform::ParseMediaCommand(nullptr, cmd));
    // cmd is reused; each successful parse must set target itself.
    ASSERT_TRUE(platform::ParseMediaCommand("seek mymusic0 to end", cmd));
    EXPECT_EQ(cmd.target, platform::SeekTarget::End);
    ASSERT_TRUE(platform::ParseMediaCommand("seek mymusic0 to start wait", cmd));
    EXPECT_EQ(cmd.target, platform::SeekTarget::Start);
}

} // namespace
