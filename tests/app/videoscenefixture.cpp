/*
 * Builds small location and actor models in memory, saves them with the model writer together with
 * one-colour pictures into a data tree, and renders video scenes from that tree on a headless
 * engine. SetUp must run before any Write call, because it makes the data folder the current
 * directory and every path written here is relative to it. RenderScene leaves the camera's
 * view-projection in lastViewProjection, so Project only gives meaningful positions after a
 * render. The location model holds a ground quad, mark frames, cameras, optional fires and lights;
 * the actor model holds two boxes on a swaying, turning bone.
 */
#include "app/videoscenefixture.h"

#include "engine/core/ozmcamera.h"
#include "engine/core/ozmfile.h"
#include "engine/load/ozmbmpwriter.h"
#include "engine/load/ozmmodelwriter.h"
#include "engine/load/ozmtgawriter.h"
#include "engine/render/texture/ozmimage.h"
#include "engine/shell/ozmengine.h"
#include "platform/gfx/gfxdevice.h"
#include "testsupport/pictureoutput.h"

#include <cmath>
#include <cstring>

namespace zmtest {

namespace {

// One texture in slot 0, full white diffuse, and a grey ambient at the given level on all three
// channels.
ozmMaterialData Material(const std::string& texture, float ambient)
{
    ozmMaterialData m;
    m.textures[0] = texture;
    for (int i = 0; i < 3; ++i) {
        m.diffuse[i] = 1.0f;
        m.ambient[i] = ambient;
    }
    m.factor = 1.0f;
    return m;
}

// A box of six faces, each wound clockwise seen from outside, from (x0, y0, z0) to (x1, y1, z1).
void AddBox(ozmVertexSetData& v, std::vector<uint32_t>& indices, ozmVector3 lo, ozmVector3 hi)
{
    // Box centre and half extents. For example, lo (-30, 0, -20) and hi (30, 200, 20) give c (0,
    // 100, 0) and h (30, 100, 20).
    const ozmVector3 c((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2);
    const ozmVector3 h((hi.x - lo.x) / 2, (hi.y - lo.y) / 2, (hi.z - lo.z) / 2);
    const ozmVector3 normals[6] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (const ozmVector3& n : normals) {
        // b is a unit tangent that is never parallel to n: z for the two y faces, y for the
        // others. a is the cross product of n and b, so n, a and b are three distinct unit axes
        // and scaled() turns each one into the matching half extent.
        const ozmVector3 b = n.y != 0.0f ? ozmVector3(0, 0, 1) : ozmVector3(0, 1, 0);
        ozmVector3 a;
        Vec3Cross(a, n, b);
        auto scaled = [&](const ozmVector3& axis) {
            return ozmVector3(axis.x * h.x, axis.y * h.y, axis.z * h.z);
        };
        // The face centre is the box centre pushed out along the normal by the half extent on that
        // axis.
        const ozmVector3 centre = c + scaled(n);
        const ozmVector3 sa = scaled(a), sb = scaled(b);
        const ozmVector3 corners[4] = {centre - sa - sb, centre - sa + sb, centre + sa + sb,
                                       centre + sa - sb};
        // The uv corners follow the order of the corners above, so each face maps the whole
        // texture once.
        const float uv[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
        // Each vertex takes 8 floats (position, normal, uv). first is the index of this face's
        // first vertex, so vertexCount must grow by 4 for every four vertices appended. Six faces
        // give 24 vertices and 36 indices per box.
        const uint32_t first = static_cast<uint32_t>(v.vertexCount);
        for (int k = 0; k < 4; ++k)
            v.values.insert(v.values.end(),
                            {corners[k].x, corners[k].y, corners[k].z, n.x, n.y, n.z, uv[k][0], uv[k][1]});
        v.vertexCount += 4;
        // Two triangles share the first corner: 0-1-2 and 0-2-3.
        indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
}

// A single quad with its own vertex set, index list and material group, named name plus _Vertex,
// _Index and _Group. AddFrame looks the three up by those same suffixes when it is given this name
// as its mesh.
void AddQuadMesh(ozmModelDesc& d, const std::string& name, const std::string& material,
                 const ozmVector3 corners[4], const ozmVector3& normal)
{
    ozmVertexSetData v;
    v.format = OZM_VF_POSITION | OZM_VF_NORMAL | OZM_VF_TEX1;
    v.vertexCount = 4;
    const float uv[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    for (int k = 0; k < 4; ++k)
        v.values.insert(v.values.end(), {corners[k].x, corners[k].y, corners[k].z, normal.x, normal.y,
                                         normal.z, uv[k][0], uv[k][1]});
    d.vertexSets.push_back({name + "_Vertex", v});
    d.indexLists.push_back({name + "_Index", {{0, 1, 2, 0, 2, 3}, false}});
    // The group covers the quad's 2 triangles with the named material.
    d.materialGroups.push_back({name + "_Group", {{{2, material}}}});
}

// A frame node under parent with position keys (one key: a fixed place).
void AddFrame(ozmModelDesc& d, const std::string& name, const std::string& parent,
              const std::vector<std::pair<float, ozmVector3>>& keys, const std::string& mesh = "")
{
    // Each (time, position) pair becomes a key in a list named name_pos. The node refers to that
    // list by name and to its parent by name, with an empty parent for a top frame.
    ozmKeyListData list;
    for (const auto& [t, p] : keys) {
        ozmKeyData k;
        k.time = t;
        k.value[0] = p.x, k.value[1] = p.y, k.value[2] = p.z;
        list.keys.push_back(k);
    }
    d.keyLists[OZM_KEYS_POS].push_back({name + "_pos", list});
    ozmNamed<ozmNodeData> node{name, {}};
    node.data.parent = parent;
    node.data.posKeys = name + "_pos";
    // Without a mesh name the frame carries no geometry and serves only as a place, such as a
    // mark, camera eye or target.
    if (!mesh.empty()) {
        node.data.materialGroup = mesh + "_Group";
        node.data.vertexSet = mesh + "_Vertex";
        node.data.indexList = mesh + "_Index";
    }
    d.nodes.push_back(node);
}

// Plays frames 1 to 60 at 30 frames a second, a little under two seconds. The two-key marks and
// bone keys use times inside this range.
ozmAnimParams Clip(int track)
{
    ozmAnimParams clip;
    clip.trackIndex = track;
    clip.rangeStart = 1.0f;
    clip.rangeEnd = 60.0f;
    clip.fps = 30.0f;
    return clip;
}

void AddCameras(ozmModelDesc& d, const std::vector<std::string>& eyes, const std::string& parent, float z)
{
    // Eyes are spread 150 apart along x starting at -300, so three eyes stand at x -300, -150 and
    // 0. All of them share height 300 and the given z. Each eye has its own target frame at (0,
    // 100, 0) under the same parent.
    float x = -300.0f;
    for (const std::string& eye : eyes) {
        AddFrame(d, eye, parent, {{0.0f, {x, 300.0f, z}}});
        AddFrame(d, eye + ".Target", parent, {{0.0f, {0.0f, 100.0f, 0.0f}}});
        ozmCameraData camera;
        camera.version = 2;
        camera.type = 1;
        camera.mode = 3;
        camera.eyeNode = eye;
        camera.targetNode = eye + ".Target";
        d.cameras.push_back({eye + "_camera", camera});
        x += 150.0f;
    }
}

} // namespace

ozmModelDesc MakeLocationModel(const LocationSpec& spec)
{
    ozmModelDesc d;
    d.materials.push_back({"ground", Material(spec.groundTexture, 1.0f)});
    // A 2000 x 2000 quad at y 0 with its normal pointing up.
    const ozmVector3 ground[4] = {{-1000, 0, -1000}, {-1000, 0, 1000}, {1000, 0, 1000}, {1000, 0, -1000}};
    AddQuadMesh(d, "ground", "ground", ground, {0, 1, 0});
    AddFrame(d, "Location", "", {{0.0f, {0, 0, 0}}});
    // The ground frame hangs under the top frame "Location", which is added first.
    AddFrame(d, "_i_Ground", "Location", {{0.0f, {0, 0, 0}}}, "ground");
    for (const MarkSpec& mark : spec.marks) {
        // A still mark has one key at time 1. A moving mark adds a key at time 60, so it slides
        // over the clip range. For example, position (0, 0, 0) with moveX 100 ends at (100, 0, 0).
        std::vector<std::pair<float, ozmVector3>> keys{{1.0f, mark.position}};
        if (mark.moveX != 0.0f)
            keys.push_back({60.0f, mark.position + ozmVector3(mark.moveX, 0, 0)});
        AddFrame(d, "_i_attach_" + mark.key, "Location", keys);
    }
    AddCameras(d, spec.cameraEyes, "Location", -700.0f);
    if (spec.fire) {
        d.materials.push_back({"fire", Material("small_fire.tga", 1.0f)});
        // A flame 60 wide and 120 high facing the camera, its base at z 10 of its frame.
        const ozmVector3 flame[4] = {{-30, 0, 10}, {-30, 120, 10}, {30, 120, 10}, {30, 0, 10}};
        // Both fires share this flame mesh and place it through their own frames.
        AddQuadMesh(d, "flame", "fire", flame, {0, 0, -1});
        AddFrame(d, "Fire1", "Location", {{0.0f, {250, 0, 90}}}, "flame");
        if (spec.secondFire)
            AddFrame(d, "Fire2", "Location", {{0.0f, {-250, 0, 600}}}, "flame");
    }
    for (const std::string& name : spec.extraFrames)
        AddFrame(d, name, "Location", {{0.0f, {0, 0, 0}}});
    // For light i the direction's x is 0.3·i. Only the first light is bright: with lights 2,
    // light0 points (0, -1, 0.6) at 0.9 and light1 points (0.3, -1, 0.6) at 0.05.
    for (int i = 0; i < spec.lights; ++i) {
        ozmLightData light;
        light.type = 2;
        const float dir[3] = {0.3f * static_cast<float>(i), -1.0f, 0.6f};
        std::memcpy(light.direction, dir, sizeof dir);
        const float level = i == 0 ? 0.9f : 0.05f;
        light.diffuse[0] = light.diffuse[1] = light.diffuse[2] = level;
        d.lights.push_back({"light" + std::to_string(i), light});
    }
    d.clips.push_back(Clip(0));
    return d;
}

ozmModelDesc MakeActorModel(const ActorSpec& spec)
{
    ozmModelDesc d;
    d.materials.push_back({"body", Material("body.bmp", 0.3f)});
    ozmVertexSetData v;
    v.format = OZM_VF_POSITION | OZM_VF_NORMAL | OZM_VF_TEX1;
    std::vector<uint32_t> indices;
    // A body box 60 wide and 40 deep running from y 0 to the actor's height.
    AddBox(v, indices, {-30, 0, -20}, {30, spec.height, 20});
    // A head to one side, so turning shows.
    AddBox(v, indices, {10, spec.height, -15}, {40, spec.height + 30, 15});
    d.vertexSets.push_back({"body_Vertex", v});
    d.indexLists.push_back({"body_Index", {indices, false}});
    // The group's triangle count is indices / 3. Two boxes give 72 / 3 = 24 triangles.
    d.materialGroups.push_back({"body_Group", {{{static_cast<int32_t>(indices.size() / 3), "body"}}}});

    AddFrame(d, "Actor", "", {{0.0f, {0, 0, 0}}});
    // The bone sways from x -40 to 40 and back over times 1, 30 and 60.
    AddFrame(d, "Bone_base", "Actor", {{1.0f, {-40, 0, 0}}, {30.0f, {40, 0, 0}}, {60.0f, {-40, 0, 0}}});
    ozmKeyListData turn;
    // Each key is a rotation about y written as (0, sin(a/2), 0, cos(a/2)) in value[0..3]. It
    // turns to 1.2 radians at time 30 and back by time 60.
    for (auto [t, angle] : {std::pair{1.0f, 0.0f}, std::pair{30.0f, 1.2f}, std::pair{60.0f, 0.0f}}) {
        ozmKeyData k;
        k.time = t;
        k.value[1] = std::sin(angle / 2.0f);
        k.value[3] = std::cos(angle / 2.0f);
        turn.keys.push_back(k);
    }
    d.keyLists[OZM_KEYS_ROT].push_back({"Bone_base_rot", turn});
    // nodes.back() is Bone_base at this point, so this must follow its AddFrame directly.
    d.nodes.back().data.rotKeys = "Bone_base_rot";
    // The body hangs under the bone, so it follows both the sway and the turn.
    AddFrame(d, "body", "Bone_base", {{0.0f, {0, 0, 0}}}, "body");
    AddCameras(d, spec.cameraEyes, "Actor", -500.0f);
    d.clips.push_back(Clip(0));
    d.clips.push_back(Clip(1));
    return d;
}

::testing::AssertionResult CreateHeadlessEngine(ozmApplication& app, ozmPlatformSystem& system)
{
    // The one platform system serves as both the graphics and the window system. Both must be set
    // before Create.
    app.engine.SetGraphicsSystem(&system);
    app.engine.SetWindowSystem(&system);
    ozmDisplaySettings settings;
    settings.showConfigDialog = 0;
    settings.mode = -2;
    settings.smallWindowMode = 0;
    // Returning an AssertionResult lets ASSERT_TRUE in SetUp print the reason.
    if (!app.Create(settings))
        return ::testing::AssertionFailure() << "the engine made no device on the headless display";
    if (!app.engine.Device() || !app.engine.Device()->Gfx())
        return ::testing::AssertionFailure() << "the engine has no graphics device";
    return ::testing::AssertionSuccess();
}

void VideoSceneTest::SetUp()
{
    // Saved so TearDown can return to it; the locations/, actors/ and art/textures paths all
    // resolve under the data folder.
    previousFolder = std::filesystem::current_path();
    const std::string data = DataFolder();
    // Stops the test before the working directory is changed to an empty path.
    ASSERT_FALSE(data.empty());
    std::filesystem::current_path(data);
    engine = &app.engine;
    ASSERT_TRUE(CreateHeadlessEngine(app, system));
    app.engine.SetTextureFolder("art/textures", true);
    ModelEntity::projectRunning = false;
}

void VideoSceneTest::TearDown()
{
    // The application shuts down while the data folder is still current, and only then is the old
    // folder restored.
    app.Shutdown();
    std::filesystem::current_path(previousFolder);
}

void VideoSceneTest::WritePicture(const std::string& path, uint32_t argb)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ozmImage image;
    ASSERT_TRUE(image.Create(4, 4, 32, 1.0f, false));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            std::memcpy(image.pixels + static_cast<size_t>(y) * image.pitch[0] + x * 4, &argb, 4);
    std::vector<uint8_t> bytes;
    // Only names ending in .tga become TGA files with alpha. Everything else, including names of
    // four characters or fewer, is written as BMP.
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".tga") == 0) {
        image.hasAlpha = true;
        ASSERT_TRUE(ozmWriteTga(image, ozmTgaWriteOptions{}, bytes));
    } else {
        ASSERT_TRUE(ozmWriteBmp(image, ozmBmpWriteOptions{}, bytes));
    }
    WriteBytes(path, bytes.data(), bytes.size());
}

void VideoSceneTest::WriteLocation(const std::string& key, const LocationSpec& spec)
{
    const std::string folder = "locations/" + key;
    std::filesystem::create_directories(folder);
    std::string error;
    ASSERT_TRUE(ozmSaveModel(folder + "/geom.ozm", MakeLocationModel(spec), false, &error)) << error;
    // With the default spec and key "camp", the ground picture goes to
    // art/textures/camp/floor.bmp.
    const std::string textures = "art/textures/" + (spec.textureFolder.empty() ? key : spec.textureFolder);
    WritePicture(textures + "/" + spec.groundTexture, spec.groundColour);
}

void VideoSceneTest::WriteActor(const std::string& name, const ActorSpec& spec)
{
    const std::string folder = "actors/" + name;
    std::filesystem::create_directories(folder);
    std::string error;
    ASSERT_TRUE(ozmSaveModel(folder + "/geom_main.ozm", MakeActorModel(spec), false, &error)) << error;
    // These paths match the actor model's "body.bmp" material, one folder per texture set.
    WritePicture("art/textures/actors/" + name + "/set1/body.bmp", spec.set1Colour);
    WritePicture("art/textures/actors/" + name + "/set2/body.bmp", spec.set2Colour);
}

void VideoSceneTest::WriteFire(const std::string& locationKey)
{
    // The location's small_fire.tga is the texture named by the fire material. The .ifl text lists
    // the two frame pictures one per line. All three pictures carry alpha 0xC0.
    WritePicture("art/textures/" + locationKey + "/small_fire.tga", 0xC0FFFF00);
    WritePicture("art/textures/small_fire/fire00.tga", 0xC0FF8000);
    WritePicture("art/textures/small_fire/fire01.tga", 0xC0FFE040);
    WriteText("art/textures/small_fire/fire.ifl",
              "art/textures/small_fire/fire00.tga\nart/textures/small_fire/fire01.tga\n");
}

void VideoSceneTest::SetCatalogue(const std::string& text)
{
    actors.Parse(text);
}

std::vector<uint8_t> VideoSceneTest::RenderScene(VideoScene& scene, const std::string& name, int cameraSlot,
                                                 bool lights)
{
    // 320 x 240 x 4 = 307200 bytes.
    std::vector<uint8_t> bgra(static_cast<size_t>(kWidth) * kHeight * 4);
    SceneScreen screen(&scene);
    scene.SetUpCameras(screen);
    // The file cameras fill the first slots, the fixed camera the next one.
    const int fixed = scene.model ? static_cast<int>(scene.model->cameras.size()) : 0;
    ozmViewportSet& set = app.engine.viewportSet;
    // Only viewport 0 stays enabled, covering the whole target and cleared to opaque black.
    for (ozmViewport& v : set.viewports)
        v.enabled = 0;
    set.viewports[0] = ozmViewportSet::WholeTarget(kWidth, kHeight);
    set.viewports[0].camera = cameraSlot < 0 ? fixed : cameraSlot;
    set.viewports[0].clearColour = 0xFF000000;
    EXPECT_TRUE(screen.Enter());
    screen.ready = 1;
    // Applied after Enter, which resets the default light, and before ApplyLighting uses it.
    if (keepDefaultLight)
        app.engine.lights.defaultLight = defaultLight;
    scene.ApplyLighting();
    // Clearing after ApplyLighting removes the location's lights for this render only.
    if (!lights)
        app.engine.lights.Clear();
    EXPECT_TRUE(screen.Render());
    // When the slot has no camera, lastViewProjection keeps the value from the previous render.
    if (ozmCamera* camera = screen.GetCamera(set.viewports[0].camera)) {
        lastViewProjection.SetProduct(camera->viewMatrix, camera->projection);
    }
    // Without a device the buffer stays all zero.
    if (gfx::Device* d = Device()) {
        const gfx::RECT r{0, 0, kWidth, kHeight};
        EXPECT_EQ(d->ReadPixels(r, bgra.data(), kWidth * 4), gfx::S_OK);
    }
    screen.Leave();
    EXPECT_TRUE(WritePng(OutputPath(name + ".png", "videoscene"), bgra.data(), kWidth, kHeight, 1));
    return bgra;
}

uint32_t VideoSceneTest::Pixel(const std::vector<uint8_t>& bgra, int x, int y)
{
    const uint8_t* p = &bgra[(static_cast<size_t>(y) * kWidth + x) * 4];
    // Gives 0xRRGGBB from BGRA bytes and drops alpha. Bytes 20 20 E0 FF give 0xE02020.
    return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
}

bool VideoSceneTest::Project(const ozmVector3& world, int& x, int& y) const
{
    const float* m = lastViewProjection.m;
    // The point is multiplied as a row vector, so the translation comes from m[12..14] and w from
    // column 3.
    const float cx = world.x * m[0] + world.y * m[4] + world.z * m[8] + m[12];
    const float cy = world.x * m[1] + world.y * m[5] + world.z * m[9] + m[13];
    const float cw = world.x * m[3] + world.y * m[7] + world.z * m[11] + m[15];
    // Points behind the camera or on its plane cannot be divided by w.
    if (cw <= 0.0f)
        return false;
    // Normalised x and y in -1..1 map to pixels, with y flipped because row 0 is the top row.
    // Normalised (0, 0) lands at (160, 120). x and y are written even when the point is off screen
    // and false is returned.
    x = static_cast<int>((cx / cw + 1.0f) * 0.5f * kWidth);
    y = static_cast<int>((1.0f - cy / cw) * 0.5f * kHeight);
    return x >= 0 && x < kWidth && y >= 0 && y < kHeight;
}

} // namespace zmtest
