/*
 * Builds error messages and sends them to each output the handler has. Report turns a code into
 * text (an engine text, a device result name or a bare number). It trims the message-box flag by
 * the handler's settings and passes on to Dispatch; ReportText does the same for ready-made text.
 * Dispatch appends the source location when it fits, then shows a box, writes the debug output,
 * appends to the log file and calls the user callback, as each is enabled. ozmReport and
 * ozmReportText do nothing without an engine.
 */
#include "engine/core/ozmerror.h"

#include "engine/core/ozmenginecore.h"
#include "platform/gfx/gfxresult.h"
#include "platform/system/diagnostics.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// Indexed by ozmErrorCode.
const char* const kErrorTexts[] = {
    nullptr,
    "Default device not supported, force to last valid",
    "Invalid Bit Format (<=8bits)",
    "DirectX7 not installed",
    "No texture name specified for Bulb objects. See ozmLightManager",
    "Reference count not null while deleting object",
    "An Auxiliary point frame does not have a parent and therefore will not be accounted as an Auxiliary "
    "point",
    "An Auxiliary point frame has a child and therefore will not be accounted as an Auxiliary point",
    "File Loading Aborted",
    "Not found in list",
    "Morph target not found",
    "Anim count corrupted",
    "A mesh is without material. This may crash the application",
    "Problem restoring a texture",
    "Could not open output file",
    "Could not init vertex object",
    "Pos key not found",
    "Rot key not found",
    "Scale key not found",
    "Morph key not found",
    nullptr,
    nullptr,
    "Vertex reference not found",
    "Index reference not found",
    "Unknown file type",
    "Unknown data type",
    "Could not init index object",
    "Could not init strip object",
    "Could not init bone index object",
    "Material reference not found",
    "Applied material table reference not found",
    "Bone vertex reference not found",
    "Strip reference not found",
    "No bone defined in bone item",
    "Bone reference not found",
    "Parent frame not found",
    "Child frame not found",
    "Sister frame not found",
    "Two top frames found",
    "No top frame found",
    "No Z Buffer",
    "The default texture path is too long",
    "The default file path is too long",
    "DirectX8 not installed",
    "DirectX9 not installed",
    "Device Enumeration failed",
    "No device was accepted after enumeration",
    "Trying reference rasterizer",
    "Unknown texture stage type",
    "Mixed Spline and Linear Keys (disable spline)",
    "Mesh being Optimized for pure Hardware TnL...",
    "Do not support requested stencil buffer",
    "No volume shadow in this mode since there is no stencil buffer",
    "Cannot create a texture with alpha in this mode",
    "Error Writing 3DS (Material)",
    "Error Writing 3DS (Frame)",
    "Error Writing 3DS (Keys)",
    "Error Writing 3DS (Cannot Find Material)",
    "LOD must be initialized if LOD is requested",
    "A bone reference was not found when attaching a vertex to a skinning object",
    "Skinning reference not found",
    "Multi material mesh has unaligned vertices",
};

// Keeps the table in step with the code enum: one entry for each code from 0 to OZM_E_LAST.
static_assert(std::size(kErrorTexts) == OZM_E_LAST + 1, "one text per error code");

} // namespace

void ozmErrorHandler::GetErrorText(int code, char* buffer)
{
    // Code 0, codes out of range and codes whose entry is null all get the generic text with the
    // number; the buffer must hold kErrorBufferSize characters.
    const char* text = (code >= 1 && code <= OZM_E_LAST) ? kErrorTexts[code] : nullptr;
    if (text)
        std::snprintf(buffer, kErrorBufferSize, "%s", text);
    else
        std::snprintf(buffer, kErrorBufferSize, "UNKNOWN ozm ERROR = (%d)", code);
}

void ozmEngineErrorHandler::ErrorText(int32_t result, char* buffer)
{
    // Device result codes are named by the graphics layer; unnamed ones are printed as numbers.
    if (const char* name = gfx::ResultName(result))
        std::snprintf(buffer, kErrorBufferSize, "%s", name);
    else
        std::snprintf(buffer, kErrorBufferSize, "UNKNOWN D3D ERROR = (%d)", result);
}

void ozmErrorHandler::Report(int code, uint32_t flags, const char* file, int line)
{
    // With numbersOnly set, only the severity and the number are printed.
    if (numbersOnly)
        std::snprintf(message_, sizeof message_,
                      (flags & OZM_ERR_CRITICAL) ? "Critical Error: %d" : "Warning: %d", code);
    else if (flags & OZM_ERR_DEVICE)
        ErrorText(code, message_);
    else
        GetErrorText(code, message_);

    // Non-critical reports lose the box unless warningBoxes is set, and any report loses it unless
    // messageBoxes is set.
    if (!(flags & OZM_ERR_CRITICAL) && !warningBoxes)
        flags &= ~OZM_ERR_BOX;
    if ((flags & OZM_ERR_BOX) && !messageBoxes)
        flags &= ~OZM_ERR_BOX;
    Dispatch(flags, file, line);
}

void ozmErrorHandler::ReportText(const char* text, uint32_t flags)
{
    std::snprintf(message_, sizeof message_, "%s", text ? text : "");
    // Free text is gated by warningBoxes alone.
    if (!warningBoxes)
        flags &= ~OZM_ERR_BOX;
    Dispatch(flags, nullptr, 0);
}

void ozmErrorHandler::Dispatch(uint32_t flags, const char* file, int line)
{
    size_t used = std::strlen(message_);
    // The location is left out in numbersOnly mode and whenever it does not fit.
    if (file && !numbersOnly) {
        size_t fileLen = std::strlen(file);
        // The line number takes at most 11 characters; the rest of "<,>" and the file fit when
        // the file name plus 10 is below the space left.
        if (fileLen + 10 < (kErrorBufferSize - 1) - used)
            std::snprintf(message_ + used, sizeof message_ - used, "<%s,%d>", file, line);
    }

    // A box is shown only when no engine exists or the engine is windowed.
    if ((flags & OZM_ERR_BOX) && (!EngineExists() || !EngineIsFullScreen()))
        ShowMessageBox(message_);

    DebugOutput("3DEngine: ");
    DebugOutput(message_);
    DebugOutput(".\n");

    // The log is written only when a log file is named.
    if (!logFile_.empty())
        WriteLog(message_);
    if (callback_)
        UserCallback(message_);
}

void ozmErrorHandler::WriteLog(const char* text)
{
    // The file is opened and closed for each message in append mode; if it cannot be opened, the
    // message is dropped.
    if (FILE* f = std::fopen(logFile_.c_str(), "a")) {
        std::fprintf(f, "%s\n", text);
        std::fclose(f);
    }
}

void ozmErrorHandler::DebugOutput(const char* text)
{
    platform::DebugOutput(text);
}

void ozmErrorHandler::UserCallback(const char* text)
{
    if (callback_)
        callback_(text);
}

void ozmErrorHandler::ShowMessageBox(const char* text)
{
    platform::ShowMessageBox("!", text);
}

bool ozmErrorHandler::EngineExists() const
{
    return gEngine != nullptr;
}

bool ozmErrorHandler::EngineIsFullScreen() const
{
    return gEngine && gEngine->IsFullScreen();
}

void ozmReport(int code, uint32_t flags, const char* file, int line)
{
    // Without an engine there is no handler, and the report is lost.
    if (gEngine)
        gEngine->GetErrorHandler().Report(code, flags, file, line);
}

void ozmReportText(const char* text, uint32_t flags)
{
    if (gEngine)
        gEngine->GetErrorHandler().ReportText(text, flags);
}
