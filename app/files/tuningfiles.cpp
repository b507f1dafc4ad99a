/*
 * Reads the two one-number tuning files into the globals below, whose starting values stay when a
 * file is missing or holds no number.
 */
#include "app/files/tuningfiles.h"

#include "app/files/datapaths.h"
#include "platform/system/inputfile.h"

#include <cctype>
#include <charconv>
#include <cstddef>

int gAnimKeyStep = 1;
int gMusicSyncOffset = 0;

bool ReadTuningNumber(const char* path, int& value)
{
    platform::InputFile file;
    if (!file.Open(path))
        return false;
    char text[64] = {};
    // At most 63 bytes are read, so the number must start within them.
    const size_t length = file.Read(text, sizeof text - 1);
    size_t pos = 0;
    while (pos < length && std::isspace(static_cast<unsigned char>(text[pos])))
        ++pos;
    // from_chars rejects '+', so it is skipped here.
    if (pos < length && text[pos] == '+')
        ++pos;
    int number = 0;
    const auto [end, error] = std::from_chars(text + pos, text + length, number);
    if (error != std::errc())
        return false;
    value = number;
    return true;
}

void ReadTuningFiles()
{
    // A step below 1 read from the file, such as 0, becomes 1.
    if (ReadTuningNumber(datapaths::kAnimStepsFile, gAnimKeyStep) && gAnimKeyStep < 1)
        gAnimKeyStep = 1;
    ReadTuningNumber(datapaths::kMusicSyncFile, gMusicSyncOffset);
}
