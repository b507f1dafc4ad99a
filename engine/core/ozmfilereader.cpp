#include "engine/core/ozmfilereader.h"

#include "engine/core/ozmenginecore.h"
#include "engine/core/ozmerror.h"
#include "engine/core/ozmpack.h"
#include "engine/core/ozmresource.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace {

bool IsLineByte(uint8_t byte)
{
    // Read as a signed byte: 14 to 127 are text, 0 to 13 and 128 to 255 end a line.
    return static_cast<int8_t>(byte) > 13;
}

} // namespace

void ozmFileReader::FreeBuffer()
{
    if (!memoryMode)
        buffer = nullptr;
    ownBuffer_.reset();
    ownCapacity_ = 0;
}

void ozmFileReader::ForgetBlock()
{
    memoryMode = false;
    buffer = nullptr;
    // A block's data must not be mistaken for the owned buffer's.
    FreeBuffer();
}

bool ozmFileReader::OpenFile(const char* name)
{
    CloseFile(false);
    if (!name || !*name)
        return false;

    if (file.Open(name)) {
        int64_t length = file.Size();
        if (length < 0) {
            file.Close();
            return false;
        }
        size = static_cast<int32_t>(std::min<int64_t>(length, INT32_MAX));
        // The old buffer holds another file's bytes: the first read fills afresh.
        FreeBuffer();
        return true;
    }

    const ozmResource* resource = ozmFindResource("TEXTURE", name);
    if (!resource)
        resource = ozmFindResource("BITMAP", name);
    if (!resource || resource->size == 0 || resource->size > INT32_MAX)
        return false;
    FreeBuffer();
    ownBuffer_ = std::make_unique<uint8_t[]>(resource->size);
    std::memcpy(ownBuffer_.get(), resource->data, resource->size);
    ownCapacity_ = static_cast<int32_t>(resource->size);
    buffer = ownBuffer_.get();
    size = bufferSize = ownCapacity_;
    return true;
}

void ozmFileReader::CloseFile(bool freeBuffer)
{
    file.Close();
    if (freeBuffer && !memoryMode)
        FreeBuffer();
}

bool ozmFileReader::Fill()
{
    if (memoryMode || !file.IsOpen())
        return true;
    if (bufferSize < 1) // left by an empty block; a file needs room to read into
        bufferSize = kOzmDefaultBufferSize;
    if (!ownBuffer_ || ownCapacity_ != bufferSize) {
        ownBuffer_ = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(bufferSize));
        ownCapacity_ = bufferSize;
    }
    buffer = ownBuffer_.get();
    cursor = 0;
    // The buffer is refilled only once it is used up, so the file stands at position. A read
    // that brings less than the file's size promised (the file shrank, or the disk failed)
    // ends the data there: the rest of the buffer holds nothing of this file.
    const int32_t expected = std::min(bufferSize, std::max(size - position, 0));
    const size_t got = file.Read(ownBuffer_.get(), static_cast<size_t>(bufferSize));
    if (got < static_cast<size_t>(expected)) {
        size = position + static_cast<int32_t>(got);
        ozmReportText("File read error: the file ended before its size", OZM_WARNING);
        return false;
    }
    return true;
}

void ozmFileReader::SetBufferSize(int newSize)
{
    if (memoryMode || !file.IsOpen() || newSize == bufferSize || newSize < 1)
        return;
    bufferSize = newSize;
    // Bytes already in the buffer but not yet consumed are read again from the file.
    file.Seek(position);
    FreeBuffer();
}

const uint8_t* ozmFileReader::HoldRest()
{
    const int32_t left = size - position;
    if (left <= 0)
        return nullptr;
    if (memoryMode || (buffer && bufferSize - cursor >= left && !file.IsOpen()))
        return buffer ? buffer + cursor : nullptr;
    if (!file.IsOpen())
        return nullptr;
    // One block of the rest's size, filled by one read from the read position.
    FreeBuffer();
    ownBuffer_ = std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[static_cast<size_t>(left)]);
    if (!ownBuffer_ || !file.Seek(position) ||
        file.Read(ownBuffer_.get(), static_cast<size_t>(left)) != static_cast<size_t>(left)) {
        FreeBuffer();
        file.Seek(position);
        return nullptr;
    }
    ownCapacity_ = bufferSize = left;
    buffer = ownBuffer_.get();
    cursor = 0;
    return buffer;
}

bool ozmFileReader::Open(const char* name, int kind, bool* isBinary)
{
    if (memoryMode)
        ForgetBlock();
    else
        CloseFile(false);
    position = 0;
    cursor = 0;
    size = 0;

    const ozmPackEntry* entry = nullptr;
    if (gEngine && !noPacks)
        entry = gEngine->GetPackList().Find(name);
    if (entry) {
        FreeBuffer();
        buffer = entry->data;
        size = bufferSize = entry->data ? std::max(entry->size, 0) : 0;
        memoryMode = true;
    } else if (!OpenFile(name)) {
        return false;
    }

    if (isBinary) {
        Fill();
        int32_t held = buffer ? std::min(size, bufferSize) : 0;
        if (kind == kOzmFileKindModel)
            *isBinary = held >= 1 && buffer[0] != '/';
        else if (kind == kOzmFileKindX)
            *isBinary = held > 11 && (buffer[8] | 0x20) == 'b' && (buffer[9] | 0x20) == 'i' &&
                        (buffer[10] | 0x20) == 'n';
        else
            *isBinary = false;
    }
    return true;
}

void ozmFileReader::OpenMemory(const void* data, int length)
{
    FreeBuffer();
    position = 0;
    cursor = 0;
    buffer = static_cast<const uint8_t*>(data);
    size = bufferSize = data ? std::max(length, 0) : 0;
    memoryMode = true;
}

void ozmFileReader::Close(bool freeBuffer)
{
    if (memoryMode) {
        ForgetBlock();
        size = 0;
    } else {
        CloseFile(freeBuffer);
    }
}

bool ozmFileReader::Peek(uint8_t& byte)
{
    if (position >= size)
        return false;
    if (!buffer || cursor >= bufferSize) {
        Fill();
        if (!buffer || cursor >= bufferSize)
            return false;
    }
    byte = buffer[cursor];
    return true;
}

int ozmFileReader::Read(void* destination, int count)
{
    if (!buffer)
        Fill();
    if (!buffer)
        return 0;
    count = std::clamp(count, 0, std::max(size - position, 0));
    auto* out = static_cast<uint8_t*>(destination);
    int taken = 0;
    while (taken < count) {
        if (cursor >= bufferSize && out && file.IsOpen() && count - taken >= bufferSize) {
            // The file stands at position: a large piece skips the buffer.
            const int want = count - taken;
            const size_t got = file.Read(out + taken, static_cast<size_t>(want));
            position += static_cast<int32_t>(got);
            taken += static_cast<int>(got);
            if (got < static_cast<size_t>(want)) {
                size = position;
                ozmReportText("File read error: the file ended before its size", OZM_WARNING);
                break;
            }
            continue;
        }
        if (cursor >= bufferSize) {
            Fill();
            if (cursor >= bufferSize)
                break;
        }
        // A short read during Fill ends the data early.
        int piece = std::min({count - taken, bufferSize - cursor, size - position});
        if (piece <= 0)
            break;
        if (out)
            std::memcpy(out + taken, buffer + cursor, static_cast<size_t>(piece));
        cursor += piece;
        position += piece;
        taken += piece;
    }
    return taken;
}

bool ozmFileReader::ReadLine(char* line)
{
    uint8_t byte = 0;
    if (!Peek(byte))
        return false;

    int length = 0; // characters of the line, stored or not
    while (Peek(byte)) {
        Advance();
        if (byte == '\t')
            byte = ' ';
        if (!IsLineByte(byte))
            break;
        if (length < kOzmLineSize - 1)
            line[length] = static_cast<char>(byte);
        ++length;
    }
    // Runs of line-end bytes count as one line end; a 0 byte is left for the next call.
    while (Peek(byte) && byte != 0 && !IsLineByte(byte))
        Advance();

    line[std::min(length, kOzmLineSize - 1)] = '\0';
    if (length >= kOzmLineSize)
        ozmReportText("Buffer Overload while reading !!!", OZM_WARNING);
    return true;
}
