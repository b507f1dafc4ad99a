// The model loader: from a model file name to a loaded model (ozmFile), with a cache.
//
// The loader is a file reader (it reads the model through its own buffered Open, ReadLine and
// Read). For a name it finds the file (packs, disk, then the engine's model folder), decides
// the kind by the name's extension (engine format ".ozm" and anything else, or DirectX ".X")
// and the form by the first bytes (engine text files begin with '/'; DirectX binary files say
// "bin" at bytes 8 to 10), lets the matching reader fill the record tables, and on failure
// clears them and tries the other kind once. A failed read never leaves records behind.
//
// Load goes on from the records: AssembleLoadedModel builds the frame tree, meshes, cameras,
// lights and clips into one ozmFile, FinishLoad names, caches, poses and prepares it. The
// cache holds no reference: a model leaves it when it dies (the loader is the engine core's
// model cache, so ozmFile's destructor reaches RemoveFromCache) or when the cache is purged.
// A repeated load of a cached name shares the model (flags exactly 1) or clones it.
//
// The engine-wide key step (ozmSetKeyStep, from the tuning file "AnimsSteps.txt") thins every
// key list both engine readers read.
//
// One thread; not re-entrant (one set of tables, one line buffer). The tables live from the
// start of a read to the next ClearRecords.
#pragma once
#include "engine/core/ozmenginecore.h"
#include "engine/core/ozmfilereader.h"
#include "engine/load/ozmloadrecords.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ozmFile;

// Flags of a load.
enum : uint32_t {
    OZM_LOAD_SHARE = 1,            // exactly 1: a cached model is shared, not cloned
    OZM_LOAD_NO_CACHE = 0x2,       // the cache is not consulted
    OZM_LOAD_FRAME_FLAG = 0x40,    // every frame gets frame flag 0x2000
    OZM_LOAD_TRACK_OFFSETS = 0x80, // track offsets are set up after loading
    OZM_LOAD_KEEP_BONE_MESHES = 0x100,
    OZM_LOAD_NO_AUX_POINTS = 0x200,
    OZM_LOAD_NO_PREPARE = 0x800, // the meshes are not prepared
};

// The model kinds the loader tells apart.
enum : int {
    OZM_MODEL_ENGINE = kOzmFileKindModel, // 3
    OZM_MODEL_X = kOzmFileKindX,          // 4
};

// Engine format unless the name ends in ".X" (any case); ".ozm" is always the engine format.
int ozmModelKindForName(const char* name);

// The engine-wide key step; values below 1 are taken as 1.
void ozmSetKeyStep(int32_t step);
int32_t ozmGetKeyStep();
// The step a tuning file holds: its first integer, raised to 1; 1 when the file is missing or
// holds no number.
int32_t ozmReadKeyStepFile(const char* path);

class ozmLoader : public ozmFileReader, public ozmModelCache {
public:
    ozmLoader() = default;
    ~ozmLoader() override;
    ozmLoader(const ozmLoader&) = delete;
    ozmLoader& operator=(const ozmLoader&) = delete;

    // The model of name: cached (shared for flags exactly 1, else cloned unless flags has
    // OZM_LOAD_NO_CACHE) or read, assembled and finished. Null when the file is missing
    // ("File Not Found") or no reader made a model (error 8). The caller holds one reference.
    ozmFile* Load(const char* name, uint32_t flags) override;
    // The set-up after a read: name, cache entry, default clip, frame flags, pose at time 0,
    // box, auxiliary points, track offsets, mesh preparation.
    bool FinishLoad(ozmFile* file, uint32_t flags);
    // Builds the model from the record tables; null (the frames made are freed) when the
    // records do not make one whole model.
    ozmFile* AssembleLoadedModel();

    // Cache upkeep. RemoveFromCache forgets file's entry (the file lives on); Purge clears the
    // records and the cache and empties the texture manager; Reset also resets it.
    bool RemoveFromCache(ozmFile* file);
    void Remove(ozmFile* file) override { RemoveFromCache(file); }
    void Purge();
    void Reset();
    // The cached model of that resolved name (the oldest entry), or null.
    ozmFile* FindCached(const std::string& name) const;
    int GetCacheSize() const { return static_cast<int>(cache_.size()); }
    // The cached models in load order with their resolved names.
    const std::vector<std::pair<std::string, ozmFile*>>& CacheEntries() const { return cache_; }

    // Finds name as a load does (packs and disk, else the model folder joined with name) and
    // reads it into the record tables: the kind the name says first, the other kind second.
    // False when the file is missing (reported "File Not Found :< name >") or neither kind
    // reads; the tables are then empty.
    bool ReadModelRecords(const char* name);

    // Empties the record tables and frees the read buffer.
    void ClearRecords();

    // The folder models are looked for in when a name does not open as given; "" for none.
    void SetModelPath(const std::string& path) { modelPath_ = path; }
    // The model folder joined with name; a rooted name stays as it is.
    std::string GetModelPath(const char* name) const;

    ozmLoadRecords records;
    std::string currentFileName;
    bool keepBoneMeshes = false;
    bool skipAuxPoints = false;
    // Which reader filled the tables: OZM_MODEL_ENGINE or OZM_MODEL_X, and the form.
    int lastKind = 0;
    bool lastBinary = false;

    // The DirectX readers (engine/load/ozmloaderx.cpp): each reads the open file (named
    // currentFileName) and builds the model directly, without the record tables. Null when the
    // file does not read; a model without a top frame counts as failed for the caller.
    ozmFile* LoadXText();
    ozmFile* LoadXBinary();

protected:
    // Reads the open file of kind into the tables.
    bool ReadOpenFile(int kind, bool binary);
    // Resolves the name and sets currentFileName; false when the file is found nowhere.
    bool Locate(const char* name);
    // Progress and record counters to their start values and the name resolved; false for
    // no name.
    bool StartRead(const char* name);
    // Up to two attempts on currentFileName, the kind its name says first: with model, each
    // attempt builds a model (records assembled, or a DirectX read); without, it only fills
    // the records. False when the file is missing ("File Not Found") or neither kind reads
    // (error 8); the records are then cleared.
    bool ReadBothKinds(ozmFile** model);
    // One attempt on the open file: the assembled records or the DirectX model; null when
    // none results.
    ozmFile* BuildModel(int kind, bool binary);

private:
    std::string modelPath_;
    // Resolved file name and model; no reference held.
    std::vector<std::pair<std::string, ozmFile*>> cache_;
};
