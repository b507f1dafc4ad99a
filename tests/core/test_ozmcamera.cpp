// Engine camera: each mode's eye, target and up, zoom and orbit, the projections, the screen
// matrix, field-of-view tracks and degenerate viewports.
#include "scenetestsupport.h"

#include "engine/core/ozmcamera.h"

#include <gtest/gtest.h>

#include <cmath>

using zmtest::MakeFrame;
using zmtest::MatrixNear;
using zmtest::TestEngine;

namespace {

constexpr float kPi = 3.14159265358979f;

// Every test starts with viewport 0 at 320 by 240, an aspect of 4 to 3, and a fresh camera and
// settings.
struct CameraFixture : ::testing::Test {
    CameraFixture() { engine.SetViewportRect(0, {0, 0, 320, 240}); }
    TestEngine engine;
    ozmCamera camera;
    ozmCameraSettings settings;
};

void ExpectVec(const ozmVector3& v, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(v.x, x, 1e-4f) << what;
    EXPECT_NEAR(v.y, y, 1e-4f) << what;
    EXPECT_NEAR(v.z, z, 1e-4f) << what;
}

// Maps a point through a matrix with TransformCoord.
ozmVector3 Apply(const ozmMatrix& m, ozmVector3 p)
{
    ozmVector3 out;
    m.TransformCoord(out, p);
    return out;
}

} // namespace

TEST_F(CameraFixture, DefaultLookAtAndItsMatricesMatchHandValues)
{
    // Reset with no settings uses the defaults and makes this camera the engine's current one.
    ASSERT_TRUE(camera.Reset(nullptr));
    EXPECT_EQ(engine.currentCamera, &camera);
    ExpectVec(camera.eye, 0, 0, 10, "eye");
    ExpectVec(camera.target, 0, 0, 0, "target");
    ExpectVec(camera.up, 0, 1, 0, "up");

    // Looking down -z from +10: the world origin is 10 ahead, world +x is the viewer's left.
    ExpectVec(Apply(camera.viewMatrix, {0, 0, 0}), 0, 0, 10, "origin in view space");
    ExpectVec(Apply(camera.viewMatrix, {1, 0, 0}), -1, 0, 10, "x in view space");
    ExpectVec(Apply(camera.viewMatrix, {0, 1, 0}), 0, 1, 10, "y in view space");

    // Perspective: y scale = cot(fov / 2) with fov = pi / 6; x scale divided by 4 / 3;
    // depth maps near to 0 and far to 1.
    float yScale = 1.0f / std::tan(kPi / 12.0f);
    // tan(pi / 12) is about 0.268, so yScale is about 3.732 and the x scale about 2.799.
    const ozmMatrix& p = camera.projection;
    EXPECT_NEAR(p.m[5], yScale, 1e-3f);
    EXPECT_NEAR(p.m[0], yScale * 0.75f, 1e-3f);
    EXPECT_NEAR(p.m[11], 1.0f, 1e-6f);
    // A point at view depth 1 lands on depth 0, so the default near plane is at 1.
    EXPECT_NEAR(Apply(p, {0, 0, 1.0f}).z, 0.0f, 1e-5f);
    EXPECT_NEAR(Apply(p, {0, 0, 100000.0f}).z, 1.0f, 1e-5f);

    ozmMatrix vp;
    // SetProduct with view first and projection second is the order viewProjection must match.
    vp.SetProduct(camera.viewMatrix, camera.projection);
    EXPECT_TRUE(MatrixNear(camera.viewProjection, vp));
}

TEST_F(CameraFixture, ZoomPullsTheEyeTowardTheTarget)
{
    struct Case {
        float zoom;
        float eyeZ;
    };
    // Zoom divides the eye-to-target distance of 10: zoom 2 gives 5 and zoom 4 gives 2.5, while
    // zoom 0 leaves the distance as zoom 1 does.
    for (Case c : {Case{2.0f, 5.0f}, Case{1.0f, 10.0f}, Case{0.0f, 10.0f}, Case{4.0f, 2.5f}}) {
        settings.zoom = c.zoom;
        camera.Reset(&settings);
        EXPECT_NEAR(camera.eye.z, c.eyeZ, 1e-4f) << "zoom " << c.zoom;
    }
}

TEST_F(CameraFixture, OrbitRotatesTheEyeAroundTheTarget)
{
    // The eye sits 10 along z from the target at (1, 0, 0); after the turn the offset (10, 0, 0)
    // is added back to the target, giving (11, 0, 0).
    settings.target = {1, 0, 0};
    settings.eye = {1, 0, 10};
    settings.orbitY = kPi / 2;
    camera.Reset(&settings);
    // Ry by a quarter turn takes (0, 0, 10) to (10, 0, 0) (row 2 of Ry is (sin, 0, cos)).
    ExpectVec(camera.eye, 11, 0, 0, "eye after a quarter turn about y");
    ExpectVec(camera.up, 0, 1, 0, "up");
}

TEST_F(CameraFixture, AttachedModeRidesOnTheTargetFrame)
{
    ozmFrame* frame = MakeFrame("rig");
    frame->worldMatrix.MakeTranslation({100, 0, 0});
    settings.mode = OZM_CAMERA_ATTACHED;
    settings.targetFrame = frame;
    settings.eyeOffset = {0, 1, -5};
    settings.targetOffset = {0, 1, 0};
    // Eye and target are the frame position (100, 0, 0) plus each offset: (100, 1, -5) and (100,
    // 1, 0).
    camera.Reset(&settings);
    ExpectVec(camera.eye, 100, 1, -5, "eye");
    ExpectVec(camera.target, 100, 1, 0, "target");
    ExpectVec(camera.up, 0, 1, 0, "up");

    // Without anything to follow no sample is written: the entry keeps what it had.
    settings.targetFrame = nullptr;
    camera.Reset(&settings);
    ExpectVec(camera.eye, 100, 1, -5, "the last sample of that slot");
    ozmCamera fresh;
    fresh.Reset(&settings);
    ExpectVec(fresh.eye, 0, 0, 10, "a ring never written reads as the default camera");
    ExpectVec(fresh.up, 0, 1, 0, "default up");
    // The view matrix must stay finite even when nothing has been sampled.
    for (float v : fresh.viewMatrix.m)
        EXPECT_TRUE(std::isfinite(v));
    frame->Release(true);
}

TEST_F(CameraFixture, OrbitModeFollowsTheTargetFrame)
{
    ozmFrame* frame = MakeFrame("hero");
    frame->worldMatrix.MakeTranslation({0, 0, 50});
    settings.mode = OZM_CAMERA_ORBIT;
    // The target is taken from the frame's position, while the eye stays at the given (0, 0, 10).
    settings.targetFrame = frame;
    settings.eye = {0, 0, 10};
    camera.Reset(&settings);
    ExpectVec(camera.target, 0, 0, 50, "target follows the frame");
    ExpectVec(camera.eye, 0, 0, 10, "eye orbits the offset point");
    frame->Release(true);
}

TEST_F(CameraFixture, FrameModeUsesFrameSpaceOffsetsOrLooksAlongTheEyeFrame)
{
    ozmFrame* eyeFrame = MakeFrame("Camera1");
    ozmFrame* targetFrame = MakeFrame("Camera1.Target");
    eyeFrame->worldMatrix.MakeTranslation({0, 5, -20});
    // The target frame scales by 2 and sits at x 3.
    targetFrame->worldMatrix.MakeScale(2, 2, 2);
    targetFrame->worldMatrix.m[12] = 3;
    settings.mode = OZM_CAMERA_FRAMES;
    settings.eyeFrame = eyeFrame;
    settings.targetFrame = targetFrame;
    settings.targetOffset = {1, 0, 0};
    // In frame space the offset (1, 0, 0) is scaled first, 2 × 1 + 3 = 5; added as it is, the
    // result is 3 + 1 = 4.
    camera.Reset(&settings);
    ExpectVec(camera.eye, 0, 5, -20, "eye frame");
    ExpectVec(camera.target, 5, 0, 0, "offset in frame space");

    settings.offsetsInFrameSpace = false;
    camera.Reset(&settings);
    ExpectVec(camera.target, 4, 0, 0, "offset added to the position");

    // Looking along the eye frame: its position, z axis and y axis directly.
    settings.targetFrame = nullptr;
    settings.lookAlongEyeFrame = true;
    // m[0..2] is the x axis, now (0, 0, -1); m[8..10] is the z axis, now (1, 0, 0); m[13] moves
    // the frame to y 3.
    eyeFrame->worldMatrix.SetIdentity();
    eyeFrame->worldMatrix.m[0] = 0;
    eyeFrame->worldMatrix.m[2] = -1;
    eyeFrame->worldMatrix.m[8] = 1;
    eyeFrame->worldMatrix.m[10] = 0; // z axis along +x
    eyeFrame->worldMatrix.m[13] = 3;
    camera.Reset(&settings);
    ExpectVec(camera.eye, 0, 3, 0, "eye");
    ExpectVec(camera.target, 1, 3, 0, "one unit along z");
    // (5, 3, 0) is 5 along the frame's z axis from the eye, so it lands on the view axis at depth
    // 5.
    ExpectVec(Apply(camera.viewMatrix, {5, 3, 0}), 0, 0, 5, "a point ahead lies on the view axis");
    eyeFrame->Release(true);
    targetFrame->Release(true);
}

TEST_F(CameraFixture, AttachedModeFollowsAnEntityBeforeTheFrame)
{
    ozmEntity entity;
    entity.placement.transform.MakeTranslation({0, 0, 7});
    settings.mode = OZM_CAMERA_ATTACHED;
    settings.followedEntity = &entity;
    settings.eyeOffset = {0, 0, -3};
    // The entity's translation (0, 0, 7) plus eyeOffset (0, 0, -3) puts the eye at (0, 0, 4); no
    // target frame is set here.
    camera.Reset(&settings);
    ExpectVec(camera.eye, 0, 0, 4, "eye rides on the entity");
    ExpectVec(camera.target, 0, 0, 7, "target");
}

TEST_F(CameraFixture, OrthographicProjectionDiagonal)
{
    settings.perspective = false;
    camera.Reset(&settings);
    // x keeps scale 1 while y is scaled by the aspect 320 / 240, about 1.333.
    EXPECT_FLOAT_EQ(camera.projection.m[0], 1.0f);
    EXPECT_NEAR(camera.projection.m[5], 320.0f / 240.0f, 1e-6f);
    EXPECT_FLOAT_EQ(camera.projection.m[10], 0.0001f);
    EXPECT_FLOAT_EQ(camera.projection.m[15], 1.0f);
}

TEST_F(CameraFixture, ScreenMatrixMapsTheCornersOfTheViewport)
{
    engine.SetViewportRect(3, {40, 30, 200, 100});
    camera.Reset(nullptr);
    // Update(3) reads viewport 3, placed at (40, 30) with size 200 by 100.
    camera.Update(3);
    // Normalised corners map to pixels: (-1, 1) to the viewport's top-left and (1, -1) to (40 +
    // 200, 30 + 100) = (240, 130); depth passes through as 0.5.
    ExpectVec(Apply(camera.screenMatrix, {-1, 1, 0.5f}), 40, 30, 0.5f, "top-left");
    ExpectVec(Apply(camera.screenMatrix, {1, -1, 0.5f}), 240, 130, 0.5f, "bottom-right");
}

TEST_F(CameraFixture, DegenerateViewportsKeepThePreviousMatrices)
{
    camera.Reset(&settings);
    ozmMatrix projection = camera.projection;
    ozmMatrix view = camera.viewMatrix;

    // A zero-height viewport has no aspect, so the update must keep the last projection exactly.
    engine.SetViewportRect(0, {0, 0, 320, 0});
    camera.Update(0);
    EXPECT_TRUE(MatrixNear(camera.projection, projection, 0.0f));

    engine.SetViewportRect(0, {0, 0, 320, 240});
    // Equal near and far planes give no depth range; projection and view must stay bitwise
    // unchanged even though the eye moved, and the combined matrix must stay finite.
    camera.settings.zNear = camera.settings.zFar = 50.0f;
    camera.settings.eye = {0, 0, 30};
    camera.Update(0);
    EXPECT_TRUE(MatrixNear(camera.projection, projection, 0.0f));
    EXPECT_TRUE(MatrixNear(camera.viewMatrix, view, 0.0f));
    for (float v : camera.viewProjection.m)
        EXPECT_TRUE(std::isfinite(v));
}

TEST_F(CameraFixture, FieldOfViewTracksFollowTheSceneTime)
{
    // The track runs from 0.5 at time 0 to 1.5 at time 10, so at time 5 fovB reads 1.0.
    settings.trackB.AddKey(0.0f, 0.5f);
    settings.trackB.AddKey(10.0f, 1.5f);
    engine.animationTime = 5.0f;
    camera.Reset(&settings);
    EXPECT_FLOAT_EQ(camera.settings.fovB, 1.0f);
    EXPECT_FLOAT_EQ(camera.settings.fovA, kPi / 6) << "an empty track leaves it";
    // The projection is then built from fovB: cot(1.0 / 2) = 1 / tan(0.5).
    EXPECT_NEAR(camera.projection.m[5], 1.0f / std::tan(0.5f), 1e-4f);
}

TEST_F(CameraFixture, ViewTransformsWrapTheViewAndKeepTheTrueEye)
{
    camera.Reset(nullptr);
    // Asking with true creates the pre-view transform; asking with false only returns one that
    // already exists, and none exists on the post-view side.
    ozmMatrixPair* pre = camera.GetPreViewTransform(true);
    ASSERT_NE(pre, nullptr);
    EXPECT_EQ(camera.GetPreViewTransform(false), pre);
    EXPECT_EQ(camera.GetPostViewTransform(false), nullptr);
    pre->transform.MakeTranslation({0, 0, -4}); // the world slides 4 back
    camera.Update(0);
    // Sliding the world 4 back moves the origin's depth from 10 to 14, and the reported eye moves
    // with it into that world.
    ExpectVec(Apply(camera.viewMatrix, {0, 0, 0}), 0, 0, 14, "origin is 4 further");
    ExpectVec(camera.eye, 0, 0, 14, "eye in the world it now views");
    camera.ClearViewTransforms();
    EXPECT_EQ(camera.GetPreViewTransform(false), nullptr);
}

TEST(ozmCameraUp, UpVectorOfADirection)
{
    // A level look keeps y up, looking straight down gives up along -z, and a zero direction
    // yields a zero vector.
    ExpectVec(ozmCameraUpVector({0, 0, -1}), 0, 1, 0, "level");
    ExpectVec(ozmCameraUpVector({0, -1, 0}), 0, 0, -1, "straight down");
    ExpectVec(ozmCameraUpVector({0, 0, 0}), 0, 0, 0, "no direction");
}
