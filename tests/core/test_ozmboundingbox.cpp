// Bounding boxes: extents, corners, measurement from a frame's meshes and the depth test.
#include "scenetestsupport.h"

#include "engine/core/ozmcamera.h"

#include <gtest/gtest.h>

using zmtest::MakeFrame;
using zmtest::TestEngine;
using zmtest::TestMesh;

// A box built from one point has all eight corners and its centre on that point.
TEST(ozmBoundingBox, SinglePointGivesEqualCornersAndZeroRadius)
{
    ozmBoundingBox box;
    float p[3] = {1, 2, 3};
    box.SetPoint(p);
    box.UpdateCorners();
    EXPECT_TRUE(box.valid);
    for (const ozmVector3& corner : box.corners)
        EXPECT_TRUE(corner.EqualsXYZ(1, 2, 3, 0.0f));
    EXPECT_TRUE(box.centre.EqualsXYZ(1, 2, 3, 0.0f));
    EXPECT_EQ(box.radius, 0.0f);
}

// Extents (0,0,0) to (2,4,6); corner index bits pick max x (1), max y (2) and min z (4), as
// corners 1, 2, 4 and 7 show. The radius comes out as 3, half of the largest extent 6, not the
// half-diagonal of about 3.74.
TEST(ozmBoundingBox, CornersCentreAndRadiusFromTheExtents)
{
    ozmBoundingBox box;
    float lo[3] = {0, 0, 0};
    float hi[3] = {2, 4, 6};
    box.SetPoint(lo);
    // One point read with a 12-byte stride, that is three packed floats.
    box.AddPoints(1, hi, 12);
    box.UpdateCorners();
    EXPECT_TRUE(box.corners[0].EqualsXYZ(0, 0, 6, 0.0f));
    EXPECT_TRUE(box.corners[1].EqualsXYZ(2, 0, 6, 0.0f));
    EXPECT_TRUE(box.corners[2].EqualsXYZ(0, 4, 6, 0.0f));
    EXPECT_TRUE(box.corners[4].EqualsXYZ(0, 0, 0, 0.0f));
    EXPECT_TRUE(box.corners[7].EqualsXYZ(2, 4, 0, 0.0f));
    EXPECT_TRUE(box.centre.EqualsXYZ(1, 2, 3, 0.0f));
    EXPECT_EQ(box.radius, 3.0f);
}

TEST(ozmBoundingBox, AddPointsHonoursTheStrideAndExtendWidens)
{
    // Positions 20 bytes apart: x y z and two more floats that must be skipped.
    float vertices[] = {1, 1, 1, 99, 99, -3, 5, 0, 99, 99, 2, -7, 4, 99, 99};
    ozmBoundingBox box;
    box.SetPoint(vertices);
    // Three points from the start of the buffer: (1,1,1), (-3,5,0) and (2,-7,4); the 99 values
    // between them must never enter the box.
    box.AddPoints(3, vertices, 20);
    EXPECT_TRUE(box.Min().EqualsXYZ(-3, -7, 0, 0.0f));
    EXPECT_TRUE(box.Max().EqualsXYZ(2, 5, 4, 0.0f));

    ozmBoundingBox other;
    float far[3] = {10, 0, 0};
    other.SetPoint(far);
    // Extending by a box around (10,0,0) widens only the x maximum.
    box.Extend(other);
    EXPECT_TRUE(box.Max().EqualsXYZ(10, 5, 4, 0.0f));
    box.Reset();
    EXPECT_FALSE(box.valid);
}

TEST(ozmBoundingBox, ComputeFromFrameMeasuresTheCurrentGroupOnly)
{
    ozmFrame* frame = MakeFrame("f");
    ozmFrame* child = MakeFrame("child");
    frame->AddChild(child);
    child->AddMesh(new TestMesh({100, 100, 100}));
    ozmBoundingBox box;
    // The child's mesh is ignored, so a frame with no mesh of its own gives no valid box.
    box.ComputeFromFrame(frame);
    EXPECT_FALSE(box.valid) << "no meshes of its own";

    frame->AddMesh(new TestMesh({0, 0, 0, 1, 2, 3, -1, 0, 5}));
    // An empty mesh beside the three-vertex one leaves the extents set by those three vertices
    // alone.
    frame->AddMesh(new TestMesh(std::vector<float>{}));
    box.ComputeFromFrame(frame);
    EXPECT_TRUE(box.valid);
    EXPECT_EQ(box.owner, frame);
    EXPECT_EQ(box.cornerCount, 3);
    EXPECT_TRUE(box.Min().EqualsXYZ(-1, 0, 0, 0.0f));
    EXPECT_TRUE(box.Max().EqualsXYZ(1, 2, 5, 0.0f));
    frame->Release(true);
}

TEST(ozmBoundingBox, DepthRangeAgainstTheCurrentCamera)
{
    TestEngine engine;
    ozmBoundingBox box;
    float lo[3] = {-1, -1, -1};
    float hi[3] = {1, 1, 1};
    box.SetPoint(lo);
    box.AddPoints(1, hi, 12);
    box.UpdateCorners();
    // With no current camera the box counts as out of range.
    EXPECT_FALSE(box.IsInDepthRange()) << "no camera";

    engine.SetViewportRect(0, {0, 0, 320, 240});
    ozmCamera camera;
    ozmCameraSettings settings;
    settings.zNear = 5.0f;
    settings.zFar = 20.0f;
    camera.Reset(&settings); // eye at (0, 0, 10) looking at the origin: the box sits 9..11 away
    EXPECT_TRUE(box.IsInDepthRange());

    struct Case {
        float z0, z1;
        bool inRange;
        const char* what;
    };
    // Distances from the eye at z 10: 8..9 is 1 to 2 away, before near 5; -20..-15 is 30 to 25
    // away, past far 20; 9.5..-40 covers 0.5 to 50, spanning both planes; 2..3 is 7 to 8 away,
    // inside.
    for (Case c : {Case{8, 9, false, "before near"}, Case{-20, -15, false, "beyond far"},
                   Case{9.5f, -40, true, "spans the whole range"}, Case{2, 3, true, "inside"}}) {
        float a[3] = {0, 0, c.z0};
        float b[3] = {0, 0, c.z1};
        box.SetPoint(a);
        box.AddPoints(1, b, 12);
        box.UpdateCorners();
        EXPECT_EQ(box.IsInDepthRange(), c.inRange) << c.what;
    }

    // A frame's box is mapped by the frame's world matrix.
    ozmFrame* frame = MakeFrame("f");
    frame->AddMesh(new TestMesh({0, 0, 0}));
    frame->box.ComputeFromFrame(frame);
    frame->worldMatrix.MakeTranslation({0, 0, 9.5f}); // half a unit from the eye
    // At 9.5 the point is 0.5 from the eye, nearer than zNear 5.
    EXPECT_FALSE(frame->IsInView());
    // Assigning the whole word sets depth culling alone and clears any other flags before Update
    // runs.
    frame->flagWord = OZM_FRAME_DEPTH_CULL;
    frame->Update(nullptr);
    EXPECT_FALSE(frame->flagWord & OZM_FRAME_HIDDEN) << "identity world puts it 10 away";
    frame->Release(true);
}
