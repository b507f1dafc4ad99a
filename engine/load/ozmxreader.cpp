/*
 * Turns a .X file held in memory, or the rest of an open file, into an ozmXModel. Each read first
 * refuses compressed headers, then runs the shared object parser over a text or binary token
 * source. Finish turns a failed parse or a frameless model into one warning and an emptied model.
 * ReadXModel picks the source from the header, while ReadXFile copies the remaining bytes and
 * takes the encoding from its caller.
 */
#include "engine/load/ozmxreader.h"

#include "engine/core/ozmerror.h"
#include "engine/core/ozmfilereader.h"
#include "engine/load/ozmxbinary.h"
#include "engine/load/ozmxparser.h"
#include "engine/load/ozmxtext.h"

#include <cstring>
#include <strings.h>
#include <vector>

namespace {

constexpr int kErrorUnknownFileType = OZM_E_UNKNOWN_FILE_TYPE;
constexpr int kErrorUnknownDataType = OZM_E_UNKNOWN_DATA_TYPE;
constexpr int kErrorNoTopFrame = OZM_E_NO_TOP_FRAME;

bool HasFormat(const uint8_t* data, size_t size, const char* format)
{
    // The format is compared over its own length from byte 8, so "tzip" checks bytes 8 to 11; data
    // under 12 bytes never matches.
    return size >= 12 && std::memcmp(data, "xof ", 4) == 0 &&
           strncasecmp(reinterpret_cast<const char*>(data) + 8, format, std::strlen(format)) == 0;
}

// Compressed files are refused with a report, before any parsing.
bool RefuseCompressed(const uint8_t* data, size_t size, ozmXModel& model)
{
    if (!IsXCompressedHeader(data, size))
        return false;
    OZM_REPORT(kErrorUnknownFileType, OZM_WARNING);
    model = ozmXModel();
    return true;
}

// A failed parse, or a file without a frame, leaves nothing behind and says so once.
bool Finish(bool ok, ozmXModel& model)
{
    if (!ok) {
        model = ozmXModel();
        OZM_REPORT(kErrorUnknownDataType, OZM_WARNING);
        return false;
    }
    if (model.frames.empty()) {
        model = ozmXModel();
        OZM_REPORT(kErrorNoTopFrame, OZM_WARNING);
        return false;
    }
    return true;
}

} // namespace

bool IsXBinaryHeader(const uint8_t* data, size_t size)
{
    // Only bytes 8 to 10 are checked, in any case, and "xof " is not, so any block of 12 or more
    // bytes with "bin" there goes to the binary source.
    return size >= 12 && strncasecmp(reinterpret_cast<const char*>(data) + 8, "bin", 3) == 0;
}

bool IsXCompressedHeader(const uint8_t* data, size_t size)
{
    return HasFormat(data, size, "tzip") || HasFormat(data, size, "bzip");
}

bool ReadXText(const uint8_t* data, size_t size, ozmXModel& model)
{
    if (RefuseCompressed(data, size, model))
        return false;
    ozmXTextSource source(data, size);
    return Finish(ParseXModel(source, model), model);
}

bool ReadXBinary(const uint8_t* data, size_t size, ozmXModel& model)
{
    if (RefuseCompressed(data, size, model))
        return false;
    ozmXBinarySource source(data, size);
    return Finish(ParseXModel(source, model), model);
}

bool ReadXModel(const uint8_t* data, size_t size, ozmXModel& model)
{
    return IsXBinaryHeader(data, size) ? ReadXBinary(data, size, model) : ReadXText(data, size, model);
}

bool ReadXFile(ozmFileReader& reader, bool binary, ozmXModel& model)
{
    std::vector<uint8_t> data;
    // With nothing left, the vector stays empty and the parse runs over no data; the second resize
    // keeps only the count Read reports.
    int32_t left = reader.GetSize() - reader.GetPosition();
    if (left > 0) {
        data.resize(static_cast<size_t>(left));
        data.resize(static_cast<size_t>(reader.Read(data.data(), left)));
    }
    return binary ? ReadXBinary(data.data(), data.size(), model) : ReadXText(data.data(), data.size(), model);
}
