/*
 * Formats an export failure and sends it to the engine's error reporter when an engine exists, or
 * to the platform's debug output when none does.
 */
#include "app/export/exportreport.h"

#include "engine/core/ozmenginecore.h"
#include "engine/core/ozmerror.h"
#include "platform/system/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void ExportReport(const char* format, ...)
{
    char text[kErrorBufferSize];
    va_list args;
    va_start(args, format);
    // Text longer than the buffer is cut short by vsnprintf, which still ends it with a
    // terminator.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);

    if (!gEngine) {
        platform::DebugOutput(text);
        return;
    }
    // Only the engine path drops the final line break; the debug output keeps it.
    size_t length = std::strlen(text);
    if (length > 0 && text[length - 1] == '\n')
        text[length - 1] = '\0';
    ozmReportText(text, OZM_WARNING);
}

void ExportReportCode(ozmErrorCode code)
{
    if (gEngine) {
        OZM_REPORT(code, OZM_WARNING);
        return;
    }
    char text[kErrorBufferSize];
    // The code's fixed text is fetched into the local buffer and followed by its own line break.
    ozmErrorHandler::GetErrorText(code, text);
    platform::DebugOutput(text);
    platform::DebugOutput("\n");
}
