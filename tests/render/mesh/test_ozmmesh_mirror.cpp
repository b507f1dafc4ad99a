// Mirrored cameras: a mesh keeps showing the same faces when the view is mirrored, because the
// draw swaps the two winding cull modes; on the headless device with read-back.
#include "render/meshtestitems.h"
#include "testsupport/enginedevice.h"

#include "engine/core/ozmcamera.h"
#include "engine/render/draw/ozmindexbuffer.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "engine/render/draw/ozmvertexbufferdx9.h"
#include "engine/render/material/ozmmaterial.h"
#include "engine/render/mesh/ozmmesh.h"
#include "engine/render/queue/ozmrenderqueue.h"
#include "platform/gfx/gfxdevice.h"
#include "platform/gfx/gfxvertexformat.h"
#include "testsupport/reportwatcher.h"

#include <string>

using namespace gfx;

namespace {

class MirroredCamera : public zmtest::EngineDeviceTest {
protected:
    void SetUp() override
    {
        zmtest::EngineDeviceTest::SetUp();
        ozmGetMeshSettings().renderer = &renderer;
        watcher.Engine().currentCamera = &camera;
        camera.projection.SetPerspective(0.1f, 100.0f, 1.0f, static_cast<float>(kWidth) / kHeight);
    }
    void TearDown() override
    {
        ozmGetMeshSettings().renderer = nullptr;
        watcher.Engine().currentCamera = nullptr;
        zmtest::EngineDeviceTest::TearDown();
    }

    // The camera at z = -5 looking at the origin, mirrored in x when asked.
    void Look(bool mirrored)
    {
        camera.viewMatrix.SetLookAt(ozmVector3(0, 0, -5), ozmVector3(0, 0, 0), ozmVector3(0, 1, 0));
        if (mirrored) {
            ozmMatrix flip;
            flip.MakeScale(-1.0f, 1.0f, 1.0f);
            camera.viewMatrix.SetProduct(flip, camera.viewMatrix);
        }
        SetViewProjection(&camera.viewMatrix, &camera.projection);
    }

    // A triangle left of the centre, clockwise on screen for the plain camera (the front face
    // of a left-handed scene).
    static ozmMesh* Triangle()
    {
        auto* vb = new ozmVertexBufferDX9;
        vb->SetData(VF_POSITION, 3, nullptr, 0, 0);
        const float corners[3][3] = {{-2.0f, -1.0f, 0.0f}, {-1.0f, 1.0f, 0.0f}, {-0.2f, -1.0f, 0.0f}};
        for (int v = 0; v < 3; ++v)
            for (int k = 0; k < 3; ++k)
                vb->At(vb->position, v)[k] = corners[v][k];
        return zmtest::NewMesh(vb, {0, 1, 2}, new ozmWinMaterial);
    }

    // Whether the triangle is seen, at its place on the left or, mirrored, on the right.
    bool Seen(bool mirrored)
    {
        const int x = mirrored ? kWidth - 23 : 22;
        return Pixel(x, kHeight / 2 + 4).r > 200;
    }

    zmtest::ReportWatcher watcher;
    ozmRendererDX9 renderer;
    ozmCamera camera;
};

TEST_F(MirroredCamera, IsToldByTheViewHandednessAndTheScreenAxes)
{
    Look(false);
    EXPECT_FALSE(camera.IsMirrored());
    Look(true);
    EXPECT_TRUE(camera.IsMirrored());
    // Turning the view is no mirror; flipping one screen axis in the projection is one, and
    // together with a mirrored view the two cancel out.
    camera.viewMatrix.MakeScale(-1.0f, -1.0f, 1.0f);
    EXPECT_FALSE(camera.IsMirrored());
    camera.projection.MakeScale(-1.0f, 1.0f, 1.0f);
    EXPECT_TRUE(camera.IsMirrored());
    camera.viewMatrix.MakeScale(-1.0f, 1.0f, 1.0f);
    EXPECT_FALSE(camera.IsMirrored());
}

TEST_F(MirroredCamera, DrawsTheSameFacesAndLeavesTheMatchingCullState)
{
    struct Case {
        int32_t cullMode;
        bool seen; // the same with the plain and the mirrored camera
    };
    const Case cases[] = {
        {OZM_CULL_CCW, true}, // the front face survives counter-clockwise culling
        {OZM_CULL_CW, false}, // clockwise culling removes it
        {OZM_CULL_NONE, true},
    };
    ozmMesh* mesh = Triangle();
    for (const Case& c : cases) {
        for (bool mirrored : {false, true}) {
            SCOPED_TRACE("cull mode " + std::to_string(c.cullMode) + (mirrored ? " mirrored" : " plain"));
            Look(mirrored);
            mesh->cullMode = c.cullMode;
            Clear(0xFF000000);
            ASSERT_TRUE(mesh->Queue(0));
            ASSERT_TRUE(renderer.Flush());
            if (c.cullMode == OZM_CULL_CCW)
                SavePng(mirrored ? "mirror_triangle_mirrored" : "mirror_triangle_plain", "render");
            EXPECT_EQ(Seen(mirrored), c.seen);
            EXPECT_FALSE(Seen(!mirrored)) << "nothing is drawn at the other place";
            DWORD cull = 0;
            ASSERT_EQ(device_->GetRenderState(D3DRS_CULLMODE, &cull), S_OK);
            EXPECT_EQ(cull, mirrored ? DWORD(D3DCULL_CW) : DWORD(D3DCULL_CCW));
        }
    }
    mesh->Release(true);
}

} // namespace
