#include "engine/render/material/ozmmaterialtextures.h"

#include "engine/core/ozmfilename.h"
#include "engine/core/ozmfilereader.h"
#include "engine/render/material/ozmmaterial.h"
#include "engine/render/material/ozmtexturemanager.h"
#include "engine/render/material/ozmtexturesequence.h"
#include "platform/system/pathresolve.h"

#include <cctype>
#include <string>
#include <vector>

namespace {

// Longest picture name a list may hold; a longer word is no usable name and is skipped.
constexpr size_t kMaxListWord = 1024;

bool ReadWords(const char* name, std::vector<std::string>& words)
{
    ozmFileReader reader;
    if (!reader.Open(name)) {
        if (!name || !reader.Open(JoinPath(ozmGetTextureEnvironment().textureFolder, name).c_str()))
            return false;
    }
    std::vector<char> bytes(static_cast<size_t>(reader.GetSize()));
    const int got = bytes.empty() ? 0 : reader.Read(bytes.data(), static_cast<int>(bytes.size()));
    reader.Close(true);
    std::string word;
    auto flush = [&] {
        if (!word.empty() && word.size() <= kMaxListWord)
            words.push_back(word);
        word.clear();
    };
    for (int i = 0; i < got; ++i) {
        const auto c = static_cast<unsigned char>(bytes[static_cast<size_t>(i)]);
        if (std::isspace(c) || c == 0)
            flush();
        else if (word.size() <= kMaxListWord)
            word.push_back(static_cast<char>(c));
    }
    flush();
    return true;
}

} // namespace

ozmTextureBase* ozmLoadMaterialTexture(const char* name, int32_t createParam, uint32_t flags, bool recreate)
{
    ozmTextureManager* manager = ozmGetTextureManager();
    return manager ? manager->Load(name, createParam, flags, recreate, true) : nullptr;
}

bool ozmLoadMaterialTextureList(ozmMaterial* material, const char* name)
{
    // A list may name thousands of pictures in a few folders, many of them missing: the folders
    // are listed once for the whole load and the names looked up in what was listed, not each
    // name in the file system again.
    platform::FolderListingScope listings;
    std::vector<std::string> words;
    if (!ReadWords(name, words))
        return false;
    auto* sequence = new ozmTextureSequence;
    for (const std::string& word : words)
        sequence->AddFrame(word.c_str(), kOzmListFrameTime, false);
    sequence->SetMaterial(material);
    if (ozmTextureManager* manager = ozmGetTextureManager())
        manager->AddSequence(sequence);
    // The first picture goes into stage 0 now; the manager advances the list every frame.
    sequence->Update();
    if (!ozmGetTextureManager())
        delete sequence;
    return true;
}

bool ozmTexturesPlainModulate()
{
    ozmTextureManager* manager = ozmGetTextureManager();
    return !manager || manager->IsPlainModulate();
}
