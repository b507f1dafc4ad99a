/*
 * Maps result codes to their symbol names by a linear table search. It also routes device failures
 * to one replaceable sink function, which by default writes a line to the debug output.
 */
#include "platform/gfx/gfxresult.h"

#include <string>

#include "platform/system/diagnostics.h"

namespace gfx {

const char* ResultName(Result r)
{
    struct Entry {
        Result value;
        const char* name;
    };
    // Only failure codes are listed, so S_OK and any unlisted value get null.
    static constexpr Entry kNames[] = {
        {E_FAIL, "E_FAIL"},
        {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
        {E_INVALIDARG, "E_INVALIDARG"},
        {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
        {D3DERR_WRONGTEXTUREFORMAT, "D3DERR_WRONGTEXTUREFORMAT"},
        {D3DERR_UNSUPPORTEDCOLOROPERATION, "D3DERR_UNSUPPORTEDCOLOROPERATION"},
        {D3DERR_UNSUPPORTEDCOLORARG, "D3DERR_UNSUPPORTEDCOLORARG"},
        {D3DERR_UNSUPPORTEDALPHAOPERATION, "D3DERR_UNSUPPORTEDALPHAOPERATION"},
        {D3DERR_UNSUPPORTEDALPHAARG, "D3DERR_UNSUPPORTEDALPHAARG"},
        {D3DERR_TOOMANYOPERATIONS, "D3DERR_TOOMANYOPERATIONS"},
        {D3DERR_CONFLICTINGTEXTUREFILTER, "D3DERR_CONFLICTINGTEXTUREFILTER"},
        {D3DERR_UNSUPPORTEDFACTORVALUE, "D3DERR_UNSUPPORTEDFACTORVALUE"},
        {D3DERR_CONFLICTINGRENDERSTATE, "D3DERR_CONFLICTINGRENDERSTATE"},
        {D3DERR_UNSUPPORTEDTEXTUREFILTER, "D3DERR_UNSUPPORTEDTEXTUREFILTER"},
        {D3DERR_CONFLICTINGTEXTUREPALETTE, "D3DERR_CONFLICTINGTEXTUREPALETTE"},
        {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR"},
        {D3DERR_NOTFOUND, "D3DERR_NOTFOUND"},
        {D3DERR_MOREDATA, "D3DERR_MOREDATA"},
        {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
        {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
        {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
        {D3DERR_INVALIDDEVICE, "D3DERR_INVALIDDEVICE"},
        {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
    };
    for (const auto& e : kNames)
        if (e.value == r)
            return e.name;
    return nullptr;
}

namespace {

void DefaultSink(Result r, const char* text)
{
    const char* name = ResultName(r);
    // Unknown codes print as "error". For example, D3DERR_INVALIDCALL with text "x" gives
    // "graphics device: D3DERR_INVALIDCALL: x" plus a newline. The text is concatenated into a
    // std::string, so it must not be null.
    std::string line =
        std::string("graphics device: ") + (name != nullptr ? name : "error") + ": " + text + "\n";
    platform::DebugOutput(line.c_str());
}

DeviceErrorSink gSink = DefaultSink;

} // namespace

void SetDeviceErrorSink(DeviceErrorSink sink)
{
    // Passing null restores the default sink instead of silencing reports.
    gSink = sink != nullptr ? sink : DefaultSink;
}

void ReportDeviceFailure(Result r, const char* text)
{
    // The null check guards calls made after gSink was set directly to null.
    if (gSink != nullptr)
        gSink(r, text);
}

} // namespace gfx
