// The scene's cameras: the location's camera records with the actors', the default fixed
// camera, the camera order and the five camera paths.
#include "app/project/videoscene.h"

#include "app/project/takefileio.h"
#include "engine/core/ozmanimset.h"
#include "engine/core/ozmcamera.h"
#include "engine/core/ozmfile.h"
#include "engine/core/ozmframe.h"
#include "engine/gui/ozmscene.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// The fixed camera's eye frame name; its target frame is this name plus ".Target", and
// SetUpCameras finds both by these names right after AddDefaultFixedCamera has made or moved them.
constexpr const char* kFixedCamera = "_mmFixedCamera_";

// The frame's world matrix from the local matrices up its chain (the pose the model was
// last evaluated at), without updating the tree.
ozmMatrix PosedWorld(const ozmFrame* frame)
{
    // Walks from the frame up to the root, multiplying each ancestor's local matrix onto the right
    // of the product so far, so the child's matrix comes first and the root's last.
    ozmMatrix world;
    for (; frame; frame = frame->parent) {
        ozmMatrix next;
        next.SetProduct(world, frame->localMatrix);
        world = next;
    }
    return world;
}

// Gives the frame a new animation set with one track holding a single position key at time 0, so
// the frame stays at that point at any posed time; the track index, track pointer and change flag
// are set so the next evaluation uses this track.
void GiveOnePositionKey(ozmFrame* frame, const ozmVector3& point)
{
    auto* set = new ozmAnimSet;
    ozmAnimTrack* track = set->AddTrack(nullptr);
    const float xyz[3] = {point.x, point.y, point.z};
    track->AddPositionKey(0.0f, xyz, true);
    frame->SetAnimSet(set);
    frame->animationChanged = true;
    frame->currentTrackIndex = 0;
    frame->currentTrack = frame->animSet->GetTrack(0);
}

} // namespace

// The camera-select track falls back to Reset when there is no take path or it cannot be loaded; a
// missing "camedit" file keeps readable true and leaves the current camera order as it is.
bool VideoScene::LoadCameras()
{
    const std::string camsel = TakePath("camsel");
    if (camsel.empty() || !cameraTrack.LoadCameraTrack(camsel))
        cameraTrack.Reset();
    const std::string camedit = TakePath("camedit");
    std::string text;
    bool readable = true;
    if (ReadTakeFile(camedit, text)) {
        // The file is parsed into a copy, so a parse that fails part way never leaves a
        // half-written order in cameraOrder.
        std::array<int32_t, 5> order{};
        for (int i = 0; i < 5; ++i)
            order[static_cast<size_t>(i)] = cameraOrder[i];
        readable = ParseCameraEditFile(text, order);
        // A file that cannot be read leaves the location's own cameras.
        for (int i = 0; i < 5; ++i)
            cameraOrder[i] = readable ? order[static_cast<size_t>(i)] : kDefaultCameraOrder[i];
    }
    // Runs whether or not the edit file was read; fresh makes the camera count come from the
    // location's own camera records.
    const bool ordered = SetUpCameraPaths(true);
    if (!readable || !ordered) {
        // One fault entry covers both an unreadable file and an order naming a missing camera.
        loadFaults.push_back({camedit, true});
        return false;
    }
    return true;
}

// With fresh, cameraCount records how many camera records the location itself has. Without it, the
// records are cut back to that count, which drops the actors' records that an earlier SetUpCameras
// appended, so repeated calls do not pile up duplicates. A negative count clears the records.
bool VideoScene::SetUpCameraPaths(bool fresh)
{
    if (model) {
        if (fresh)
            cameraCount = static_cast<int32_t>(model->cameras.size());
        else
            model->cameras.resize(static_cast<size_t>(cameraCount < 0 ? 0 : cameraCount));
    }
    // A temporary screen that only builds the cameras for the paths; its current camera is
    // released before it goes out of scope.
    ozmScene screen(1);
    SetUpCameras(screen);
    // A position the default order gives a camera, whose order names a camera the scene lacks,
    // puts the whole default order in force. (Positions past the scene's cameras show none
    // either way.)
    const int cameras = screen.GetCameraCount();
    bool ordered = true;
    // Example: with 3 cameras and the order {0, 1, 5, 9, 9}, position 2 names camera 5, which is
    // not below 3, so the default order is used; positions 3 and 4 are not checked.
    for (int i = 0; i < 5 && i < cameras; ++i)
        if (cameraOrder[i] < 0 || cameraOrder[i] >= cameras)
            ordered = false;
    if (!ordered)
        std::copy(std::begin(kDefaultCameraOrder), std::end(kDefaultCameraOrder), cameraOrder);
    // The order is set before FillCameraPaths reads the screen's cameras by position.
    screen.SetCameraOrder(cameraOrder, 5);
    FillCameraPaths(screen);
    screen.ReleaseCurrentCamera();
    return ordered;
}

// Appends each loaded actor's camera records to the location's records. For scene indices 0 to 2
// and 4 it then drops records whose eye frame is "Camera", and for index 3 those whose eye frame
// is "UserCamera"; any other index drops none. The file cameras come first and the fixed camera is
// added after them.
void VideoScene::SetUpCameras(ozmScene& screen)
{
    if (!model)
        return;
    for (auto& actor : actors)
        if (actor && actor->model)
            for (const ozmCameraSettings& record : actor->model->cameras)
                model->cameras.push_back(record);
    const char* removed = nullptr;
    switch (project.sceneIndex) {
    case 0:
    case 1:
    case 2:
    case 4:
        removed = "Camera";
        break;
    case 3:
        removed = "UserCamera";
        break;
    default:
        break;
    }
    if (removed)
        for (int j = static_cast<int>(model->cameras.size()) - 1; j >= 0; --j) {
            const ozmFrame* eye = model->cameras[static_cast<size_t>(j)].eyeFrame;
            if (eye && eye->name == removed)
                model->RemoveCameraSettings(j);
        }
    // n is the number of file cameras added, so the fixed camera takes the next index after them.
    const int n = screen.AddFileCameras(model, 0, static_cast<int>(model->cameras.size()));
    AddDefaultFixedCamera();
    const std::string target = std::string(kFixedCamera) + ".Target";
    screen.AddFrameCamera(FindFrame(kFixedCamera), FindFrame(target.c_str()), n);
}

// Uses the first of the first 16 cast entries that has an attach frame, or else the top frame, and
// adds no camera when there is neither. In that frame's posed space the eye sits at (0, 400, -800)
// and looks at (0, 100, 0): 800 back and 400 up, aimed 100 above the origin.
void VideoScene::AddDefaultFixedCamera()
{
    const ozmFrame* reference = nullptr;
    for (size_t i = 0; i < cast.size() && i < static_cast<size_t>(kMaxCast) && !reference; ++i)
        reference = cast[i].attachFrame;
    if (!reference)
        reference = GetTopFrame();
    if (!reference)
        return;
    const ozmMatrix world = PosedWorld(reference);
    ozmVector3 eye, target;
    world.TransformCoord(eye, ozmVector3(0.0f, 400.0f, -800.0f));
    world.TransformCoord(target, ozmVector3(0.0f, 100.0f, 0.0f));
    AddFixedCamera(kFixedCamera, eye, target);
}

// An existing frame of that name is reused and only its position key is replaced, so calling this
// again moves the camera instead of adding frames; new frames hang under the top frame.
void VideoScene::AddFixedCamera(const char* name, const ozmVector3& eye, const ozmVector3& target)
{
    ozmFrame* top = GetTopFrame();
    if (!top || !name)
        return;
    const std::string names[2] = {name, std::string(name) + ".Target"};
    const ozmVector3 points[2] = {eye, target};
    for (int i = 0; i < 2; ++i) {
        ozmFrame* frame = model->FindFrame(names[i].c_str());
        if (!frame) {
            frame = NewFrameArray(1);
            if (!frame)
                return;
            frame->SetName(names[i].c_str());
            top->AddChild(frame);
        }
        GiveOnePositionKey(frame, points[i]);
    }
}

// Stops at the first position with no camera, so the paths after that position stay as
// ResetCameraPaths left them.
void VideoScene::FillCameraPaths(ozmScene& screen)
{
    // Every path first: the ones after a position without a camera must not keep what they held.
    ResetCameraPaths();
    for (int i = 0; i < 5; ++i) {
        ozmCamera* camera = screen.GetCamera(i);
        if (!camera)
            break;
        cameraPaths[i].FillFromCamera(camera);
        cameraPaths[i].ApplyToCamera(camera, false);
    }
}

// Puts the paths already held back onto the screen's cameras without refilling them from the
// cameras; unlike FillCameraPaths, a missing camera skips only its own position.
void VideoScene::ReloadCameraPaths(ozmScene* screen)
{
    if (!screen)
        return;
    for (int i = 0; i < 5; ++i)
        if (ozmCamera* camera = screen->GetCamera(i))
            cameraPaths[i].ApplyToCamera(camera, false);
}
