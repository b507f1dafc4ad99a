// Result codes of the graphics device. The values and names are those of the device API the
// engine was first written against, so its result-name table and callers' checks carry over.
#pragma once

#include <cstdint>

namespace gfx {

using Result = int32_t;

constexpr Result MakeDeviceResult(int code)
{
    return static_cast<Result>(0x88760000u | static_cast<uint32_t>(code));
}

constexpr Result S_OK = 0;
constexpr Result E_FAIL = static_cast<Result>(0x80004005u);
constexpr Result E_OUTOFMEMORY = static_cast<Result>(0x8007000Eu);
constexpr Result E_INVALIDARG = static_cast<Result>(0x80070057u);
constexpr Result D3DERR_OUTOFVIDEOMEMORY = MakeDeviceResult(380);
constexpr Result D3DERR_WRONGTEXTUREFORMAT = MakeDeviceResult(2072);
constexpr Result D3DERR_UNSUPPORTEDCOLOROPERATION = MakeDeviceResult(2073);
constexpr Result D3DERR_UNSUPPORTEDCOLORARG = MakeDeviceResult(2074);
constexpr Result D3DERR_UNSUPPORTEDALPHAOPERATION = MakeDeviceResult(2075);
constexpr Result D3DERR_UNSUPPORTEDALPHAARG = MakeDeviceResult(2076);
constexpr Result D3DERR_TOOMANYOPERATIONS = MakeDeviceResult(2077);
constexpr Result D3DERR_CONFLICTINGTEXTUREFILTER = MakeDeviceResult(2078);
constexpr Result D3DERR_UNSUPPORTEDFACTORVALUE = MakeDeviceResult(2079);
constexpr Result D3DERR_CONFLICTINGRENDERSTATE = MakeDeviceResult(2081);
constexpr Result D3DERR_UNSUPPORTEDTEXTUREFILTER = MakeDeviceResult(2082);
constexpr Result D3DERR_CONFLICTINGTEXTUREPALETTE = MakeDeviceResult(2086);
constexpr Result D3DERR_DRIVERINTERNALERROR = MakeDeviceResult(2087);
constexpr Result D3DERR_NOTFOUND = MakeDeviceResult(2150);
constexpr Result D3DERR_MOREDATA = MakeDeviceResult(2151);
constexpr Result D3DERR_DEVICELOST = MakeDeviceResult(2152);
constexpr Result D3DERR_DEVICENOTRESET = MakeDeviceResult(2153);
constexpr Result D3DERR_NOTAVAILABLE = MakeDeviceResult(2154);
constexpr Result D3DERR_INVALIDDEVICE = MakeDeviceResult(2155);
constexpr Result D3DERR_INVALIDCALL = MakeDeviceResult(2156);

constexpr bool Failed(Result r)
{
    return r < 0;
}
constexpr bool Succeeded(Result r)
{
    return r >= 0;
}

// The symbol of a known result ("D3DERR_INVALIDCALL"), or null for any other value.
const char* ResultName(Result r);

// Where device failures are described: GL errors, and in debug builds the rule a refused call
// broke. The default writes to the debug output; the engine routes them to its error reporter.
using DeviceErrorSink = void (*)(Result result, const char* text);
void SetDeviceErrorSink(DeviceErrorSink sink);

// Hands one failure to the sink.
void ReportDeviceFailure(Result r, const char* text);

} // namespace gfx
