#include "engine/load/ozmloader.h"

#include "engine/core/ozmerror.h"
#include "engine/load/ozmloada.h"
#include "engine/load/ozmloadb.h"
#include "platform/system/fileservices.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

int32_t gKeyStep = 1;

bool EndsWithNoCase(const char* name, const char* suffix)
{
    size_t n = std::strlen(name), s = std::strlen(suffix);
    if (n < s)
        return false;
    for (size_t i = 0; i < s; ++i)
        if (std::tolower(static_cast<unsigned char>(name[n - s + i])) != std::tolower(static_cast<unsigned char>(suffix[i])))
            return false;
    return true;
}

void ReportName(const char* what, const std::string& name)
{
    std::string text = std::string(what) + " :< " + name + " >";
    ozmReportText(text.c_str(), OZM_WARNING);
}

} // namespace

int ozmModelKindForName(const char* name)
{
    if (!name)
        return OZM_MODEL_ENGINE;
    size_t n = std::strlen(name);
    if (n >= 5 && EndsWithNoCase(name, ".ozm"))
        return OZM_MODEL_ENGINE;
    if (n >= 3 && EndsWithNoCase(name, ".X"))
        return OZM_MODEL_X;
    return OZM_MODEL_ENGINE;
}

void ozmSetKeyStep(int32_t step)
{
    gKeyStep = step < 1 ? 1 : step;
}

int32_t ozmGetKeyStep()
{
    return gKeyStep;
}

int32_t ozmReadKeyStepFile(const char* path)
{
    std::string text;
    if (!path || !platform::ReadWholeFile(path, text))
        return 1;
    // The first integer as "%d" reads it: leading white space, a sign, digits.
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;
    char* end = nullptr;
    long value = std::strtol(p, &end, 10);
    if (end == p)
        return 1;
    if (value < 1)
        return 1;
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

ozmLoader::~ozmLoader()
{
    ClearRecords();
}

void ozmLoader::ClearRecords()
{
    Close(true);
    records.Clear();
}

std::string ozmLoader::GetModelPath(const char* name) const
{
    if (!name)
        return modelPath_;
    if (name[0] == '/' || modelPath_.empty())
        return name;
    std::string path = modelPath_;
    if (path.back() != '/')
        path += '/';
    return path + name;
}

bool ozmLoader::Locate(const char* name)
{
    if (Open(name)) {
        Close(true);
        currentFileName = name;
    } else {
        currentFileName = GetModelPath(name);
    }
    return true;
}

bool ozmLoader::ReadOpenFile(int kind, bool binary)
{
    lastKind = kind;
    lastBinary = binary;
    records.keyStep = ozmGetKeyStep();
    if (kind == OZM_MODEL_ENGINE) {
        if (binary)
            return ozmBinaryModelReader(*this, records).Read();
        return ozmAsciiModelReader(*this, records).Read();
    }
    // The DirectX readers build models directly and are not part of the record reading.
    return false;
}

bool ozmLoader::ReadModelRecords(const char* name)
{
    records.progress = 0.0f;
    records.recordsRead = 0;
    records.recordsExpected = 5000;
    if (!name)
        return false;
    Locate(name);
    int kind = ozmModelKindForName(currentFileName.c_str());
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool binary = false;
        if (!Open(currentFileName.c_str(), kind, &binary)) {
            ClearRecords();
            ReportName("File Not Found", currentFileName);
            records.progress = 1.0f;
            return false;
        }
        records.Clear();
        records.recordsRead = 0;
        // An empty file is no model of any kind.
        if (GetSize() > 0 && ReadOpenFile(kind, binary)) {
            Close(false);
            records.progress = 1.0f;
            return true;
        }
        ClearRecords();
        kind = kind == OZM_MODEL_ENGINE ? OZM_MODEL_X : OZM_MODEL_ENGINE;
    }
    Close(false);
    records.progress = 1.0f;
    ClearRecords();
    OZM_REPORT(8, OZM_CRITICAL);
    return false;
}
