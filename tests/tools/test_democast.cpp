// The demo cast as the program shows it: each scene's cast, in the edit screen's main view
// through camera 0 with the scene's own preset (ambient, plain or doubled textures, the light
// removal rule), faces the camera and reads about as bright as the court's.
#include "app/pages/editvideopage.h"
#include "app/screenfixture.h"
#include "engine/core/ozmcamera.h"
#include "engine/core/ozmfile.h"
#include "engine/core/ozmframe.h"
#include "engine/render/mesh/ozmlightmanager.h"
#include "testsupport/pictureoutput.h"
#include "tools/datagen/cast.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace zmtest {
namespace {

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};

void ShowCast(VideoScene& scene, bool shown)
{
    for (int i = 0; i < scene.ActorCount(); ++i)
        scene.GetActor(i)->GetTopFrame()->SetVisible(shown, true);
}

struct CastPicture {
    int pixels = 0;         // pixels of the view that change when the cast is hidden
    double brightness = 0.; // their mean brightest channel with the cast shown
};

class DemoCast : public ScreenTest {
protected:
    // The frame with the cast against the one without it, inside the main view.
    CastPicture CastInMainView(const std::string& pictureName)
    {
        const ozmViewport& view = app->engine.viewportSet.viewports[page->viewport];
        VideoScene& scene = app->project.GetCurrentScene();
        int width = 0, height = 0;
        Step();
        const std::vector<uint8_t> with = ReadFrame(width, height);
        ShowCast(scene, false);
        Step();
        const std::vector<uint8_t> without = ReadFrame(width, height);
        ShowCast(scene, true);
        EXPECT_TRUE(WritePng(OutputPath(pictureName, "democast"), with.data(), width, height, 1));
        CastPicture cast;
        double sum = 0.0;
        for (int y = view.y; y < view.y + view.height; ++y)
            for (int x = view.x; x < view.x + view.width; ++x) {
                const size_t i = (static_cast<size_t>(y) * width + x) * 4;
                int change = 0;
                for (size_t k = 0; k < 3; ++k)
                    change = std::max(change, std::abs(with[i + k] - without[i + k]));
                if (change > 8) {
                    ++cast.pixels;
                    sum += std::max({with[i], with[i + 1], with[i + 2]});
                }
            }
        cast.brightness = cast.pixels ? sum / cast.pixels : 0.0;
        return cast;
    }

    EditVideoPage* page = nullptr;
};

TEST_F(DemoCast, EachSceneCastFacesTheMainCameraAndReadsAsWellAsTheCourts)
{
    Enter(kEditVideoPage);
    page = CurrentAs<EditVideoPage>();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(app->project.sceneCount, static_cast<int>(datagen::kDemoScenes.size()));
    std::vector<CastPicture> casts;
    for (int s = 0; s < app->project.sceneCount; ++s) {
        const std::string key(datagen::kDemoScenes[static_cast<size_t>(s)].key);
        SCOPED_TRACE(key);
        Click(kGrey, s); // the scene's button
        VideoScene& scene = app->project.GetCurrentScene();
        ASSERT_EQ(scene.locationKey, key);
        // The removal rule leaves every light of the location.
        ASSERT_NE(scene.model, nullptr);
        EXPECT_EQ(app->engine.lights.GetCount(), static_cast<int>(scene.model->lights.size()));

        const ozmViewport& view = app->engine.viewportSet.viewports[page->viewport];
        EXPECT_EQ(view.camera, 0) << "the main view shows camera 0";
        const ozmCamera* camera = page->GetCamera(view.camera);
        ASSERT_NE(camera, nullptr);
        ASSERT_GE(scene.ActorCount(), 1);
        for (int i = 0; i < scene.ActorCount(); ++i) {
            // The figures face -z of their own space; that way must point at the camera.
            const ozmMatrix& m = scene.GetActor(i)->GetTopFrame()->worldMatrix;
            ozmVector3 front(-m.m[8], -m.m[9], -m.m[10]);
            ozmVector3 toEye = camera->eye - ozmVector3(m.m[12], m.m[13], m.m[14]);
            front.Normalize();
            toEye.Normalize();
            EXPECT_GT(Vec3Dot(front, toEye), 0.7f) << scene.cast[static_cast<size_t>(i)].key << " turns away";
        }
        casts.push_back(CastInMainView(key + ".png"));
        EXPECT_GT(casts.back().pixels, 1500) << "the cast covers part of the view";
    }
    const double court = casts[0].brightness;
    EXPECT_GT(court, 120.0);
    for (size_t s = 1; s < casts.size(); ++s)
        EXPECT_GT(casts[s].brightness, 0.7 * court)
            << datagen::kDemoScenes[s].key << "'s cast is darker than the court's (" << casts[s].brightness
            << " against " << court << ")";
}

} // namespace
} // namespace zmtest
