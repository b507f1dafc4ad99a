/*
 * Finds a model file and reads it either as the engine's own format, through the binary or text
 * record readers, or as DirectX, then turns the result into a model. Load first checks a
 * name-keyed cache of loaded models, which only grows while the engine's modelCache points at this
 * loader. On a miss, ReadBothKinds opens the file and tries the kind its extension suggests, then
 * the other kind, and FinishLoad names, caches, poses and prepares the model. A global key step,
 * set directly or from a one-number file, is copied into the records before each read to thin
 * animation keys.
 */
#include "engine/load/ozmloader.h"

#include "engine/core/ozmerror.h"
#include "engine/core/ozmfile.h"
#include "engine/load/ozmloada.h"
#include "engine/load/ozmloadb.h"
#include "engine/render/material/ozmtexturemanager.h"
#include "platform/system/fileservices.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cstdlib>
#include <cstring>

namespace {

// The key step file holds one number.
constexpr size_t kLargestKeyStepFile = 64u << 10;

// Shared by every loader; ozmSetKeyStep never lets it fall below 1.
int32_t gKeyStep = 1;

bool EndsWithNoCase(const char* name, const char* suffix)
{
    // A case-insensitive suffix test; a suffix longer than the name never matches.
    size_t n = std::strlen(name), s = std::strlen(suffix);
    if (n < s)
        return false;
    for (size_t i = 0; i < s; ++i)
        if (std::tolower(static_cast<unsigned char>(name[n - s + i])) !=
            std::tolower(static_cast<unsigned char>(suffix[i])))
            return false;
    return true;
}

void ReportName(const char* what, const std::string& name)
{
    // The message is what, then the name between " :< " and " >".
    std::string text = std::string(what) + " :< " + name + " >";
    ozmReportText(text.c_str(), OZM_WARNING);
}

} // namespace

int ozmModelKindForName(const char* name)
{
    // A missing name, an ".ozm" name and any unrecognised extension all choose the engine format,
    // and ".X" in either case picks DirectX; the length tests require at least one character
    // before the suffix.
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
    // Steps below 1, zero and negatives included, become 1.
    gKeyStep = step < 1 ? 1 : step;
}

int32_t ozmGetKeyStep()
{
    return gKeyStep;
}

int32_t ozmReadKeyStepFile(const char* path)
{
    std::string text;
    // A null path, an unreadable file, no leading integer or a value below 1 all give 1.
    if (!path || !platform::ReadWholeFile(path, text, kLargestKeyStepFile))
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
    // Values above INT32_MAX are clamped, so "  12\n" gives 12, "0" gives 1 and "abc" gives 1.
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

ozmLoader::~ozmLoader()
{
    ClearRecords();
    cache_.clear();
    // Clearing the engine's pointer keeps it from pointing at a destroyed loader.
    if (gEngine && gEngine->modelCache == this)
        gEngine->modelCache = nullptr;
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
    // Absolute names, and any name when no model path is set, are used unchanged; otherwise a
    // single '/' joins the two, so "models" and "a.ozm" give "models/a.ozm".
    if (name[0] == '/' || modelPath_.empty())
        return name;
    std::string path = modelPath_;
    if (path.back() != '/')
        path += '/';
    return path + name;
}

bool ozmLoader::Locate(const char* name)
{
    // A name that opens as given is kept; otherwise the model-path form is stored without being
    // tested, and the result is always true.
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
    // Each read takes whatever key step is current at that moment.
    records.keyStep = ozmGetKeyStep();
    if (kind == OZM_MODEL_ENGINE) {
        if (binary)
            return ozmBinaryModelReader(*this, records).Read();
        return ozmAsciiModelReader(*this, records).Read();
    }
    // The DirectX readers build models directly and are not part of the record reading.
    return false;
}

ozmFile* ozmLoader::FindCached(const std::string& name) const
{
    // A linear search in which the first entry with an equal name wins.
    for (const auto& [cachedName, file] : cache_)
        if (cachedName == name)
            return file;
    return nullptr;
}

bool ozmLoader::RemoveFromCache(ozmFile* file)
{
    // Removes every entry holding file, and returns true even when none did.
    std::erase_if(cache_, [file](const auto& entry) { return entry.second == file; });
    return true;
}

void ozmLoader::Purge()
{
    // Drops records, cache entries and textures; Reset also resets the texture manager.
    ClearRecords();
    cache_.clear();
    if (ozmTextureManager* textures = ozmGetTextureManager())
        textures->Clear();
}

void ozmLoader::Reset()
{
    Purge();
    if (ozmTextureManager* textures = ozmGetTextureManager())
        textures->Reset();
}

ozmFile* ozmLoader::Load(const char* name, uint32_t flags)
{
    if (!StartRead(name))
        return nullptr;
    keepBoneMeshes = (flags & OZM_LOAD_KEEP_BONE_MESHES) != 0;
    skipAuxPoints = (flags & OZM_LOAD_NO_AUX_POINTS) != 0;

    if (!(flags & OZM_LOAD_NO_CACHE)) {
        if (ozmFile* cached = FindCached(currentFileName)) {
            records.progress = 1.0f;
            // flags must equal OZM_LOAD_SHARE exactly to share the cached model with one more
            // reference; any other flags, including OZM_LOAD_SHARE with extra bits, give a clone
            // built with those flags.
            if (flags == OZM_LOAD_SHARE) {
                cached->AddRef(1);
                return cached;
            }
            ReportName("File Copying", currentFileName);
            return cached->Clone(flags);
        }
    }
    ReportName("File Loading", currentFileName);

    ozmFile* file = nullptr;
    if (!ReadBothKinds(&file))
        return nullptr;
    FinishLoad(file, flags);
    // Records are cleared once the model is built, so the next read starts empty.
    ClearRecords();
    records.progress = 1.0f;
    return file;
}

bool ozmLoader::FinishLoad(ozmFile* file, uint32_t flags)
{
    file->SetName(currentFileName.c_str());
    // Cached only where a dying model can take itself out again.
    if (gEngine && gEngine->modelCache == this)
        cache_.emplace_back(currentFileName, file);
    // A model with no clips gets one default clip, whose stopTime of FLT_MAX never ends it.
    if (file->GetClipCount() == 0) {
        ozmAnimParams clip; // track 0, 30 frames a second, no end
        clip.stopTime = FLT_MAX;
        file->AddClips(&clip, 1);
    }
    bool mark = (flags & OZM_LOAD_FRAME_FLAG) != 0;
    file->ForEachFrame(
        [](ozmFrame* frame, void* arg) -> uint32_t {
            // Each frame's flags are written back, with 0x2000 ORed in only when
            // OZM_LOAD_FRAME_FLAG is set.
            frame->SetFlags(frame->flagWord | (*static_cast<bool*>(arg) ? 0x2000u : 0u));
            return 0;
        },
        &mark);
    // Clip 0 starts at time 0 and the top frame is paused, so the pose evaluated next and the
    // bounding box built after it both come from time 0.
    file->PlayClip(0, 0.0f);
    if (file->topFrame)
        file->topFrame->play.flags |= OZM_ANIM_PAUSED;
    file->EvaluatePose(0.0f, true);
    file->ComputeBoundingBox(true, nullptr, true);
    if (!skipAuxPoints)
        file->ExtractAuxPoints();
    if (flags & OZM_LOAD_TRACK_OFFSETS)
        file->SetupTrackOffsets();
    if (!(flags & OZM_LOAD_NO_PREPARE))
        file->PrepareMeshes();
    file->ClearAnimation();
    return true;
}

bool ozmLoader::StartRead(const char* name)
{
    records.progress = 0.0f;
    records.recordsRead = 0;
    // A default expectation that stays until an object-count record supplies the real count.
    records.recordsExpected = 5000;
    if (!name)
        return false;
    // Locate always returns true and always sets currentFileName, so its result is not checked.
    Locate(name);
    return true;
}

bool ozmLoader::ReadModelRecords(const char* name)
{
    // Reads only the records and assembles no model; the records stay in records.
    if (!StartRead(name) || !ReadBothKinds(nullptr))
        return false;
    records.progress = 1.0f;
    return true;
}

ozmFile* ozmLoader::BuildModel(int kind, bool binary)
{
    if (kind == OZM_MODEL_ENGINE)
        return ReadOpenFile(kind, binary) ? AssembleLoadedModel() : nullptr;
    ozmFile* file = binary ? LoadXBinary() : LoadXText();
    // A DirectX read that found no frame made no model.
    if (file && !file->topFrame) {
        file->Release(true);
        file = nullptr;
    }
    return file;
}

bool ozmLoader::ReadBothKinds(ozmFile** model)
{
    int kind = ozmModelKindForName(currentFileName.c_str());
    // Two attempts: first the kind guessed from the name, then the other kind.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool binary = false;
        // A file that cannot be opened ends both attempts at once with a not-found report.
        if (!Open(currentFileName.c_str(), kind, &binary)) {
            ClearRecords();
            ReportName("File Not Found", currentFileName);
            records.progress = 1.0f;
            return false;
        }
        records.Clear();
        records.recordsRead = 0;
        // An empty file is no model of any kind.
        if (GetSize() > 0 &&
            (model ? (*model = BuildModel(kind, binary)) != nullptr : ReadOpenFile(kind, binary))) {
            Close(false);
            return true;
        }
        ClearRecords();
        // Any failure switches to the other kind for the second attempt.
        kind = kind == OZM_MODEL_ENGINE ? OZM_MODEL_X : OZM_MODEL_ENGINE;
    }
    Close(false);
    records.progress = 1.0f;
    ClearRecords();
    OZM_REPORT(OZM_E_LOADING_ABORTED, OZM_CRITICAL);
    return false;
}
