/*
 * Reads the binary .X token stream after checking the 16-byte header, whose last four bytes must
 * be "0032". Next decodes one token per call and skips GUIDs and punctuation. A number list is
 * checked against the remaining bytes when it begins, then handed out one number per Next call or
 * in runs through NextFloats and NextIntegers, which share listLeft_ with Next. Once stopped, at
 * the end of the data or on a bad token, every later call returns that same stop.
 */
#include "engine/load/ozmxbinary.h"

#include "engine/load/ozmxmodel.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kXHeaderSize = 16;

} // namespace

ozmXBinarySource::ozmXBinarySource(const uint8_t* data, size_t size) : cursor_(data), end_(data + size)
{
    // A short file or another float size stops the source at once, so the first Next already
    // returns Bad.
    if (size < kXHeaderSize || std::memcmp(data + 12, "0032", 4) != 0) {
        stopped_ = true;
        stopKind_ = ozmXToken::Bad;
        return;
    }
    cursor_ += kXHeaderSize;
}

ozmXToken ozmXBinarySource::Stop(ozmXToken::Kind kind)
{
    stopped_ = true;
    stopKind_ = kind;
    listLeft_ = 0;
    ozmXToken t;
    t.kind = kind;
    return t;
}

bool ozmXBinarySource::ReadU32(uint32_t& value)
{
    if (end_ - cursor_ < 4)
        return false;
    value = static_cast<uint32_t>(cursor_[0]) | static_cast<uint32_t>(cursor_[1]) << 8 |
            static_cast<uint32_t>(cursor_[2]) << 16 | static_cast<uint32_t>(cursor_[3]) << 24;
    cursor_ += 4;
    return true;
}

bool ozmXBinarySource::ReadU16(uint16_t& value)
{
    if (end_ - cursor_ < 2)
        return false;
    value = static_cast<uint16_t>(cursor_[0] | cursor_[1] << 8);
    cursor_ += 2;
    return true;
}

size_t ozmXBinarySource::MaxNumbersLeft() const
{
    // An upper bound: the pending list's numbers are counted both in listLeft_ and among the bytes
    // after the cursor. With 3 floats pending and 12 bytes left it gives 6.
    return listLeft_ + static_cast<size_t>(end_ - cursor_) / 4;
}

size_t ozmXBinarySource::ListRun(bool isFloat, size_t count) const
{
    // Zero when stopped or when the list holds the other type, which leaves the list for Next to
    // hand out.
    return stopped_ || listIsFloat_ != isFloat ? 0 : std::min<size_t>(count, listLeft_);
}

size_t ozmXBinarySource::NextFloats(float* out, size_t count)
{
    // The list's extent was checked when it began.
    const size_t run = ListRun(true, count);
    for (size_t i = 0; i < run; ++i, cursor_ += 4) {
        uint32_t bits = static_cast<uint32_t>(cursor_[0]) | static_cast<uint32_t>(cursor_[1]) << 8 |
                        static_cast<uint32_t>(cursor_[2]) << 16 | static_cast<uint32_t>(cursor_[3]) << 24;
        // A signalling NaN comes out quiet, as it does through a token's double.
        if ((bits & 0x7F800000u) == 0x7F800000u && (bits & 0x007FFFFFu) != 0)
            bits |= 0x00400000u;
        // Setting bit 22 turns 0x7F800001 into 0x7FC00001, while infinities, whose mantissa is
        // zero, pass unchanged.
        std::memcpy(&out[i], &bits, sizeof bits);
    }
    listLeft_ -= static_cast<uint32_t>(run);
    return run;
}

size_t ozmXBinarySource::NextIntegers(uint32_t* out, size_t count)
{
    const size_t run = ListRun(false, count);
    for (size_t i = 0; i < run; ++i, cursor_ += 4)
        out[i] = static_cast<uint32_t>(cursor_[0]) | static_cast<uint32_t>(cursor_[1]) << 8 |
                 static_cast<uint32_t>(cursor_[2]) << 16 | static_cast<uint32_t>(cursor_[3]) << 24;
    listLeft_ -= static_cast<uint32_t>(run);
    return run;
}

ozmXToken ozmXBinarySource::Next()
{
    if (stopped_)
        return Stop(stopKind_);
    ozmXToken t;
    if (listLeft_ > 0) {
        // The list's extent was checked when it began.
        uint32_t bits = 0;
        ReadU32(bits);
        --listLeft_;
        t.kind = ozmXToken::Number;
        if (listIsFloat_) {
            float f = 0.0f;
            std::memcpy(&f, &bits, sizeof f);
            t.number = f;
        } else {
            t.number = bits;
            t.isInteger = true;
        }
        return t;
    }
    for (;;) {
        // Running out of data between tokens is the normal End; a lone trailing byte where a code
        // should be is Bad.
        if (cursor_ >= end_)
            return Stop(ozmXToken::End);
        uint16_t code = 0;
        if (!ReadU16(code))
            return Stop(ozmXToken::Bad);
        uint32_t length = 0;
        switch (code) {
        case kXTokenName:
        case kXTokenString:
            // The length is bounded by kXMaxNameLength and by the bytes left; the text is a view
            // straight into the data, which must outlive the token.
            if (!ReadU32(length) || length > kXMaxNameLength || static_cast<size_t>(end_ - cursor_) < length)
                return Stop(ozmXToken::Bad);
            t.kind = code == kXTokenName ? ozmXToken::Name : ozmXToken::String;
            t.text = std::string_view(reinterpret_cast<const char*>(cursor_), length);
            cursor_ += length;
            return t;
        case kXTokenInteger:
            if (!ReadU32(length))
                return Stop(ozmXToken::Bad);
            t.kind = ozmXToken::Number;
            t.number = length;
            t.isInteger = true;
            return t;
        case kXTokenGuid:
            if (end_ - cursor_ < 16)
                return Stop(ozmXToken::Bad);
            // A GUID never reaches the caller: its 16 bytes are passed over and the loop reads the
            // next code.
            cursor_ += 16;
            continue;
        case kXTokenIntegerList:
        case kXTokenFloatList:
            // Dividing the bytes left by 4 compares counts without multiplying length, which could
            // overflow.
            if (!ReadU32(length) || static_cast<size_t>(end_ - cursor_) / 4 < length)
                return Stop(ozmXToken::Bad);
            listLeft_ = length;
            listIsFloat_ = code == kXTokenFloatList;
            // An empty list yields nothing and reading goes on; otherwise the recursive call takes
            // the listLeft_ branch at once and returns the first number.
            if (listLeft_ == 0)
                continue;
            return Next();
        case kXTokenOpenBrace:
            t.kind = ozmXToken::Open;
            return t;
        case kXTokenCloseBrace:
            t.kind = ozmXToken::Close;
            return t;
        case kXTokenTemplate:
            t.kind = ozmXToken::Name;
            t.text = "template";
            return t;
        default:
            // Punctuation codes, ';' and ',' among them, are dropped here and never reach the
            // caller.
            if (code >= kXTokenFirstPunctuation && code <= kXTokenLastPunctuation)
                continue;
            if (code >= kXTokenFirstKeyword && code <= kXTokenLastKeyword) {
                // Only templates use these; they are skipped by their braces.
                t.kind = ozmXToken::Name;
                t.text = "keyword";
                return t;
            }
            // Codes outside every known range, such as 4 or 21 to 30, stop the source as Bad.
            return Stop(ozmXToken::Bad);
        }
    }
}
