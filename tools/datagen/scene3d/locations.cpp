/*
 * Builds the four demo sets, one per kDemoScenes index 0..3: court, graffiti wall, street and
 * warehouse. Each set function draws its pictures into canvases and registers them as materials on
 * a SetBuilder. It puts static geometry into the shared "Set" or ground mesh, adds separate meshes
 * animated by loop keys, and adds the cast attach frames, four cameras and the lights before
 * calling Finish. A material index is a position in the builder's name list, and every mesh is
 * added with that whole list, so indices resolve to names. WriteLocations writes each model, every
 * picture by its extension, and the fire pictures for the two sets that place flames.
 */
#include "tools/datagen/scene3d/locations.h"

#include "app/files/datapaths.h"
#include "engine/core/ozmlightdesc.h"
#include "tools/datagen/cast.h"
#include "tools/datagen/scene3d/fire.h"
#include "tools/datagen/scene3d/meshbuild.h"
#include "tools/datagen/scene3d/scenepaint.h"

#include <cmath>

namespace datagen {

namespace {

constexpr float kPi = 3.14159265358979f;
// Passed to every MeshBuilder of a set; the sets below register between 5 and 9 materials.
constexpr int kMaxSetMaterials = 16;

// Collects one set: its materials (one texture each), the static geometry on the frame "Set",
// the ground on "_i_Ground", and the frames, cameras and lights added on the way.
class SetBuilder {
public:
    // level_ is computed from scene_, which works only because scene_ is declared before level_.
    // The top frame "Scene_<key>" is made first, so every later frame can hang under it.
    explicit SetBuilder(int scene)
        : scene_(kDemoScenes[scene]), level_(scene_.doubledTextures ? 0.5f : 1.0f), set_(kMaxSetMaterials),
          ground_(kMaxSetMaterials)
    {
        top_ = "Scene_" + std::string(scene_.key);
        AddFrame(out_.model, top_, "");
    }

    const std::string& Top() const { return top_; }
    ozmModelDesc& Model() { return out_.model; }

    // A material showing picture (saved as file, a bare name); its index for the builders.
    int Material(const std::string& file, Canvas picture, float opacity = 1.0f)
    {
        Darken(picture, level_);
        out_.textures.emplace_back(file, std::move(picture));
        const std::string name = file.substr(0, file.find('.')) + "_Material";
        out_.model.materials.push_back({name, MakeMaterial(file, 1.0f, 1.0f, 1.0f, opacity)});
        materials_.push_back(name);
        return static_cast<int>(materials_.size()) - 1;
    }
    // The same, the picture kept as it is (shadow pictures are not dimmed).
    int PlainMaterial(const std::string& file, Canvas picture, float opacity)
    {
        // Sets level_ to 1 for one Material call and then restores it, so later materials are
        // dimmed again.
        const float saved = level_;
        level_ = 1.0f;
        const int m = Material(file, std::move(picture), opacity);
        level_ = saved;
        return m;
    }
    // The material of a builder index, for changes after it was made.
    ozmMaterialData& MaterialOf(int m)
    {
        // Lookup is by name, so two files with the same stem reach the first such material. With
        // no match, the model's first material is returned.
        for (auto& material : out_.model.materials)
            if (material.name == materials_[m])
                return material.data;
        return out_.model.materials.front().data;
    }
    // Lit by itself at the given colour whatever the lights.
    void Glow(int m, float r, float g, float b)
    {
        ozmMaterialData& d = MaterialOf(m);
        d.emissive[0] = r, d.emissive[1] = g, d.emissive[2] = b;
    }

    MeshBuilder& Set() { return set_; }
    MeshBuilder& Ground() { return ground_; }

    // A mesh frame of its own under parent.
    void AddMesh(const MeshBuilder& mesh, const std::string& name, const std::string& parent, Vec3 at = {})
    {
        // The whole materials_ list goes with each mesh, so the builder's material indices map to
        // these names.
        mesh.AddTo(out_.model, name, materials_, parent, at);
    }

    // The cast's attach frames at the given spots (performer, second, third member).
    void Cast(const Vec3 (&spots)[3])
    {
        // One frame "_i_attach_<first item>" per cast group 0..2, so the scene's cast needs at
        // least three groups.
        for (int i = 0; i < 3; ++i)
            AddFrame(out_.model, "_i_attach_" + std::string(scene_.cast[i].first.name), top_, spots[i]);
    }

    // Camera n (1-4): eye frame "CamNN" and "CamNN.Target"; eye keys optional (clip 0).
    void Camera(int n, Vec3 eye, Vec3 target, float fov, const std::vector<ozmKeyData>& eyeKeys = {})
    {
        // The buffer is used twice, first for the eye frame "CamNN", then for the camera's own
        // name "CameraNN".
        char name[32];
        std::snprintf(name, sizeof name, "Cam%02d", n);
        const std::string eyeName = name, targetName = eyeName + ".Target";
        std::string keys;
        // With keys, a position track "CamNN_Pos" is added and named on the eye frame; otherwise
        // the frame gets an empty track name and stays put. The target frame is never animated.
        if (!eyeKeys.empty()) {
            keys = eyeName + "_Pos";
            AddKeys(out_.model, OZM_KEYS_POS, keys, eyeKeys);
        }
        AddFrame(out_.model, eyeName, top_, eye, keys);
        AddFrame(out_.model, targetName, top_, target);
        ozmCameraData c;
        c.version = 2;
        c.type = 1;
        c.eyeNode = eyeName;
        c.targetNode = targetName;
        c.nearPlane = 10.0f;
        c.farPlane = 20000.0f;
        c.fovA = c.fovB = fov;
        std::snprintf(name, sizeof name, "Camera%02d", n);
        out_.model.cameras.push_back({name, c});
    }

    void Light(int type, Vec3 position, Vec3 direction, uint32_t rgb, float attenuation1 = 0.0f)
    {
        ozmLightData l;
        l.type = type;
        l.position[0] = position.x, l.position[1] = position.y, l.position[2] = position.z;
        l.direction[0] = direction.x, l.direction[1] = direction.y, l.direction[2] = direction.z;
        // 0xRRGGBB is split into 0..1 floats; 0xFFE0C0 gives 1.0, 0.878, 0.753.
        l.diffuse[0] = ((rgb >> 16) & 0xFF) / 255.0f;
        l.diffuse[1] = ((rgb >> 8) & 0xFF) / 255.0f;
        l.diffuse[2] = (rgb & 0xFF) / 255.0f;
        // Constant term 1, linear term as given, quadratic term 0.
        l.attenuation[0] = 1.0f, l.attenuation[1] = attenuation1, l.attenuation[2] = 0.0f;
        l.extra[0] = 3000.0f; // range
        char name[32];
        // Lights are named Light01, Light02, and so on, in the order they are added.
        std::snprintf(name, sizeof name, "Light%02d", static_cast<int>(out_.model.lights.size()) + 1);
        out_.model.lights.push_back({name, l});
    }

    LocationBuild Finish()
    {
        // The ground frame is always added, even with nothing on it; "Set" is added only when it
        // holds geometry. The builder's output is moved out below, so the builder must not be used
        // after Finish.
        ground_.AddTo(out_.model, "_i_Ground", materials_, top_);
        if (!set_.Empty())
            set_.AddTo(out_.model, "Set", materials_, top_);
        HoldRecordPositions(out_.model);
        out_.model.clips.push_back(LoopClip(0.0f, kSetLoopFrames));
        return std::move(out_);
    }

private:
    const DemoScene& scene_;
    float level_;
    std::string top_;
    LocationBuild out_;
    std::vector<std::string> materials_;
    MeshBuilder set_, ground_;
};

constexpr float kWideFov = 0.85f;

// Keys every `step` frames over the loop from a function of the loop fraction (0..1).
template <class Fn> std::vector<ozmKeyData> LoopKeys(float step, Fn key)
{
    // Keys start at t = 0 and go every `step` frames while t stays within the loop length; f is t
    // divided by the loop length.
    std::vector<ozmKeyData> keys;
    for (float t = 0.0f; t <= kSetLoopFrames; t += step)
        keys.push_back(key(t, t / kSetLoopFrames));
    return keys;
}

Canvas Plain(uint32_t rgb, float spread = 0.15f, uint32_t seed = 1, int size = 32)
{
    Canvas p(size, size);
    FillGrain(p, rgb, spread, seed);
    return p;
}

// A 64 x 64 wall of bricks in courses of 16 pixels, every other course shifted by half a brick.
Canvas Bricks(uint32_t mortarRgb, uint32_t brickRgb, uint32_t seed)
{
    // Mortar rows are the first 2 rows of each 16-row course. Vertical joints come every 32
    // pixels, shifted 16 on odd courses. Example: at y = 20 (course 1), x = 14 gives (14 + 16) %
    // 32 = 30, brick, while x = 16 gives 0, mortar.
    Canvas p(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool mortar = y % 16 < 2 || (x + (y / 16 % 2) * 16) % 32 < 2;
            p.PutArgb(x, y, Scaled(mortar ? mortarRgb : brickRgb, 0.9f + 0.2f * Grain(x, y, seed)));
        }
    return p;
}

// A grey metal cylinder with a flame on top.
void FireBarrel(SetBuilder& b, int metal, const std::string& name, Vec3 at)
{
    // The barrel goes into the shared "Set" mesh, and the flame is its own frame under the top,
    // its base 88 above the barrel's spot.
    b.Set().SetMaterial(metal);
    b.Set().Cylinder(at.x, at.z, 34.0f, 0.0f, 90.0f, 10, {});
    AddFlame(b.Model(), name, b.Top(), at + Vec3{0, 88.0f, 0}, FireKind::Small, 80.0f, 120.0f);
}

// The three cast spots: the performer in front, the other two either side behind.
constexpr Vec3 kCastSpots[3] = {{0, 0, 0}, {-190, 0, 90}, {190, 0, 90}};

// Cameras 2-4, common to the sets: a close shot of the performer, a side shot that slides
// during the loop, and a high shot.
void CommonCameras(SetBuilder& b, float sideX)
{
    // Camera 3's eye moves along z by -350 - 250 sin(2πf), with a key every 30 frames. It starts
    // at -350, reaches -600 at a quarter of the loop and -100 at three quarters, and is back at
    // -350 at the end.
    b.Camera(2, {130, 230, -420}, {0, 130, 0}, 0.7f);
    b.Camera(3, {sideX, 260, -350}, {0, 110, 60}, kWideFov, LoopKeys(30.0f, [&](float t, float f) {
                 return PositionKey(t, {sideX, 260.0f, -350.0f - 250.0f * std::sin(f * 2.0f * kPi)});
             }));
    b.Camera(4, {0, 900, -650}, {0, 0, 120}, kWideFov);
}

LocationBuild Court()
{
    SetBuilder b(0);
    // The floor: orange planks with white court lines.
    Canvas court(128, 128);
    // Grain(x / 16, ...) is constant across each 16-pixel column and varies along y, which reads
    // as planks; the second grain adds fine noise.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            court.PutArgb(x, y, Scaled(0xD07020, 0.9f + 0.2f * Grain(x / 16, y, 3) + 0.05f * Grain(x, y, 4)));
    const uint32_t line = 0xFFF0F0F0u;
    FrameRect(court, 4, 10, 124, 118, 2, line);
    FillRect(court, 63, 10, 65, 118, line);
    // The centre circle of radius 16 pixels is plotted as 360 one-pixel dots around (64, 64).
    for (int a = 0; a < 360; ++a) {
        const float r = a * kPi / 180.0f;
        FillRect(court, static_cast<int>(64 + 16 * std::cos(r)), static_cast<int>(64 + 16 * std::sin(r)),
                 static_cast<int>(65 + 16 * std::cos(r)), static_cast<int>(65 + 16 * std::sin(r)), line);
    }
    FrameRect(court, 4, 44, 26, 84, 2, line);
    FrameRect(court, 102, 44, 124, 84, 2, line);
    // Call order fixes the indices: court 0, wall 1, board 2, metal 3, rim 4, ball 5.
    const int floor = b.Material("court.tga", court);
    const int brick = b.Material("wall.tga", Bricks(0x808080, 0x484444, 5));
    Canvas board(32, 32, FromArgb(0xFFF0F0F0u));
    FrameRect(board, 8, 12, 24, 26, 2, 0xFFD02020u);
    const int backboard = b.Material("board.tga", board);
    const int metal = b.Material("metal.tga", Plain(0x9098A0));
    const int rim = b.Material("rim.tga", Plain(0xE04010, 0.05f));
    Canvas ballPicture = Plain(0xE07018, 0.1f);
    FillRect(ballPicture, 0, 15, 32, 17, 0xFF101010u);
    const int ball = b.Material("ball.tga", ballPicture);

    b.Ground().SetMaterial(floor);
    // The floor ends at z = 700, where the back wall begins.
    b.Ground().Quad({-900, 0, -1000}, {900, 0, -1000}, {900, 0, 700}, {-900, 0, 700}, {0, 1, 0}, {});
    MeshBuilder& s = b.Set();
    s.SetMaterial(brick);
    s.TiledBox({-950, 0, 700}, {950, 720, 740}, 160.0f);
    s.TiledBox({-990, 0, -1000}, {-950, 720, 740}, 160.0f);
    s.TiledBox({950, 0, -1000}, {990, 720, 740}, 160.0f);
    // One hoop at each end, at x = ±560 in front of the back wall. The pole stands 90 further out,
    // and an arm joins it to the board.
    for (float side : {-1.0f, 1.0f}) {
        const float x = side * 560.0f;
        s.SetMaterial(metal);
        s.Cylinder(x + side * 90.0f, 380.0f, 9.0f, 0.0f, 350.0f, 8, {});
        s.Box({std::min(x, x + side * 90.0f), 330, 372}, {std::max(x, x + side * 90.0f), 342, 388}, {});
        s.SetMaterial(backboard);
        s.Box({x - 70, 300, 360}, {x + 70, 400, 368}, {});
        s.SetMaterial(rim);
        s.Ring(x, 330.0f, 20.0f, 25.0f, 310.0f, 12, {});
    }
    FireBarrel(b, metal, "Fire_Barrel_L", {-760, 0, 560});
    FireBarrel(b, metal, "Fire_Barrel_R", {760, 0, 560});
    AddFlame(b.Model(), "Fire_Floor", b.Top(), {0, 0, 640}, FireKind::Big, 420.0f, 130.0f);

    // The loop: a ball bouncing across the court, one bounce a beat.
    MeshBuilder ballMesh(kMaxSetMaterials);
    ballMesh.SetMaterial(ball);
    // The ball is centred on its frame's origin, radius 16, so a frame height of 16 sets it on the
    // floor.
    ballMesh.Cylinder(0, 0, 16.0f, -16.0f, 16.0f, 8, {});
    // x = -420 cos(2πf) crosses from -420 to +420 and back once per loop. y = 16 + 150|sin(πt/15)|
    // touches the floor every 15 frames and peaks at 166, for example at t = 7.5. A key every 3
    // frames gives five keys per bounce.
    AddKeys(b.Model(), OZM_KEYS_POS, "Ball_Pos", LoopKeys(3.0f, [](float t, float f) {
                const float x = -420.0f * std::cos(f * 2.0f * kPi);
                const float y = 16.0f + 150.0f * std::abs(std::sin(t / 15.0f * kPi));
                return PositionKey(t, {x, y, 260.0f});
            }));
    b.AddMesh(ballMesh, "Ball", b.Top());
    // AddMesh has just appended the Ball node, so it is the last node.
    b.Model().nodes.back().data.posKeys = "Ball_Pos";

    b.Cast(kCastSpots);
    b.Camera(1, {0, 280, -640}, {0, 120, 150}, kWideFov);
    CommonCameras(b, -650.0f);
    b.Light(OZM_LIGHT_DIRECTIONAL, {}, {0.3f, -1.0f, 0.45f}, 0xC8C0B0);
    // Two coloured point lights, in front of the cast and behind it.
    b.Light(OZM_LIGHT_POINT, {0, 450, -300}, {}, 0xFFE0C0, 0.0012f);
    b.Light(OZM_LIGHT_POINT, {0, 380, 520}, {}, 0xC0C8FF, 0.0015f);
    return b.Finish();
}

LocationBuild Graffiti()
{
    SetBuilder b(1);
    Canvas art(256, 128);
    FillGrain(art, 0xC030B0, 0.2f, 11);
    // Two nested discs make a ring, followed by a triangle, a star and a disc on the magenta
    // grain.
    FillHardDisc(art, 40, 50, 26, 0xFFF0E020u);
    FillHardDisc(art, 40, 50, 14, 0xFF20A0F0u);
    FillHardTriangle(art, 80, 100, 120, 20, 160, 100, 0xFF30E040u);
    FillHardStar(art, 200, 60, 36, 15, 0xFFFFF060u);
    FillHardDisc(art, 120, 100, 18, 0xFFF06010u);
    // Six stripes alternating cyan and white along the lower right.
    for (int i = 0; i < 6; ++i)
        FillRect(art, 168 + i * 14, 100, 176 + i * 14, 122, i % 2 ? 0xFF20E0E0u : 0xFFF0F0F0u);
    FrameRect(art, 6, 6, 250, 122, 3, 0xFF202020u);
    const int wall = b.Material("graffiti.tga", art);
    const int brick = b.Material("bricks.tga", Bricks(0x707070, 0x902878, 12));
    const int asphalt = b.Material("asphalt.tga", Plain(0x505058, 0.3f, 13, 64));
    const int bin = b.Material("bin.tga", Plain(0x406080, 0.1f));
    Canvas wheel(64, 64, FromArgb(0xFF000000u));
    const uint32_t colours[6] = {0xFFF02020u, 0xFFF0E020u, 0xFF20E040u,
                                 0xFF20C0F0u, 0xFF6040F0u, 0xFFF040D0u};
    // Six 60-degree triangles from the centre (32, 32) out to radius 31 make a colour wheel.
    for (int i = 0; i < 6; ++i) {
        const float a0 = i * 2 * kPi / 6, a1 = (i + 1) * 2 * kPi / 6;
        FillHardTriangle(wheel, 32, 32, 32 + 31 * std::cos(a0), 32 + 31 * std::sin(a0),
                         32 + 31 * std::cos(a1), 32 + 31 * std::sin(a1), colours[i]);
    }
    const int sign = b.Material("wheel.tga", wheel);

    b.Ground().SetMaterial(asphalt);
    // The UV rectangle runs 0..6 each way, so the asphalt picture repeats over the ground.
    b.Ground().Quad({-1000, 0, -1000}, {1000, 0, -1000}, {1000, 0, 520}, {-1000, 0, 520}, {0, 1, 0},
                    {0, 0, 6, 6});
    MeshBuilder& s = b.Set();
    s.SetMaterial(wall);
    // The painted wall starts at z = 520, where the ground ends.
    s.Box({-900, 0, 520}, {900, 620, 560}, {});
    s.SetMaterial(brick);
    s.TiledBox({-1000, 0, -200}, {-900, 620, 560}, 150.0f);
    s.TiledBox({900, 0, -200}, {1000, 620, 560}, 150.0f);
    s.SetMaterial(bin);
    s.Box({-760, 0, 330}, {-560, 130, 460}, {});
    s.Box({560, 0, 380}, {700, 90, 480}, {});

    // The loop: a painted wheel turning on the wall, a turn in 8 s.
    MeshBuilder wheelMesh(kMaxSetMaterials);
    wheelMesh.SetMaterial(sign);
    // The wheel is 140 square and 6 deep, all behind its origin. Placed at z = 519, it spans z
    // 513..519, just in front of the wall face at 520.
    wheelMesh.Box({-70, -70, -6}, {70, 70, 0}, {});
    // The angle falls from 0 to -360 over the loop, one full turn about z, with a key every 10
    // frames.
    AddKeys(b.Model(), OZM_KEYS_ROT, "Wheel_Rot", LoopKeys(10.0f, [](float t, float f) {
                return RotationKey(t, {0, 0, 1}, -360.0f * f);
            }));
    b.AddMesh(wheelMesh, "Wheel", b.Top(), {560, 420, 519});
    b.Model().nodes.back().data.rotKeys = "Wheel_Rot";

    b.Cast(kCastSpots);
    b.Camera(1, {0, 260, -660}, {0, 160, 150}, kWideFov);
    // The side camera is mirrored to +x for this set.
    CommonCameras(b, 650.0f);
    b.Light(OZM_LIGHT_DIRECTIONAL, {}, {-0.3f, -0.8f, 0.6f}, 0xD0D0D0);
    b.Light(OZM_LIGHT_POINT, {-500, 300, -100}, {}, 0xFFB080, 0.0015f);
    b.Light(OZM_LIGHT_SPOT, {500, 600, -300}, {-0.4f, -0.6f, 0.6f}, 0xA0C0FF, 0.001f);
    return b.Finish();
}

LocationBuild Street()
{
    SetBuilder b(2);
    // A 3 x 3 grid of 10 x 12 windows on a 20-pixel pitch from pixel 6; the grain at each window's
    // corner decides whether it is lit or dark.
    auto facade = [](uint32_t base, uint32_t seed) {
        Canvas p(64, 64);
        FillGrain(p, base, 0.12f, seed);
        for (int wy = 6; wy < 64; wy += 20)
            for (int wx = 6; wx < 64; wx += 20)
                FillRect(p, wx, wy, wx + 10, wy + 12,
                         Grain(wx, wy, seed) < 0.55f ? 0xFFF0D060u : 0xFF203050u);
        return p;
    };
    const int blockA = b.Material("building.tga", facade(0x3060D0, 21));
    const int blockB = b.Material("building2.tga", facade(0x4078E0, 22));
    Canvas tiles(32, 32);
    FillGrain(tiles, 0xA0A0A0, 0.1f, 23);
    FrameRect(tiles, 0, 0, 32, 32, 1, 0xFF707070u);
    const int sidewalk = b.Material("sidewalk.tga", tiles);
    Canvas road(64, 64);
    FillGrain(road, 0x383840, 0.25f, 24);
    FillRect(road, 0, 30, 32, 34, 0xFFE0E0E0u);
    const int asphalt = b.Material("road.tga", road);
    const int pole = b.Material("pole.tga", Plain(0x303438));
    const int glow = b.Material("lamp.tga", Plain(0xFFF0A0, 0.02f));
    const int paint = b.Material("car.tga", Plain(0xD02020, 0.1f));
    const int tyre = b.Material("tyre.tga", Plain(0x181818));
    Canvas shadow(32, 32, FromArgb(0xFF000000u));
    FillHardDisc(shadow, 16, 16, 14, 0xFFFFFFFFu);
    // A white disc on black, written as a .bmp because of its name, kept at full brightness and
    // drawn at half opacity.
    const int shade = b.PlainMaterial("shd_car.bmp", shadow, 0.5f);
    b.Glow(glow, 1.0f, 0.9f, 0.6f);

    // The sidewalk the cast stands on, the road behind it, the buildings behind the road; the
    // right-hand block stands further back, so the corner shows.
    MeshBuilder& g = b.Ground();
    g.SetMaterial(sidewalk);
    g.Quad({-1200, 0, -1000}, {1200, 0, -1000}, {1200, 0, 240}, {-1200, 0, 240}, {0, 1, 0}, {0, 0, 19, 10});
    g.SetMaterial(asphalt);
    // The road lies at y = -1, just under the sidewalk's level, from z 240 to 560.
    g.Quad({-1600, -1, 240}, {1600, -1, 240}, {1600, -1, 560}, {-1600, -1, 560}, {0, 1, 0}, {0, 0, 10, 1});
    MeshBuilder& s = b.Set();
    s.SetMaterial(sidewalk);
    s.TiledBox({-1600, 0, 560}, {1600, 4, 640}, 64.0f);
    s.SetMaterial(blockA);
    // Block A ends at x = 180. Block B starts at x = 320 and further back (z 820), and the
    // sidewalk box from x 180 fills the gap in front of it.
    s.TiledBox({-1300, 0, 640}, {180, 950, 1000}, 200.0f);
    s.SetMaterial(blockB);
    s.TiledBox({320, 0, 820}, {1400, 760, 1200}, 200.0f);
    s.SetMaterial(sidewalk);
    s.TiledBox({180, 0, 640}, {1600, 4, 820}, 64.0f);
    // Two street lamps. Each glowing box sits at the top of its pole, where the two warm point
    // lights below are placed.
    for (float x : {-560.0f, 420.0f}) {
        s.SetMaterial(pole);
        s.Cylinder(x, 200.0f, 7.0f, 0.0f, 420.0f, 8, {});
        s.SetMaterial(glow);
        s.Box({x - 22, 420, 178}, {x + 22, 440, 222}, {});
    }

    // The loop: a car driving past on the road behind the cast, its round shadow under it.
    MeshBuilder car(kMaxSetMaterials);
    car.SetMaterial(paint);
    car.Box({-110, 22, -45}, {110, 70, 45}, {});
    car.Box({-60, 70, -40}, {50, 110, 40}, {});
    car.SetMaterial(tyre);
    // The tyres sit at z -48..-42 and 42..48, just outside the body's ±45.
    for (float x : {-70.0f, 70.0f})
        for (float z : {-48.0f, 42.0f})
            car.Box({x - 20, 0, z}, {x + 20, 40, z + 6}, {});
    // The car crosses from x = -1500 to +1500 once per loop along z = 400, within the road's
    // 240..560, with a key every 30 frames.
    AddKeys(b.Model(), OZM_KEYS_POS, "Car_Pos", LoopKeys(30.0f, [](float t, float f) {
                return PositionKey(t, {-1500.0f + 3000.0f * f, 0.0f, 400.0f});
            }));
    b.AddMesh(car, "Car", b.Top());
    b.Model().nodes.back().data.posKeys = "Car_Pos";
    MeshBuilder shadowMesh(kMaxSetMaterials);
    shadowMesh.SetMaterial(shade);
    shadowMesh.Quad({-140, 1, -70}, {140, 1, -70}, {140, 1, 70}, {-140, 1, 70}, {0, 1, 0}, {});
    // The shadow hangs under the "Car" frame, so it follows the car's keys; at y = 1 it clears the
    // road surface.
    b.AddMesh(shadowMesh, "Car_Shadow", "Car");

    b.Cast(kCastSpots);
    b.Camera(1, {0, 280, -700}, {0, 190, 200}, kWideFov);
    CommonCameras(b, -700.0f);
    // The scene's ambient is 0: everything comes from these.
    b.Light(OZM_LIGHT_DIRECTIONAL, {}, {0.25f, -0.9f, 0.5f}, 0x8090C0);
    b.Light(OZM_LIGHT_DIRECTIONAL_UNSHADOWED, {}, {-0.2f, -0.3f, 1.0f}, 0x707070);
    b.Light(OZM_LIGHT_POINT, {-560, 400, 200}, {}, 0xFFD090, 0.002f);
    b.Light(OZM_LIGHT_POINT, {420, 400, 200}, {}, 0xFFD090, 0.002f);
    b.Light(OZM_LIGHT_SPOT, {0, 600, -500}, {0.0f, -0.7f, 0.7f}, 0xFFFFFF, 0.0008f);
    return b.Finish();
}

LocationBuild Warehouse()
{
    SetBuilder b(3);
    Canvas siding(64, 64);
    // Every 8 pixels a 2-pixel rib is drawn at 0.7 brightness, over light grain.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            siding.PutArgb(x, y,
                           Scaled(0x40A040, (x % 8 < 2 ? 0.7f : 1.0f) * (0.95f + 0.1f * Grain(x, y, 31))));
    const int wall = b.Material("siding.tga", siding);
    Canvas concrete(64, 64);
    FillGrain(concrete, 0x8C8C88, 0.18f, 32);
    FrameRect(concrete, 0, 0, 64, 64, 1, 0xFF606060u);
    const int floor = b.Material("concrete.tga", concrete);
    Canvas crate(32, 32);
    FillGrain(crate, 0x9A6A30, 0.2f, 33);
    FrameRect(crate, 0, 0, 32, 32, 3, 0xFF5A3A18u);
    // Two thick diagonals cross the crate face inside its frame.
    for (int i = 0; i < 32; ++i) {
        FillRect(crate, i - 1, i - 1, i + 2, i + 2, 0xFF5A3A18u);
        FillRect(crate, 30 - i, i - 1, 33 - i, i + 2, 0xFF5A3A18u);
    }
    const int wood = b.Material("crate.tga", crate);
    Canvas steel(32, 32);
    // Diagonal bands 8 pixels wide alternate yellow and black.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            steel.PutArgb(x, y, ((x + y) / 8) % 2 ? 0xFFE0C020u : 0xFF202020u);
    const int beam = b.Material("beam.tga", steel);
    const int metal = b.Material("metal.tga", Plain(0x7C8088));
    const int lampShade = b.Material("shade.tga", Plain(0xF0F0E0, 0.05f));
    const int helper = b.Material("sphere.tga", Plain(0xFF00FF, 0.0f));
    b.Glow(lampShade, 1.0f, 1.0f, 0.8f);

    b.Ground().SetMaterial(floor);
    b.Ground().Quad({-1000, 0, -1000}, {1000, 0, -1000}, {1000, 0, 800}, {-1000, 0, 800}, {0, 1, 0},
                    {0, 0, 8, 8});
    MeshBuilder& s = b.Set();
    s.SetMaterial(wall);
    s.TiledBox({-1000, 0, 800}, {1000, 800, 840}, 200.0f);
    s.TiledBox({-1040, 0, -1000}, {-1000, 800, 840}, 200.0f);
    s.TiledBox({1000, 0, -1000}, {1040, 800, 840}, 200.0f);
    s.SetMaterial(beam);
    for (float x : {-600.0f, 0.0f, 600.0f})
        s.Box({x - 20, 0, 760}, {x + 20, 800, 800}, {0, 0, 1, 8});
    s.SetMaterial(wood);
    // Two groups of three crates, each with the third one stacked at y = 120 on the first two,
    // plus a single one. Each crate is 116 wide and deep and 118 tall.
    const Vec3 crates[] = {{-820, 0, 420}, {-700, 0, 420}, {-760, 120, 420}, {-820, 0, 300},
                           {700, 0, 500},  {820, 0, 500},  {760, 120, 500}};
    for (const Vec3& c : crates)
        s.Box(c + Vec3{-58, 0, -58}, c + Vec3{58, 118, 58}, {});
    FireBarrel(b, metal, "Fire_Barrel", {-450, 0, 600});
    AddFlame(b.Model(), "Fire_Floor", b.Top(), {380, 0, 660}, FireKind::Big, 360.0f, 120.0f);

    // Helpers: hidden by the program, never seen.
    MeshBuilder marker(kMaxSetMaterials);
    marker.SetMaterial(helper);
    marker.Box({-10, -10, -10}, {10, 10, 10}, {});
    // Both helpers are copies of the same marker mesh in their own frames.
    b.AddMesh(marker, "Sphere01", b.Top(), {-300, 500, 300});
    b.AddMesh(marker, "Sphere02", b.Top(), {300, 500, 300});

    // The loop: a hanging lamp swinging, a swing a bar.
    MeshBuilder lamp(kMaxSetMaterials);
    lamp.SetMaterial(metal);
    // The lamp hangs down from its frame's origin: a rod 220 long, then the housing, then the
    // glowing shade at the bottom.
    lamp.Box({-2, -220, -2}, {2, 0, 2}, {});
    lamp.Box({-30, -250, -30}, {30, -220, 30}, {});
    lamp.SetMaterial(lampShade);
    lamp.Box({-22, -262, -22}, {22, -250, 22}, {});
    // The angle is 22 sin(4πf) degrees about z, two full swings of ±22 per loop, with a key every
    // 5 frames. The frame sits at y = 760, so the lamp swings from its top.
    AddKeys(b.Model(), OZM_KEYS_ROT, "Lamp_Rot", LoopKeys(5.0f, [](float t, float f) {
                return RotationKey(t, {0, 0, 1}, 22.0f * std::sin(f * 4.0f * kPi));
            }));
    b.AddMesh(lamp, "Lamp", b.Top(), {0, 760, 250});
    b.Model().nodes.back().data.rotKeys = "Lamp_Rot";

    b.Cast(kCastSpots);
    b.Camera(1, {0, 290, -680}, {0, 170, 150}, kWideFov);
    CommonCameras(b, 700.0f);
    // The cast faces the cameras (-z) and the lamp and the fires glow behind it: the key light
    // falls from the front. Five lights, the most the program keeps without removing any.
    b.Light(OZM_LIGHT_DIRECTIONAL, {}, {0.2f, -0.6f, 0.75f}, 0xB0B8B0);
    b.Light(OZM_LIGHT_POINT, {0, 450, -300}, {}, 0xFFF0D0, 0.001f);
    b.Light(OZM_LIGHT_POINT, {0, 480, 250}, {}, 0xFFF0C0, 0.0015f);
    b.Light(OZM_LIGHT_POINT, {-450, 250, 560}, {}, 0xFF9040, 0.003f);
    b.Light(OZM_LIGHT_POINT, {380, 250, 600}, {}, 0xFF9040, 0.003f);
    return b.Finish();
}

} // namespace

// Any index other than 0, 1 or 2 builds the warehouse.
LocationBuild BuildLocation(int scene)
{
    switch (scene) {
    case 0:
        return Court();
    case 1:
        return Graffiti();
    case 2:
        return Street();
    default:
        return Warehouse();
    }
}

bool WriteLocations(const std::string& root, std::string* error)
{
    for (int scene = 0; scene < static_cast<int>(kDemoScenes.size()); ++scene) {
        const DemoScene& d = kDemoScenes[scene];
        // Each set is built in full before any of its files are written; the first failed write
        // stops the loop.
        const LocationBuild set = BuildLocation(scene);
        if (!WriteTreeModel(root, FormatPath(datapaths::kLocationModelPattern, d.key), set.model, error))
            return false;
        // The folder is the texture folder plus the scene's own texture folder, ending in a slash.
        const std::string folder =
            std::string(datapaths::kTextureFolder) + "/" + std::string(d.textureFolder) + "/";
        for (const auto& [name, picture] : set.textures) {
            // The writer is chosen by extension: only the .bmp shadow picture goes through
            // WriteTreeBmp, and everything else is written as .tga.
            const bool bmp = name.ends_with(".bmp");
            if (!(bmp ? WriteTreeBmp(root, folder + name, picture, error)
                      : WriteTreeTga(root, folder + name, picture, false, error)))
                return false;
        }
        // Scenes 0 (court) and 3 (warehouse) are the ones whose builders call AddFlame. This test
        // must change if any set gains or loses a fire.
        const bool hasFire = scene == 0 || scene == 3;
        if (hasFire && !WriteSetFirePictures(root, std::string(d.textureFolder), error))
            return false;
    }
    return true;
}

} // namespace datagen
