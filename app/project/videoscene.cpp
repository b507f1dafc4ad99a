// The scene's location: load, texture folders, fire, lights, the song clock and drawing.
#include "app/project/videoscene.h"

#include "app/files/datapaths.h"
#include "engine/core/ozmcamera.h"
#include "engine/core/ozmerror.h"
#include "engine/core/ozmfile.h"
#include "engine/core/ozmfilename.h"
#include "engine/core/ozmframe.h"
#include "engine/render/material/ozmtexturemanager.h"
#include "engine/render/mesh/ozmlight.h"
#include "engine/render/mesh/ozmmesh.h"
#include "engine/render/queue/ozmrenderqueue.h"
#include "engine/shell/ozmengine.h"
#include "platform/system/fileservices.h"
#include "platform/system/pathresolve.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// pattern must hold one %s; snprintf cuts the result at 511 characters and keeps it terminated.
std::string Format(const char* pattern, const std::string& text)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, pattern, text.c_str());
    return buffer;
}

// Compares only the prefix, ignoring case, with bytes passed through unsigned char for tolower:
// "SHD_wall" matches "shd", while a text "sh" does not.
bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// Every mesh of the frame's current group.
template <class F> void ForEachFrameMesh(ozmFrame* frame, F&& f)
{
    // Indices run from 0 until GetMesh returns null, so a gap ends the walk.
    for (int i = 0; ozmSceneMesh* mesh = frame->GetMesh(i); ++i)
        f(mesh);
}

template <class F> void ForEachFrame(ozmFrame* top, F&& f)
{
    if (!top)
        return;
    // The lambda has no captures and so converts to a plain function pointer; the callable travels
    // through the void* argument and is cast back to F.
    top->ForEachFrame(
        [](ozmFrame* frame, void* arg) -> uint32_t {
            (*static_cast<F*>(arg))(frame);
            return 0;
        },
        &f, false, true);
}

} // namespace

std::string LocationTextureFolder(const std::string& key)
{
    // The base path is resolved only to test whether the folder exists; the returned folder stays
    // relative.
    std::string folder = std::string(datapaths::kTextureFolder) + "/" + key;
    std::string full = folder;
    if (gRenderEngine)
        gRenderEngine->GetBasePath(full, folder.c_str());
    // A missing folder loses its trailing digits, so "warehouse2" falls back to the "warehouse"
    // folder; the shortened folder is not tested again.
    if (!platform::IsFolder(full))
        while (!folder.empty() && std::isdigit(static_cast<unsigned char>(folder.back())))
            folder.pop_back();
    return folder;
}

// Load installs this as the texture manager's new-texture hook; a texture whose file name starts
// with shd, in any case, is dimmed to 0.6 brightness, inverted, and reassigned with the shadow
// flag added.
void PrepareShadowTexture(ozmTextureBase* texture)
{
    if (!texture || !StartsWithNoCase(FileNamePart(texture->GetName()), "shd"))
        return;
    if (ozmImage* image = texture->GetImage()) {
        image->ScaleBrightness(0.6f);
        image->Invert();
    }
    texture->AssignImage(texture->GetImage(), texture->GetCreationParameter(),
                         texture->GetFlags() | OZM_TEXLOAD_SHADOW, texture->GetId());
}

// Returns min(maxLights, n) indices, each valid for the list as it stands after the removals
// before it. Pick k is order[k] when that is below the count still left, else the last light left;
// then each later pick at or above an earlier one drops by one. With n = 5, order {1, 3, 0, 4, 2}
// and maxLights 2, the picks {1, 3} become {1, 2}, and removing 1 then 2 takes the original lights
// 1 and 3.
std::vector<int> PickLightsToRemove(int n, const std::vector<int32_t>& order, int maxLights)
{
    std::vector<int> picks;
    for (int k = 0; k < maxLights && n > 0; ++k, --n) {
        const bool listed = k < static_cast<int>(order.size()) && order[static_cast<size_t>(k)] < n;
        picks.push_back(listed ? order[static_cast<size_t>(k)] : n - 1);
    }
    for (size_t i = 0; i < picks.size(); ++i)
        for (size_t j = i + 1; j < picks.size(); ++j)
            if (picks[j] >= picks[i])
                --picks[j];
    return picks;
}

VideoScene::VideoScene()
{
    // Each camera path points back at its scene.
    for (CameraPath& path : cameraPaths)
        path.owner = this;
}

VideoScene::~VideoScene()
{
    VideoScene::Clear();
}

void VideoScene::ResetCameraPaths()
{
    for (CameraPath& path : cameraPaths)
        path.Reset();
}

void VideoScene::OnUnload()
{
    // Camera paths may point into the frames being unloaded, so they are reset with them.
    ResetCameraPaths();
}

void VideoScene::Clear()
{
    // Actors' camera records join the location's: the paths may point into the actors' frames.
    ResetCameraPaths();
    actors.clear();
    actorStatus.clear();
    cast.clear();
    fireFrames.clear();
    lightRemovalOrder.clear();
    // Lets the next Load report its own cast overflow once.
    castOverflowReported_ = false;
    // What a take's files hold: a take that lacks one of them plays a new scene's value, not the
    // value of the take loaded before it.
    cameraTrack.Reset();
    std::copy(std::begin(kDefaultCameraOrder), std::end(kDefaultCameraOrder), cameraOrder);
    lightingOption = kDefaultLightingOption;
    setOption = 0;
    setOptionValue = kDefaultSetOptionValue;
}

ModelEntity* VideoScene::GetActor(int index) const
{
    // Null for an index out of range, for an empty slot, or for an actor whose model did not load.
    if (index < 0 || index >= static_cast<int>(actors.size()))
        return nullptr;
    ModelEntity* actor = actors[static_cast<size_t>(index)].get();
    return actor && actor->model ? actor : nullptr;
}

void VideoScene::UpdateAttachment()
{
    ozmEntity::UpdateAttachment();
    for (auto& actor : actors)
        if (actor)
            actor->UpdateAttachment();
}

bool VideoScene::Load(const std::string& key)
{
    // The same non-empty key with a model already loaded is kept as is; ReleaseScenes clears the
    // key to force a rebuild.
    if (!key.empty() && key == locationKey && model)
        return true;
    ozmEngine* engine = gRenderEngine;
    if (engine)
        engine->textures.newTextureHook = PrepareShadowTexture;
    const std::string modelPath = Format(datapaths::kLocationModelPattern, key);
    if (gRenderEngine)
        gRenderEngine->SetTextureFolder(LocationTextureFolder(key).c_str(), true);
    if (model) {
        model->UnloadTextures();
        // The previous location goes: a model entity keeps the first model it is given.
        Unload();
    }
    Clear();
    loadFaults.clear();
    // The key is kept even when the load fails; with no model the shortcut above does not apply,
    // so a retry loads again.
    locationKey = key;
    if (!ModelEntity::Load(modelPath.c_str())) {
        // Counts as unreadable when the resolved file exists and as missing otherwise; the scene
        // stays without a model.
        loadFaults.push_back({modelPath, platform::PathExists(platform::ResolvePath(modelPath))});
        return false;
    }
    cameraCount = static_cast<int32_t>(model->cameras.size());

    // Every mesh of every frame is checked for the two fire textures; matching frames join
    // fireFrames.
    ForEachFrame(model->topFrame, [this](ozmFrame* frame) {
        ForEachFrameMesh(frame, [&](ozmSceneMesh* mesh) { SetUpFireMaterial(mesh, frame); });
    });
    // In this one location, frames whose names begin with Sphere are hidden.
    if (key == "warehouse2")
        ForEachFrame(model->topFrame, [](ozmFrame* frame) {
            if (frame->name.size() >= 6 && frame->name.compare(0, 6, "Sphere") == 0)
                frame->SetVisible(false, false);
        });
    static const std::string kAttach = "_i_attach_";
    ForEachFrame(model->topFrame, [this](ozmFrame* frame) {
        // A name shorter than the prefix compares unequal, so only frames carrying the full prefix
        // become cast entries.
        if (frame->name.compare(0, kAttach.size(), kAttach) != 0)
            return;
        // At most kMaxCast entries; the first frame over the limit is named once per Load, and the
        // rest are skipped silently.
        if (cast.size() >= static_cast<size_t>(kMaxCast)) {
            if (!castOverflowReported_) {
                const std::string text = "More than 16 attach frames in " + locationKey + ": " + frame->name +
                                         " and later ones are ignored";
                ozmReportText(text.c_str(), 0);
                castOverflowReported_ = true;
            }
            return;
        }
        ActorEntry entry;
        // The key is the rest of the name after the prefix: _i_attach_dancer gives dancer.
        entry.key = frame->name.substr(kAttach.size());
        entry.attachFrame = frame;
        cast.push_back(entry);
    });
    // One actor slot per cast entry; new slots are null.
    actors.resize(cast.size());
    // Each cast entry gets 32 status bytes, the first set to 1 and the rest to 0.
    actorStatus.assign(cast.size(), std::array<uint8_t, 32>{1});

    scaleValues[0] = scaleValues[1] = -0.5f;
    groundFrame = model->FindFrame("_i_Ground");
    if (!groundFrame)
        groundFrame = model->topFrame;
    if (groundFrame)
        groundFrame->SetVisible(true, false);
    brightTextures = false;
    setOption = key == "desert_sp" ? 3 : 0;

    LoadActors();
    LoadProps();
    LoadCameras();
    LoadLighting();
    LoadSetOption();

    ApplySetOptionValue(setOptionValue);
    // Clip 0 plays from 0 and is updated once, and the actors are set up on it; then the animation
    // pauses so the scene waits in its first pose.
    PlayClip(0, 0.0f);
    Update();
    SetUpActors();
    PauseAnimation();
    return true;
}

void VideoScene::SetUpFireMaterial(ozmSceneMesh* sceneMesh, ozmFrame* frame)
{
    // Only meshes of the mesh base type with a material go on; all others are skipped.
    auto* mesh = dynamic_cast<ozmMeshBase*>(sceneMesh);
    ozmMaterial* material = mesh ? mesh->GetMaterial() : nullptr;
    if (!material)
        return;
    const std::string stage0 = FileNamePart(material->GetStageName(0));
    const char* list = nullptr;
    // Only the file-name part of stage 0 is compared, so the texture's folder does not matter.
    if (ozmTextureManager::NamesEqual(stage0.c_str(), datapaths::kSmallFireTexture))
        list = datapaths::kSmallFireList;
    else if (ozmTextureManager::NamesEqual(stage0.c_str(), datapaths::kBigFireTexture))
        list = datapaths::kBigFireList;
    // Meshes sharing a material that an earlier flame set up already play its list.
    const std::string& current = material->GetStageName(0);
    const bool alreadyFire = current == datapaths::kSmallFireList || current == datapaths::kBigFireList;
    if (!list && !alreadyFire)
        return;
    if (!alreadyFire)
        material->SetDiffuseTexture(list, false, 0);
    // The flames change 24 times a second.
    if (ozmEngine* engine = gRenderEngine)
        for (ozmTextureSequence* s = engine->textures.Sequences().head; s; s = s->next)
            if (s->material == material)
                for (ozmTextureSequence::Frame& f : s->frames)
                    f.duration = 1.0f / 24.0f;
    material->SetDiffuseLevel(1.0f);
    material->SetAmbientLevel(1.0f);
    material->SetEmissiveLevel(1.0f);
    mesh->MarkForPrepare();
    // A frame holding several fire meshes is listed once.
    if (std::find(fireFrames.begin(), fireFrames.end(), frame) == fireFrames.end())
        fireFrames.push_back(frame);
}

void VideoScene::ApplySetOptionValue(float value)
{
    setOptionValue = value;
    // Flames only grow: a value of 3 gives scale 2, and any value up to 1 gives scale 1.
    const float s = std::max(1.0f, (value + 1.0f) / 2.0f);
    for (ozmFrame* frame : fireFrames) {
        ozmSceneMesh* mesh = frame->GetMesh(0);
        int32_t count = 0;
        int32_t stride = 0;
        const float* p = mesh ? mesh->GetPositions(&count, &stride) : nullptr;
        // A stride under 12 bytes cannot hold three floats, so such meshes are left as they are.
        if (!p || count < 1 || stride < 12)
            continue;
        ozmVector3 lo(p[0], p[1], p[2]);
        ozmVector3 hi = lo;
        // Axis-aligned bounds of the first mesh's positions, stepping stride bytes per vertex.
        for (int32_t i = 1; i < count; ++i) {
            const float* v = reinterpret_cast<const float*>(
                reinterpret_cast<const uint8_t*>(p) + static_cast<size_t>(i) * static_cast<size_t>(stride));
            lo = ozmVector3(std::min(lo.x, v[0]), std::min(lo.y, v[1]), std::min(lo.z, v[2]));
            hi = ozmVector3(std::max(hi.x, v[0]), std::max(hi.y, v[1]), std::max(hi.z, v[2]));
        }
        // The scaling centre is the middle in x and y; in z it is 20 above the lowest point, or
        // half the lowest z in one location.
        const ozmVector3 base((lo.x + hi.x) / 2.0f, (lo.y + hi.y) / 2.0f,
                              locationKey == "kv_basketball1" ? lo.z / 2.0f : lo.z + 20.0f);
        ozmMatrix toBase, scale, back, product;
        toBase.MakeTranslation(-base);
        scale.MakeScale(s, s, s);
        back.MakeTranslation(base);
        // Translate to the centre, scale, translate back, so the flame grows about that centre
        // rather than about the origin.
        product.SetProduct(toBase, scale);
        if (!frame->preTransform)
            frame->preTransform = new ozmMatrixPair;
        frame->preTransform->transform.SetProduct(product, back);
    }
}

float VideoScene::SetStartTime(float start)
{
    startTime = start;
    const ozmAnimParams* clip = model && model->GetClipCount() > 0 ? model->GetClip(0) : nullptr;
    // Start plus the first clip's frame span over its fps: frames 0 to 240 at 24 fps from start 5
    // give 15; with no clip or zero fps the end equals the start.
    endTime = start + (clip && clip->fps != 0.0f ? (clip->rangeEnd - clip->rangeStart) / clip->fps : 0.0f);
    return endTime;
}

void VideoScene::SetAnimationTime(float seconds)
{
    // musicSync counts 24ths of a second, so a value of 12 adds 0.5 s.
    float t = seconds + static_cast<float>(project.musicSync) / 24.0f;
    // Clamped before startTime is taken off, so t can still fall below 0 for a scene with a later
    // start.
    if (t < 0.0f)
        t = 0.0f;
    t -= startTime;
    auto pose = [t](ozmEntity& entity) -> float {
        ozmFrame* top = entity.GetTopFrame();
        const ozmAnimParams* clip = entity.model->GetClip(entity.model->currentClip[0]);
        if (!top || !clip)
            return 0.0f;
        // Seconds become a frame in the clip's range: 2 s at 30 fps from range start 100 is frame
        // 160.
        const float frame = t * clip->fps + clip->rangeStart;
        top->time = frame;
        top->poseChanged = 1;
        return frame;
    };
    if (model) {
        const float frame = pose(*this);
        if (gEngine)
            gEngine->animationTime = frame;
        currentFrame = static_cast<int32_t>(frame);
    }
    for (auto& actor : actors)
        if (actor && actor->model && actor->model->currentClip[0] != 3)
            pose(*actor);
}

void VideoScene::StartClips(float t)
{
    // The location plays clip 0 and each actor clip 1, all looping from 0; t is tested only
    // against zero.
    PlayClipWithFlags(0, OZM_ANIM_LOOP, 0.0f);
    ResumeAnimation();
    for (auto& actor : actors)
        if (actor && actor->model) {
            actor->PlayClipWithFlags(1, OZM_ANIM_LOOP, 0.0f);
            actor->ResumeAnimation();
        }
    // At 0 the clips are set up but left paused, for the clock to pose.
    if (t == 0.0f)
        PauseClips();
}

void VideoScene::PauseClips()
{
    PauseAnimation();
    for (auto& actor : actors)
        if (actor)
            actor->PauseAnimation();
}

void VideoScene::RestartClips()
{
    RestartAnimation();
    for (auto& actor : actors)
        if (actor)
            actor->RestartAnimation();
}

void VideoScene::SortFire()
{
    if (!gEngine || !gEngine->currentCamera)
        return;
    const ozmVector3 eye = gEngine->currentCamera->eye;
    std::vector<std::pair<float, ozmFrame*>> order;
    for (ozmFrame* frame : fireFrames)
        if (frame->GetMesh(0)) {
            // The translation part of the world matrix gives the frame's position; frames without
            // a first mesh are left out.
            const ozmVector3 at(frame->worldMatrix.m[12], frame->worldMatrix.m[13], frame->worldMatrix.m[14]);
            order.emplace_back((at - eye).Length(), frame);
        }
    // Farthest first; the sort is stable, so equal distances keep their fireFrames order.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // Priorities rise from 11 toward the camera: flames at distances 20, 12 and 5 get 11, 12 and
    // 13.
    int32_t priority = 11;
    for (const auto& entry : order) {
        ForEachFrameMesh(entry.second, [&](ozmSceneMesh* mesh) {
            if (auto* item = dynamic_cast<ozmRenderItem*>(mesh))
                item->priority = priority;
        });
        ++priority;
    }
}

void VideoScene::PlaceActors()
{
    // Each actor takes its attach frame's world matrix, after the location's UpdateAt and before
    // the actor's own.
    for (size_t i = 0; i < actors.size() && i < cast.size(); ++i)
        if (actors[i] && cast[i].attachFrame)
            actors[i]->placement.transform = cast[i].attachFrame->worldMatrix;
}

bool VideoScene::Render(void* /*arg0*/, void* /*arg1*/)
{
    if (ozmEngine* engine = gRenderEngine) {
        if (brightTextures)
            engine->textures.SetModulate2X();
        else
            engine->textures.SetPlainModulate();
    }
    SortFire();
    // If the location fails to update, the actors are neither placed nor updated.
    if (!UpdateAt(nullptr))
        return false;
    PlaceActors();
    bool ok = true;
    for (auto& actor : actors)
        if (actor && actor->model)
            ok = actor->UpdateAt(nullptr) && ok;
    return ok;
}

void VideoScene::ApplyLighting()
{
    if (!gRenderEngine)
        return;
    ozmLightManager& lights = gRenderEngine->lights;
    // The light manager is emptied and refilled on every call, so an earlier scene's lights do not
    // remain.
    lights.Clear();
    lights.SetAmbient(ambient, true);
    // Without a model, or with no lights in its file, only the ambient value is set.
    if (!model || lights.AddFileLights(model, true) == 0)
        return;
    if (lights.GetCount() <= kMaxSceneLights)
        return;
    // Runs only above kMaxSceneLights; each index is checked against the current count before its
    // light is removed.
    for (int index : PickLightsToRemove(lights.GetCount(), lightRemovalOrder, kMaxSceneLights))
        if (index >= 0 && index < lights.GetCount())
            lights.RemoveLight(lights.GetLight(index), true);
}
