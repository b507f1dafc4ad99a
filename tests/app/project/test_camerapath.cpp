// Camera paths: key animation with ping-pong, the first key read from a camera frame, a camera
// without an eye frame, a followed actor that is not there, the "camedit" block, and the
// scene's camera slots and order.
#include "app/videoscenefixture.h"

#include "app/project/takefileio.h"
#include "engine/core/ozmanimset.h"
#include "engine/core/ozmcamera.h"
#include "engine/core/ozmfile.h"
#include "engine/core/ozmframe.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>

using namespace zmtest;

namespace {

// Gathers the times of both plain and spline rotation keys, plain first, so a track counts the
// same whichever kind BuildAnimation wrote.
std::vector<float> RotationTimes(const ozmAnimTrack* track)
{
    std::vector<float> times;
    for (const ozmRotKey& k : track->rotationKeys)
        times.push_back(k.time);
    for (const ozmRotSplineKey& k : track->rotationSplineKeys)
        times.push_back(k.time);
    return times;
}

// Position times in the same way; the expected lists hold one kind only, so their order is the
// track's own time order.
std::vector<float> PositionTimes(const ozmAnimTrack* track)
{
    std::vector<float> times;
    for (const ozmPosKey& k : track->positionKeys)
        times.push_back(k.time);
    for (const ozmPosSplineKey& k : track->positionSplineKeys)
        times.push_back(k.time);
    return times;
}

// Owns one frame from NewFrameArray(1) and hands it to Release(true) at scope end, so each case
// and check starts on a fresh frame.
struct FrameHolder {
    FrameHolder() : frame(NewFrameArray(1)) {}
    ~FrameHolder() { frame->Release(true); }
    ozmFrame* frame;
};

} // namespace

TEST(CameraPath, BuildAnimationPlaysTheKeysForwardAndBack)
{
    struct Case {
        bool used[5];
        float times[5];
        bool pingPong;
        std::vector<float> keys;
        float end;
        uint32_t flags;
    };
    // First case: keys at 0, 30, 60 with ping-pong mirror back as 60 + 30 = 90 and 60 + 60 = 120,
    // and the loop ends at 120. Third case: key 1's time 99 is ignored because it is unused, and
    // keys 0, 3, 2 at 0, 15, 45 come out in time order, mirrored to 75 and 90. Without ping-pong
    // the range ends at the last key and there is no loop flag. A single key gives one key at 0,
    // and the flag is still set.
    const Case cases[] = {
        {{true, true, true, false, false},
         {0, 30, 60, 0, 0},
         true,
         {0, 30, 60, 90, 120},
         120.0f,
         OZM_ANIM_LOOP},
        {{true, true, true, false, false}, {0, 30, 60, 0, 0}, false, {0, 30, 60}, 60.0f, 0u},
        {{true, false, true, true, false},
         {0, 99, 45, 15, 0},
         true,
         {0, 15, 45, 75, 90},
         90.0f,
         OZM_ANIM_LOOP},
        {{true, false, false, false, false}, {0, 0, 0, 0, 0}, true, {0}, 0.0f, OZM_ANIM_LOOP},
    };
    for (const Case& c : cases) {
        FrameHolder holder;
        ozmMatrix keys[5];
        for (int i = 0; i < 5; ++i)
            keys[i].MakeTranslation(ozmVector3(10.0f * static_cast<float>(i), 0, 0));
        CameraPath::BuildAnimation(holder.frame, 5, keys, c.used, c.times, c.pingPong);
        ozmAnimTrack* track = holder.frame->animSet->GetTrack(0);
        ASSERT_NE(track, nullptr);
        EXPECT_EQ(RotationTimes(track).size(), c.keys.size());
        std::vector<float> positions = PositionTimes(track);
        EXPECT_EQ(positions, c.keys);
        EXPECT_EQ(holder.frame->play.rangeStart, 0.0f);
        EXPECT_EQ(holder.frame->play.rangeEnd, c.end);
        EXPECT_EQ(holder.frame->play.fps, 30.0f);
        // Every case also comes out paused at 30 frames per second, whatever its ping-pong
        // setting.
        EXPECT_EQ(holder.frame->play.flags, c.flags | OZM_ANIM_PAUSED);
    }
    // Coming back, the path passes the same places: frame 90 of the first case is key 1.
    FrameHolder holder;
    ozmMatrix keys[5];
    // Key i sits at x = 10·i, so frame 90 mirrors frame 30, which is key 1 at x = 10, and frame
    // 120 mirrors frame 0, which is key 0 at x = 0.
    for (int i = 0; i < 5; ++i)
        keys[i].MakeTranslation(ozmVector3(10.0f * static_cast<float>(i), 5.0f, 0));
    const bool used[5] = {true, true, true, false, false};
    const float times[5] = {0, 30, 60, 0, 0};
    CameraPath::BuildAnimation(holder.frame, 5, keys, used, times, true);
    ozmVector3 at;
    holder.frame->animSet->GetTrack(0)->EvaluatePosition(90.0f, at, false);
    EXPECT_NEAR(at.x, 10.0f, 1e-3f);
    holder.frame->animSet->GetTrack(0)->EvaluatePosition(120.0f, at, false);
    EXPECT_NEAR(at.x, 0.0f, 1e-3f);
}

TEST(CameraPath, ReadKeysTakesTheFirstKeysAndCutsTheRest)
{
    FrameHolder holder;
    auto* set = new ozmAnimSet;
    ozmAnimTrack* track = set->AddTrack(nullptr);
    const float a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
    // The track holds two position keys (times 12 and 40) and one rotation key (time 8), so the
    // trimming checked below can be seen in the counts.
    track->AddPositionKey(12.0f, a, true);
    track->AddPositionKey(40.0f, b, true);
    ozmQuat q;
    q.FromAxisAngle(ozmVector3(0, 1, 0), 0.5f);
    track->AddRotationKey(8.0f, &q, true);
    holder.frame->SetAnimSet(set);
    ozmMatrix keys[5];
    bool used[5] = {false, true, true, true, true};
    float times[5] = {};
    float last = 0.0f;
    bool pingPong = true;
    // With a count of 3, only the first key survives: the later position key is removed from the
    // track, key 0 becomes used, and keys 1 and 2 are cleared. The last time becomes 12 and
    // ping-pong is turned off.
    CameraPath::ReadKeys(holder.frame, 3, keys, used, times, &last, &pingPong);
    EXPECT_EQ(track->positionKeys.count, 1);
    EXPECT_EQ(track->rotationKeys.count, 1);
    EXPECT_TRUE(used[0]);
    EXPECT_FALSE(used[1]);
    EXPECT_FALSE(used[2]);
    EXPECT_EQ(times[0], 12.0f) << "the position key's time wins";
    EXPECT_EQ(last, 12.0f);
    EXPECT_FALSE(pingPong);
    // Elements 12 to 14 hold the translation, which is the first position key's value (1, 2, 3).
    // The rotation part comes from the rotation key's matrix.
    EXPECT_EQ(keys[0].m[12], 1.0f);
    EXPECT_EQ(keys[0].m[14], 3.0f);
    ozmMatrix turn;
    q.ToMatrix(turn);
    EXPECT_NEAR(keys[0].m[2], turn.m[2], 1e-6f);

    // A frame without animation gets an empty track and no key.
    FrameHolder bare;
    used[0] = true;
    // A frame with no animation set is given one, key 0 is marked unused, and the last time
    // becomes kNoKeysTime.
    CameraPath::ReadKeys(bare.frame, 1, keys, used, times, &last, &pingPong);
    ASSERT_NE(bare.frame->animSet, nullptr);
    EXPECT_FALSE(used[0]);
    EXPECT_EQ(last, CameraPath::kNoKeysTime);
}

TEST(CameraPath, ACameraWithoutAnEyeFrameGivesOneKeyAtItsEyeLookingAtItsTarget)
{
    // The eye is at (100, 50, -200) and the target at (100, 50, 0), so the direction is (0, 0,
    // 200). Normalised this is +z, which gives row 2 as (0, 0, 1), row 1 up, and the translation
    // row at the eye.
    ozmCamera camera;
    camera.settings.mode = OZM_CAMERA_LOOK_AT;
    camera.settings.eye = ozmVector3(100, 50, -200);
    camera.settings.target = ozmVector3(100, 50, 0);
    camera.settings.fovA = 0.7f;
    CameraPath path;
    path.FillFromCamera(&camera);
    EXPECT_TRUE(path.initialised);
    EXPECT_TRUE(path.keyUsed[0]);
    for (int i = 1; i < 5; ++i)
        EXPECT_FALSE(path.keyUsed[i]);
    const ozmMatrix& key = path.keyMatrices[0];
    EXPECT_EQ(key.m[12], 100.0f);
    EXPECT_EQ(key.m[13], 50.0f);
    EXPECT_EQ(key.m[14], -200.0f);
    EXPECT_NEAR(key.m[8], 0.0f, 1e-6f); // row 2 looks along +z, at the target
    EXPECT_NEAR(key.m[10], 1.0f, 1e-6f);
    EXPECT_NEAR(key.m[5], 1.0f, 1e-6f);
    EXPECT_FALSE(path.freeTarget);
    // Filling from a camera gives a last key time of 100000, a reserved number of 0 and the
    // camera's fovA.
    EXPECT_EQ(path.lastKeyTime, 100000.0f);
    EXPECT_EQ(path.reservedNumber, 0);
    EXPECT_EQ(path.fieldOfViewA, 0.7f);

    // A zero direction turns nothing.
    ozmCamera still;
    // With the eye equal to the target the direction is zero, so key 0 keeps an identity rotation
    // and only takes the eye (1, 2, 3) as its translation.
    still.settings.eye = still.settings.target = ozmVector3(1, 2, 3);
    CameraPath other;
    other.FillFromCamera(&still);
    EXPECT_EQ(other.keyMatrices[0].m[0], 1.0f);
    EXPECT_EQ(other.keyMatrices[0].m[10], 1.0f);
    EXPECT_EQ(other.keyMatrices[0].m[13], 2.0f);

    // In use, the path puts the camera's eye at its key.
    other.keyMatrices[0].m[12] = 42.0f;
    other.inUse = true;
    // Only a path in use moves the camera; here key 0's edited x of 42 becomes the eye's x.
    other.ApplyToCamera(&still, true);
    EXPECT_EQ(still.settings.eye.x, 42.0f);
}

TEST(CameraPath, TheCameraEditBlockHasItsFortyTwoLines)
{
    CameraPath path;
    path.keyUsed[1] = true;
    path.keyTimes[1] = 30.0f;
    path.keyMatrices[1].MakeTranslation(ozmVector3(1.5f, -2.0f, 300.0f));
    path.keyCount = 2;
    path.lastKeyTime = 30.0f;
    path.pingPong = true;
    path.freeTarget = false;
    path.targetFollowsActor = true;
    path.followedActor = 2;
    path.targetOffset = ozmVector3(1, 2, 3);
    path.lookAlongEyeFrame = true;
    path.inUse = true;
    // All five slots get the same take, so the file must hold five equal blocks after its header.
    std::array<CameraPathTake, 5> paths;
    for (CameraPathTake& p : paths)
        p = path.ToTake();
    const std::string text = FormatCameraEditFile({4, 0, 1, 2, 3}, paths);
    const std::string identity = "1.000000 0.000000 0.000000 0.000000\n0.000000 1.000000 0.000000 0.000000\n"
                                 "0.000000 0.000000 1.000000 0.000000\n0.000000 0.000000 0.000000 1.000000\n";
    // Each block is 42 lines: six matrices of four lines (24), one line of three numbers, five
    // used/time lines for the keys, then twelve lines of single values and the target offset. Key
    // 1's translation (1.5, -2, 300) appears in the second matrix.
    const std::string block =
        identity +
        "1.000000 0.000000 0.000000 0.000000\n0.000000 1.000000 0.000000 0.000000\n"
        "0.000000 0.000000 1.000000 0.000000\n1.500000 -2.000000 300.000000 1.000000\n" +
        identity + identity + identity + identity +
        "0.000000 0.000000 0.000000\n"
        "1 0.000000\n1 30.000000\n0 0.000000\n0 0.000000\n0 0.000000\n"
        "2\n30.000000\n0.523599\n0.523599\n1\n-1\n0\n1\n2\n"
        "1.000000 2.000000 3.000000\n1\n1\n";
    // The header is a version line, then the camera order written with a trailing space after each
    // number, then the count of blocks.
    std::string expected = "1.710000\n4 0 1 2 3 \n5\n";
    for (int i = 0; i < 5; ++i)
        expected += block;
    EXPECT_EQ(text, expected);
    int lines = 0;
    for (char ch : block)
        lines += ch == '\n';
    EXPECT_EQ(lines, 42);
}

TEST_F(VideoSceneTest, AFollowedActorThatIsNotThereTurnsFollowingOff)
{
    LocationSpec spec;
    spec.marks = {{"kv_a", {0, 0, 0}}, {"kv_b", {100, 0, 0}}};
    WriteLocation("pair", spec);
    WriteActor("kv_a");
    WriteActor("kv_b");
    VideoScene scene;
    ASSERT_TRUE(scene.Load("pair"));
    ozmCamera camera;
    // Actor 1 is one of the two marks, so following stays on. Actors 3 and -1 are out of range, so
    // following is turned off and the camera gets no followed entity.
    for (auto [actor, follows] : {std::pair{1, true}, std::pair{3, false}, std::pair{-1, false}}) {
        CameraPath& path = scene.cameraPaths[0];
        // The path is reset each round so that no earlier round's settings carry over; the
        // camera's followed entity is cleared for the same reason.
        path.Reset();
        path.targetFollowsActor = true;
        path.followedActor = actor;
        path.targetOffset = ozmVector3(0, 150, 0);
        camera.settings.followedEntity = nullptr;
        path.SetTarget(&camera);
        EXPECT_EQ(path.targetFollowsActor, follows) << actor;
        EXPECT_EQ(camera.settings.followedEntity, follows ? scene.GetActor(actor) : nullptr);
        if (follows) {
            EXPECT_EQ(camera.settings.targetOffset.y, 150.0f);
            EXPECT_FALSE(camera.settings.offsetsInFrameSpace);
        }
    }
}

TEST_F(VideoSceneTest, CameraSlotsOrderAndTheFixedCamera)
{
    struct Case {
        int sceneIndex;
        std::vector<std::string> locationEyes;
        std::array<int32_t, 5> order;
        std::vector<std::string> pathEyes; // the eye frame each path was filled from
    };
    // The cases show which eye frames fill the five paths. In scene 0 the location's "Camera" eye
    // is not among them, and the fixed camera takes the last slot. In scenes 3 and 5 "Camera" is
    // used, and the actor's K and L follow the location's eyes. The order read from the file also
    // permutes the paths: {4, 0, 1, 2, 3} puts the fixed camera first.
    const Case cases[] = {
        {0, {"A", "Camera", "B"}, {0, 1, 2, 3, 4}, {"A", "B", "K", "L", "_mmFixedCamera_"}},
        {0, {"A", "Camera", "B"}, {4, 0, 1, 2, 3}, {"_mmFixedCamera_", "A", "B", "K", "L"}},
        {3, {"A", "Camera", "B", "UserCamera"}, {0, 1, 2, 3, 4}, {"A", "Camera", "B", "K", "L"}},
        {5, {"A", "Camera", "UserCamera"}, {0, 1, 2, 3, 4}, {"A", "Camera", "UserCamera", "K", "L"}},
    };
    // The actor brings its own eye frames K and L, which fill the slots after the location's eyes.
    WriteActor("kv_cam", {0xFFE02020, 0xFF2020E0, {"K", "L"}, 200.0f});
    const std::string saved = dir / "saved";
    std::filesystem::create_directories(saved);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const std::string key = "cams" + std::to_string(n++);
        LocationSpec spec;
        spec.marks = {{"kv_cam", {0, 0, 0}}};
        spec.cameraEyes = c.locationEyes;
        WriteLocation(key, spec);
        TakePlace place{saved, 3, 1, "korvane"};
        // The camedit file holds five default paths, so only its order line differs between cases.
        std::array<CameraPathTake, 5> paths{};
        ASSERT_TRUE(
            WriteTakeFile(GetTakeFilePath(place, "camedit", key), FormatCameraEditFile(c.order, paths)));
        VideoScene scene;
        scene.project.sceneIndex = c.sceneIndex;
        scene.project.take = place;
        ASSERT_TRUE(scene.Load(key));
        // The camera count is the number of eyes the location itself has, whatever the actor adds.
        EXPECT_EQ(scene.cameraCount, static_cast<int32_t>(c.locationEyes.size()));
        for (int i = 0; i < 5; ++i) {
            const ozmFrame* eye = scene.cameraPaths[i].savedSettings.eyeFrame;
            ASSERT_NE(eye, nullptr) << i;
            EXPECT_EQ(eye->name, c.pathEyes[static_cast<size_t>(i)]) << i;
            EXPECT_EQ(scene.cameraOrder[i], c.order[static_cast<size_t>(i)]);
        }
    }
    // The fixed camera looks from (0, 400, -800) of the first mark at (0, 100, 0) of it.
    LocationSpec spec;
    // With the mark at (300, 0, 200), the eye comes out at (300, 400, 200 - 800 = -600) and the
    // target at (300, 100, 200).
    spec.marks = {{"kv_cam", {300, 0, 200}}};
    WriteLocation("fixed", spec);
    VideoScene scene;
    ASSERT_TRUE(scene.Load("fixed"));
    const ozmAnimTrack* eye = scene.FindFrame("_mmFixedCamera_")->animSet->GetTrack(0);
    const ozmAnimTrack* target = scene.FindFrame("_mmFixedCamera_.Target")->animSet->GetTrack(0);
    ASSERT_EQ(eye->positionKeys.count, 1);
    EXPECT_EQ(eye->positionKeys.begin()->value.x, 300.0f);
    EXPECT_EQ(eye->positionKeys.begin()->value.y, 400.0f);
    EXPECT_EQ(eye->positionKeys.begin()->value.z, -600.0f);
    EXPECT_EQ(target->positionKeys.begin()->value.y, 100.0f);
    EXPECT_EQ(target->positionKeys.begin()->value.z, 200.0f);
}

TEST_F(VideoSceneTest, ACameraEditFileOfAnotherVersionLeavesTheLocationsCameras)
{
    LocationSpec spec;
    spec.cameraEyes = {"A", "B"};
    WriteLocation("versions", spec);
    const std::string saved = dir / "saved";
    std::filesystem::create_directories(saved);
    TakePlace place{saved, 3, 1, "korvane"};
    const std::string camedit = GetTakeFilePath(place, "camedit", "versions");
    // A version line of 1.700000 instead of 1.710000 makes the loader drop the whole file.
    ASSERT_TRUE(WriteTakeFile(camedit, "1.700000\n4 3 2 1 0 \n5\n"));
    VideoScene scene;
    scene.project.take = place;
    const int32_t earlier[5] = {1, 0, 2, 3, 4};
    // A different order is set first, so the check below shows that it is replaced by the
    // location's own 0..4 and not just left as it was.
    std::copy(earlier, earlier + 5, scene.cameraOrder);
    ASSERT_TRUE(scene.Load("versions"));
    EXPECT_THAT(scene.cameraOrder, ::testing::ElementsAre(0, 1, 2, 3, 4)) << "the location's own order";
    ASSERT_TRUE(scene.cameraPaths[0].initialised) << "the cameras are set up";
    ASSERT_NE(scene.cameraPaths[0].savedSettings.eyeFrame, nullptr);
    EXPECT_EQ(scene.cameraPaths[0].savedSettings.eyeFrame->name, "A");
    // The rejected file is recorded as exactly one load fault, naming the file and marking it as
    // present.
    ASSERT_EQ(scene.loadFaults.size(), 1u);
    EXPECT_EQ(scene.loadFaults[0].file, camedit);
    EXPECT_TRUE(scene.loadFaults[0].present);
    EXPECT_EQ(scene.cameraCount, 2) << "taken when the location loaded";
    // A later cast change cuts the records back to the location's own two.
    scene.SetUpCameraPaths(false);
    EXPECT_EQ(scene.model->cameras.size(), 2u);
    EXPECT_TRUE(scene.cameraPaths[0].initialised);
}

TEST_F(VideoSceneTest, ApplyingAPathAndRestoringTheLocationsCamera)
{
    LocationSpec spec;
    spec.cameraEyes = {"A"};
    WriteLocation("restore", spec);
    VideoScene scene;
    ASSERT_TRUE(scene.Load("restore"));
    // The location's eye frame gets a moving path of two position keys.
    ozmFrame* eye = scene.FindFrame("A");
    ASSERT_NE(eye, nullptr);
    ozmAnimTrack* track = eye->animSet->GetTrack(0);
    track->RemoveAllKeys();
    // The eye moves along x from -300 to 300 over 60 frames, so a restore can be told apart from
    // the one-key path by its key count.
    const float from[3] = {-300, 300, -700}, to[3] = {300, 300, -700};
    track->AddPositionKey(0.0f, from, true);
    track->AddPositionKey(60.0f, to, true);

    ozmScene screen(1);
    ozmCamera* camera = screen.AddFrameCamera(eye, scene.FindFrame("A.Target"), 0);
    CameraPath& path = scene.cameraPaths[0];
    path.Reset();
    // Filling from the camera leaves only the first key on the frame and keeps the original
    // animation as savedAnimation, which the restore at the end depends on.
    path.FillFromCamera(camera);
    EXPECT_EQ(track->positionKeys.count, 1) << "the frame keeps its first key only";
    ASSERT_NE(path.savedAnimation, nullptr);

    // In use with a second key and ping-pong: the eye frame plays 0 -> 30 -> 0.
    path.keyUsed[1] = true;
    path.keyTimes[1] = 30.0f;
    path.keyMatrices[1] = LookAtPose(ozmVector3(0, 500, -900), ozmVector3(0, 100, 0));
    path.keyCount = 2;
    path.pingPong = true;
    path.inUse = true;
    path.freeTarget = false;
    // Two keys with ping-pong give spline keys at 0, 30 and 60 and a range ending at 60. A target
    // that is not free makes the camera look along its eye frame, and the target frame is still
    // kept.
    path.ApplyToCamera(camera, true);
    ozmAnimTrack* built = eye->animSet->GetTrack(0);
    EXPECT_EQ(built->positionSplineKeys.count, 3);
    EXPECT_EQ(eye->play.rangeEnd, 60.0f);
    EXPECT_TRUE(camera->settings.lookAlongEyeFrame)
        << "a path whose target is not free looks along its frame";
    EXPECT_EQ(camera->settings.targetFrame, scene.FindFrame("A.Target"));

    // Aimed at the target, every key looks at the target's place.
    path.targetMatrix.MakeTranslation(ozmVector3(0, 100, 0));
    path.lookAlongEyeFrame = false;
    // With lookAlongEyeFrame off, aiming drops the camera's target frame and turns each key's row
    // 2 toward the target. For key 1 at (0, 500, -900) this means pointing along (0, -400, 900)
    // normalised, so the dot product is 1.
    path.AimKeysAtTarget(camera);
    EXPECT_EQ(camera->settings.targetFrame, nullptr);
    const ozmMatrix& key = path.keyMatrices[1];
    ozmVector3 forward(key.m[8], key.m[9], key.m[10]);
    ozmVector3 toTarget = ozmVector3(0, 100, 0) - ozmVector3(0, 500, -900);
    toTarget.Normalize();
    EXPECT_NEAR(Vec3Dot(forward, toTarget), 1.0f, 1e-5f);

    // Not in use, the camera gets back what the location gave it: the saved two keys.
    path.inUse = false;
    // Out of use, the saved two-key animation, the location's target frame and a look that does
    // not follow the eye frame all come back.
    path.ApplyToCamera(camera, false);
    ozmAnimTrack* restored = eye->animSet->GetTrack(0);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->positionKeys.count, 2);
    EXPECT_EQ(camera->settings.targetFrame, scene.FindFrame("A.Target"));
    EXPECT_FALSE(camera->settings.lookAlongEyeFrame);
    screen.ReleaseCurrentCamera();
}
