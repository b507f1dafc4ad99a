// The scene's cast: actors loaded from the catalogue, placed at their marks, texture sets.
#include "app/project/videoscene.h"

#include "app/files/datapaths.h"
#include "engine/core/ozmerror.h"
#include "engine/core/ozmfile.h"
#include "engine/core/ozmframe.h"
#include "engine/load/ozmloader.h"
#include "engine/render/mesh/ozmmesh.h"
#include "engine/shell/ozmengine.h"

#include <cmath>
#include <cstdio>

namespace {

// Used for the quarter and half turns about Y that SetUpActors gives some cast keys.
constexpr float kPi = 3.14159265358979f;

// Names from take files and pages become folder names: nothing that leaves the folder.
bool SafeName(const std::string& name)
{
    // Example: "kv_dancer" passes, while "", "a/b", "a\\b" and "a..b" fail, because any ".."
    // anywhere is rejected.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

// Fills the set pattern with the name and set number (cut to 511 characters); does nothing when
// there is no render engine.
void SetActorTextureFolder(const std::string& name, int set)
{
    char folder[512];
    std::snprintf(folder, sizeof folder, datapaths::kActorTextureSetPattern, name.c_str(), set);
    if (gRenderEngine)
        gRenderEngine->SetTextureFolder(folder, true);
}

// Fills the model pattern with the name; a result longer than 511 characters is cut off.
std::string ActorModelPath(const std::string& name)
{
    char path[512];
    std::snprintf(path, sizeof path, datapaths::kActorModelPattern, name.c_str());
    return path;
}

// Every skin reference to the bone named from becomes the bone named to.
void RemapSkinBone(ozmFile* file, const char* from, const char* to)
{
    // Nothing changes unless both bones exist in the file; every skinned mesh's bone palettes are
    // then searched, and each pointer to the old bone is replaced in place.
    ozmFrame* oldBone = file->FindFrame(from);
    ozmFrame* newBone = file->FindFrame(to);
    if (!oldBone || !newBone)
        return;
    struct Bones {
        ozmFrame* from;
        ozmFrame* to;
    } bones{oldBone, newBone};
    file->ForEachMesh(
        [](ozmSceneMesh* sceneMesh, void* arg) -> uint32_t {
            auto* b = static_cast<Bones*>(arg);
            auto* mesh = dynamic_cast<ozmMeshBase*>(sceneMesh);
            if (mesh && mesh->skinning)
                for (ozmBonePalette* palette : mesh->skinning->palettes)
                    for (ozmFrame*& bone : palette->bones)
                        if (bone == b->from)
                            bone = b->to;
            return 0;
        },
        &bones);
}

} // namespace

// Rejects an index outside the cast or an unsafe name, and grows actors to the cast size so the
// index is valid. The model loads into a new entity, so on failure the actor already in that place
// is kept. On success the entity plays clip 0 looping and is then restarted and paused, because
// the scene poses it from song time.
bool VideoScene::LoadActorModel(const std::string& name, int castIndex)
{
    if (castIndex < 0 || castIndex >= static_cast<int>(cast.size()) || !SafeName(name))
        return false;
    if (actors.size() < cast.size())
        actors.resize(cast.size());
    auto actor = std::make_unique<ModelEntity>();
    if (!actor->Load(ActorModelPath(name).c_str())) {
        char text[600];
        std::snprintf(text, sizeof text, "Could not load the actor %s for %s", name.c_str(),
                      cast[static_cast<size_t>(castIndex)].key.c_str());
        ozmReportText(text, 0);
        return false;
    }
    const std::string& key = cast[static_cast<size_t>(castIndex)].key;
    if (key == "kv_dancer3_gw")
        RemapSkinBone(actor->model, "Bone_Spine7", "Bone_Spine8");
    else if (key == "kv_dancer3_no1")
        RemapSkinBone(actor->model, "Bone_Spine9", "Bone_Spine10");
    actor->PlayClipWithFlags(0, OZM_ANIM_LOOP, 0.0f);
    actor->RestartAnimation();
    actor->PauseAnimation();
    // The top frame's pre-transform holds the place's attach matrix, so the actor is turned and
    // offset by its mark; it is allocated only the first time.
    if (ozmFrame* top = actor->GetTopFrame()) {
        if (!top->preTransform)
            top->preTransform = new ozmMatrixPair;
        top->preTransform->transform = attachMatrices[castIndex];
    }
    // The new entity replaces and destroys whatever actor held this place.
    actors[static_cast<size_t>(castIndex)] = std::move(actor);
    return true;
}

// The texture folder is set to set 1 of the name before the load, so the model's textures come
// from there. On failure, lookName "-" marks an empty place; MakeTake writes it as an empty look.
bool VideoScene::AddActor(int castIndex, const std::string& name)
{
    if (castIndex < 0 || castIndex >= static_cast<int>(cast.size()))
        return false;
    if (!SafeName(name))
        return false;
    SetActorTextureFolder(name, 1);
    ActorEntry& entry = cast[static_cast<size_t>(castIndex)];
    if (LoadActorModel(name, castIndex)) {
        entry.lookName = name;
        return true;
    }
    // A character that was there stays; only an empty place shows the failure.
    if (!GetActor(castIndex))
        entry.lookName.assign(1, '-');
    return false;
}

// With a catalogue, an entry whose "_i_attach_<key>" group is missing or empty is skipped. The
// look name picks the group item, or item 0 when the name is empty or not found. Example: look "x"
// not in the group loads item 0 but keeps "x", since lookName is only filled when empty. Without a
// catalogue the cast key is loaded.
void VideoScene::AttachActors()
{
    for (size_t i = 0; i < cast.size() && i < static_cast<size_t>(kMaxCast); ++i) {
        ActorEntry& entry = cast[i];
        std::string name = entry.key;
        if (project.actors) {
            CatalogGroup* group = project.actors->FindGroupByKey("_i_attach_" + entry.key);
            if (!group || group->items.empty())
                continue;
            int32_t item = entry.lookName.empty() ? -1 : group->FindItem(entry.lookName);
            if (item < 0)
                item = 0;
            group->chosen = item;
            name = group->items[static_cast<size_t>(item)].name;
        }
        SetActorTextureFolder(name, 1);
        if (LoadActorModel(name, static_cast<int>(i)) && entry.lookName.empty())
            entry.lookName = name;
    }
}

// For each of the first 16 cast entries, the placement starts as identity and an empty place gets
// a new entity. The actor model named by the key is then loaded, and entries that fail to load or
// have no model are skipped.
void VideoScene::SetUpActors()
{
    ResetPose();
    for (size_t i = 0; i < cast.size() && i < static_cast<size_t>(kMaxCast); ++i) {
        ActorEntry& entry = cast[i];
        entry.placement.SetIdentity();
        ModelEntity* actor = i < actors.size() ? actors[i].get() : nullptr;
        if (!actor) {
            if (actors.size() < cast.size())
                actors.resize(cast.size());
            actors[i] = std::make_unique<ModelEntity>();
            actor = actors[i].get();
        }
        SetActorTextureFolder(entry.key, 1);
        // An actor attached from the catalogue keeps its model; a place without one gets the
        // cast key's model.
        if (SafeName(entry.key) && !actor->Load(ActorModelPath(entry.key).c_str()))
            continue;
        if (!actor->model)
            continue;
        // Without an "_i_attach" frame the placement stays identity.
        if (ozmFrame* mark = actor->FindFrame("_i_attach"))
            entry.placement = mark->localMatrix;
        ozmMatrix turn;
        if (entry.key == "kv_dancer2_wh2" || entry.key == "kv_FatRapper_bc2")
            turn.MakeRotationY(kPi / 2.0f);
        else if (entry.key == "kv_fatRapper_wh2")
            turn.MakeRotationY(kPi);
        // The attach matrix is the key's turn times its placement: a quarter turn about Y for two
        // keys, a half turn for one.
        attachMatrices[i].SetProduct(turn, entry.placement);
        if (ozmFrame* top = actor->GetTopFrame()) {
            if (!top->preTransform)
                top->preTransform = new ozmMatrixPair;
            top->preTransform->transform = attachMatrices[i];
        }
        // An entry with no look yet takes its cast key as the look name.
        if (entry.lookName.empty())
            entry.lookName = entry.key;
    }
}

bool VideoScene::SetActorTextureSet(const std::string& key, int set)
{
    ozmEngine* engine = gRenderEngine;
    if (!engine || !SafeName(key))
        return false;
    std::string wanted = key;
    wanted += "/";
    wanted += datapaths::kActorModelFile;
    for (const auto& [name, file] : engine->loader->CacheEntries()) {
        const size_t last = name.find_last_of('/');
        const size_t secondLast =
            last == std::string::npos || last == 0 ? std::string::npos : name.find_last_of('/', last - 1);
        const std::string tail = secondLast == std::string::npos ? name : name.substr(secondLast + 1);
        if (!ozmTextureManager::NamesEqual(tail.c_str(), wanted.c_str()))
            continue;
        SetActorTextureFolder(key, set);
        file->ReloadTextures();
        return true;
    }
    return false;
}
