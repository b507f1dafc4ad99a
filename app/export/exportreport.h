// How the export module tells about a failure.
//
// The export's messages are single lines in printf form ("could not open %s\n"). They go to the
// engine's error reporter when an engine object exists (without the trailing line break: the
// reporter ends the line itself), and straight to the diagnostic output otherwise, so a tool
// that exports without an engine still sees why it failed.
#pragma once

#include "engine/core/ozmerror.h"

void ExportReport(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Reports one of the engine's error codes (its fixed text), for the failures the engine names.
void ExportReportCode(ozmErrorCode code);
