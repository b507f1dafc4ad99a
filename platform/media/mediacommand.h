// The media-control command language: parsing one command string.
//
// Commands are words separated by blanks; keywords and aliases compare without regard to
// case; a file name may be put in double quotes to hold blanks. The forms understood:
//   open <file> alias <name> [wait]
//   set <name> time format milliseconds [wait]
//   status <name> length|position [wait]
//   play <name>
//   pause|stop|close <name> [wait]
//   seek <name> to <milliseconds>|start|end [wait]
#pragma once

#include <cstdint>
#include <string>

namespace platform {

enum class MediaVerb { Open, SetTimeFormat, StatusLength, StatusPosition, Play, Pause, Stop, Seek, Close };

enum class SeekTarget { Time, Start, End };

struct MediaCommand {
    MediaVerb verb = MediaVerb::Play;
    std::string alias; // lower-case
    std::string file;  // open
    SeekTarget target = SeekTarget::Time;
    int64_t milliseconds = 0; // seek to a time
};

// False when the text is not one of the forms above.
bool ParseMediaCommand(const char* text, MediaCommand& command);

} // namespace platform
