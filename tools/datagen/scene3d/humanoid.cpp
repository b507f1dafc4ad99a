/*
 * Makes the demo actors. A look (proportions and colours) is picked from the cast item's name, and
 * a skeleton of bones is derived from that look. A box body is built with each vertex bound to one
 * bone, then a rigid skin record and the dance are attached to form the model. WriteActors walks
 * every cast item of every demo scene and writes its model plus two body textures, one per colour
 * set. The body texture is a grid of 16-pixel colour cells; CellUv samples only the inside of a
 * cell, so each box shows one flat colour. The skeleton lists parents before children, and
 * JointPositions relies on that order.
 */
#include "tools/datagen/scene3d/humanoid.h"

#include "app/files/datapaths.h"
#include "tools/datagen/cast.h"
#include "tools/datagen/scene3d/dance.h"
#include "tools/datagen/scene3d/scenepaint.h"
#include "tools/datagen/treefiles.h"

#include <algorithm>

namespace datagen {

namespace {

// Cells of the 64 x 64 body texture, 4 x 4 cells of 16 pixels.
enum Cell { kTop, kBottom, kSkin, kHair, kShoes, kEyes, kGlasses, kStripe };
constexpr int kTextureSize = 64;
constexpr int kCellSize = 16;
// The cast's colours drawn doubled read well at three quarters; drawn plain, at full level.
constexpr float kDoubledLevel = 0.75f;
constexpr float kPlainLevel = 1.0f;

// Cell index to grid position: column cell % 4, row cell / 4. Only pixels 3..13 of the cell are
// used, inside the 2-pixel darker frame BodyTexture draws. Example: kGlasses (6) is column 2, row
// 1, giving u 35/64..45/64 and v 19/64..29/64.
UvRect CellUv(Cell cell)
{
    const float col = static_cast<float>(cell % 4), row = static_cast<float>(cell / 4);
    const float s = static_cast<float>(kTextureSize);
    return {(col * kCellSize + 3) / s, (row * kCellSize + 3) / s, (col * kCellSize + 13) / s,
            (row * kCellSize + 13) / s};
}

// Each 8-bit channel of 0xRRGGBB is scaled by f and clamped to 0..255, and the result is made
// opaque. Factors above 1 brighten. Example: 0xD02828 at 0.75 gives 0xFF9C1E1E (208 becomes 156,
// 40 becomes 30).
uint32_t Shade(uint32_t rgb, float f)
{
    auto ch = [&](int shift) {
        return static_cast<uint32_t>(std::clamp(static_cast<float>((rgb >> shift) & 0xFF) * f, 0.0f, 255.0f));
    };
    return 0xFF000000u | ch(16) << 16 | ch(8) << 8 | ch(0);
}

// The loop fills cells 0..6 in Cell order, so the colours array must keep that order. Eyes and
// glasses use fixed dark colours. Each cell gets an outer frame at 0.6 and, inset 2 pixels, an
// inner area at the given level.
Canvas BodyTexture(const ActorLook& look, int set, float level)
{
    Canvas p(kTextureSize, kTextureSize);
    const uint32_t colours[7] = {look.top[set], look.bottom[set], look.skin, look.hair,
                                 look.shoes,    0x202020,         0x101018};
    for (int c = 0; c < 7; ++c) {
        const int x0 = (c % 4) * kCellSize, y0 = (c / 4) * kCellSize;
        FillRect(p, x0, y0, x0 + kCellSize, y0 + kCellSize, Shade(colours[c], 0.6f));
        FillRect(p, x0 + 2, y0 + 2, x0 + kCellSize - 2, y0 + kCellSize - 2, Shade(colours[c], level));
    }
    // A light band across the top cell reads as a stripe on the shirt.
    FillRect(p, 0, 7, kCellSize, 10, Shade(look.top[set], 1.3f * level));
    return p;
}

} // namespace

// Plain substring tests. "dancer" is checked first, so a name containing both words counts as a
// dancer; any other name is a performer.
ActorKind KindOfItem(std::string_view item)
{
    if (item.find("dancer") != std::string_view::npos)
        return ActorKind::Dancer;
    if (item.find("extra") != std::string_view::npos)
        return ActorKind::Extra;
    return ActorKind::Performer;
}

ActorLook LookOfItem(std::string_view item)
{
    ActorLook look;
    look.kind = KindOfItem(item);
    // The second look is recognised by either word anywhere in the name.
    look.variant =
        item.find("glasses") != std::string_view::npos || item.find("alt") != std::string_view::npos;
    // Entry 0 and 1 of top and bottom are the colours of texture sets 1 and 2.
    switch (look.kind) {
    case ActorKind::Performer:
        look.height = 200.0f, look.legLength = 92.0f, look.shoulderHalf = 25.0f, look.hipHalf = 11.0f;
        look.limbThickness = 12.0f, look.headSize = 26.0f;
        look.top[0] = look.variant ? 0xE8C020 : 0xD02828, look.top[1] = look.variant ? 0x2850D0 : 0x30A0A0;
        look.bottom[0] = 0x202850, look.bottom[1] = 0x503020;
        look.skin = 0xC08860, look.hair = 0x201810, look.shoes = 0xF0F0F0;
        break;
    case ActorKind::Dancer:
        look.height = 195.0f, look.legLength = 100.0f, look.shoulderHalf = 19.0f, look.hipHalf = 10.0f;
        look.limbThickness = 9.0f, look.headSize = 23.0f;
        look.top[0] = look.variant ? 0x30C8E0 : 0x30C040, look.top[1] = look.variant ? 0xE060C0 : 0xF08020;
        look.bottom[0] = look.variant ? 0xE8E8E8 : 0x181818, look.bottom[1] = 0x404090;
        look.skin = 0x805030, look.hair = look.variant ? 0xE0D070 : 0x100808, look.shoes = 0xD02020;
        break;
    case ActorKind::Extra:
        look.height = 175.0f, look.legLength = 76.0f, look.shoulderHalf = 27.0f, look.hipHalf = 13.0f;
        look.limbThickness = 14.0f, look.headSize = 30.0f;
        look.top[0] = 0x909098, look.top[1] = 0x6030A0;
        look.bottom[0] = 0x705030, look.bottom[1] = 0x2A2A2A;
        look.skin = 0xE0B090, look.hair = 0x904020, look.shoes = 0x303030;
        break;
    }
    return look;
}

std::vector<Bone> MakeSkeleton(const ActorLook& look)
{
    // The leg splits into shin 47%, thigh 45% and the remaining 8% for the foot. Performer, leg
    // 92: shin 43.24, thigh 41.4, foot 7.36.
    const float shin = look.legLength * 0.47f, thigh = look.legLength * 0.45f;
    const float foot = look.legLength - shin - thigh;
    // The 6 is the head joint's offset above the neck. Performer: 200 - 92 - 26 - 6 = 76, so spine
    // 22.8, chest 41.8, neck 11.4. The head joint then sits at 92 + 76 + 6 = 174, and adding the
    // head size of 26 reaches exactly the height, 200.
    const float upperBody = look.height - look.legLength - look.headSize - 6.0f; // hip joint to neck top
    const float spine = upperBody * 0.3f, chest = upperBody * 0.55f, neck = upperBody * 0.15f;
    const float upperArm = look.height * 0.16f, forearm = look.height * 0.15f;
    std::vector<Bone> b;
    // Index 0 with a zero offset; it is the only bone whose parent is -1.
    b.push_back({"Bone_base", -1, {}});
    b.push_back({"Bone_Hips", 0, {0, look.legLength, 0}});
    b.push_back({"Bone_Spine", 1, {0, spine, 0}});
    b.push_back({"Bone_Chest", 2, {0, chest, 0}});
    b.push_back({"Bone_Neck", 3, {0, neck, 0}});
    b.push_back({"Bone_Head", 4, {0, 6.0f, 0}});
    // Side 0 builds the "L" bones on +x, side 1 the "R" bones on -x.
    for (int side = 0; side < 2; ++side) {
        const float s = side == 0 ? 1.0f : -1.0f;
        const std::string tag = side == 0 ? "L" : "R";
        // These are the fixed indices of the first six pushes above, so reordering those pushes
        // breaks the arms and legs.
        const int chestIndex = 3, hips = 1;
        const int arm = static_cast<int>(b.size());
        // The shoulder hangs from the chest joint at shoulderHalf, raised 0.3 of the neck length.
        // The forearm and hand then step straight down by the arm lengths, so the arms hang along
        // -y in the set-up pose.
        b.push_back({"Bone_" + tag + "_UpperArm", chestIndex, {s * look.shoulderHalf, neck * 0.3f, 0}});
        b.push_back({"Bone_" + tag + "_Forearm", arm, {0, -upperArm, 0}});
        b.push_back({"Bone_" + tag + "_Hand", arm + 1, {0, -forearm, 0}});
        const int leg = static_cast<int>(b.size());
        // The thigh joint is dropped 0.2 of the foot below the hips, so the foot joint ends 0.8 of
        // the foot above the floor. For the performer that is about 5.9, where the shoe box rises
        // from y = 0.
        b.push_back({"Bone_" + tag + "_Thigh", hips, {s * look.hipHalf, -foot * 0.2f, 0}});
        b.push_back({"Bone_" + tag + "_Shin", leg, {0, -thigh, 0}});
        b.push_back({"Bone_" + tag + "_Foot", leg + 1, {0, -shin, 0}});
    }
    return b;
}

// Linear search that returns the first match. BuildBody indexes positions with the result
// directly, so every name it asks for must exist.
int FindBone(const std::vector<Bone>& bones, std::string_view name)
{
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name)
            return static_cast<int>(i);
    return -1;
}

namespace {

// The joints' positions in the set-up pose.
std::vector<Vec3> JointPositions(const std::vector<Bone>& bones)
{
    // Each joint is its parent's joint plus its offset. This needs parents earlier in the list,
    // which MakeSkeleton keeps.
    std::vector<Vec3> at(bones.size());
    for (size_t i = 0; i < bones.size(); ++i)
        at[i] = bones[i].parent < 0 ? bones[i].offset : at[bones[i].parent] + bones[i].offset;
    return at;
}

// The body: one box per bone (a few more on the head), every vertex bound to its box's bone.
MeshBuilder BuildBody(const ActorLook& look, const std::vector<Bone>& bones)
{
    const std::vector<Vec3> at = JointPositions(bones);
    auto joint = [&](const char* name) { return at[FindBone(bones, name)]; };
    MeshBuilder mesh(1);
    // The bone is set before each box, so every vertex the box adds is bound to that bone;
    // VertexBones reads these bindings later.
    auto box = [&](const char* bone, Vec3 lo, Vec3 hi, Cell cell) {
        mesh.SetBone(FindBone(bones, bone));
        mesh.Box(lo, hi, CellUv(cell));
    };
    const float t = look.limbThickness * 0.5f;
    const Vec3 hips = joint("Bone_Hips"), spine = joint("Bone_Spine"), chest = joint("Bone_Chest");
    const Vec3 neck = joint("Bone_Neck"), head = joint("Bone_Head");
    // Extras get a deeper torso (15 against 11 either side of z = 0).
    const float torsoDepth = look.kind == ActorKind::Extra ? 15.0f : 11.0f;
    // The hip box starts 10 below the hip joint and reaches the spine joint. The spine box then
    // continues up to the chest joint, and the chest box to 2 above the neck.
    box("Bone_Hips", {-(look.hipHalf + t), hips.y - 10, -torsoDepth}, {look.hipHalf + t, spine.y, torsoDepth},
        kBottom);
    box("Bone_Spine", {-(look.shoulderHalf - t - 2), spine.y, -torsoDepth},
        {look.shoulderHalf - t - 2, chest.y, torsoDepth}, kTop);
    box("Bone_Chest", {-(look.shoulderHalf - t + 3), chest.y, -torsoDepth - 1},
        {look.shoulderHalf - t + 3, neck.y + 2, torsoDepth + 1}, kTop);
    // The stripe across the chest, just in front of it.
    box("Bone_Chest", {-(look.shoulderHalf - t + 3), chest.y + (neck.y - chest.y) * 0.45f, -torsoDepth - 2},
        {look.shoulderHalf - t + 3, chest.y + (neck.y - chest.y) * 0.65f, -torsoDepth - 1}, kStripe);
    box("Bone_Neck", {-4, neck.y, -4}, {4, head.y + 2, 4}, kSkin);
    // The head is a box 0.84 of its size wide and deep and headSize tall. The hair box covers its
    // top quarter, 1 wider on each side and 3 higher.
    const float h = look.headSize, hw = h * 0.42f;
    box("Bone_Head", {-hw, head.y, -hw}, {hw, head.y + h, hw}, kSkin);
    box("Bone_Head", {-hw - 1, head.y + h * 0.75f, -hw - 1}, {hw + 1, head.y + h + 3, hw + 1}, kHair);
    // Eyes on the face (-z), so the turn reads; the glasses look wears a dark band and a cap.
    const float eyeY = head.y + h * 0.55f;
    // The cap box reaches 10 past the face toward -z, a brim over the glasses band.
    if (look.kind == ActorKind::Performer && look.variant) {
        box("Bone_Head", {-hw - 1, eyeY - 3, -hw - 2}, {hw + 1, eyeY + 4, -hw}, kGlasses);
        box("Bone_Head", {-hw - 2, head.y + h, -hw - 10}, {hw + 2, head.y + h + 6, hw + 2}, kGlasses);
    } else {
        box("Bone_Head", {-hw * 0.6f, eyeY - 2, -hw - 1}, {-hw * 0.2f, eyeY + 2, -hw}, kEyes);
        box("Bone_Head", {hw * 0.2f, eyeY - 2, -hw - 1}, {hw * 0.6f, eyeY + 2, -hw}, kEyes);
    }
    if (look.kind == ActorKind::Dancer && look.variant) // a ponytail
        box("Bone_Head", {-4, head.y + h * 0.2f, hw}, {4, head.y + h * 0.9f, hw + 14}, kHair);
    for (const char* side : {"L", "R"}) {
        const std::string s = side;
        // A square column of half width `thick` around the parent joint's x and z. It spans the y
        // range between this joint and the child's plus 1 each end, which follows the limb only
        // because limbs are vertical in the set-up pose.
        auto limb = [&](const std::string& bone, const std::string& child, float thick, Cell cell) {
            const Vec3 a = joint(bone.c_str()), b = joint(child.c_str());
            box(bone.c_str(), {a.x - thick, std::min(a.y, b.y) - 1, a.z - thick},
                {a.x + thick, std::max(a.y, b.y) + 1, a.z + thick}, cell);
        };
        limb("Bone_" + s + "_UpperArm", "Bone_" + s + "_Forearm", t, kTop);
        // Extras' forearms take the shirt colour; the other kinds show skin.
        limb("Bone_" + s + "_Forearm", "Bone_" + s + "_Hand", t * 0.85f,
             look.kind == ActorKind::Extra ? kTop : kSkin);
        const Vec3 hand = joint(("Bone_" + s + "_Hand").c_str());
        // The hand box hangs 12 below the hand joint.
        box(("Bone_" + s + "_Hand").c_str(), {hand.x - t * 0.8f, hand.y - 12, hand.z - t * 0.8f},
            {hand.x + t * 0.8f, hand.y, hand.z + t * 0.8f}, kSkin);
        limb("Bone_" + s + "_Thigh", "Bone_" + s + "_Shin", t * 1.15f, kBottom);
        limb("Bone_" + s + "_Shin", "Bone_" + s + "_Foot", t, kBottom);
        const Vec3 foot = joint(("Bone_" + s + "_Foot").c_str());
        // The shoe runs from the floor up to the foot joint and reaches 14 forward on the face
        // side (-z).
        box(("Bone_" + s + "_Foot").c_str(), {foot.x - t, 0.0f, foot.z - t - 14},
            {foot.x + t, foot.y, foot.z + t}, kShoes);
    }
    return mesh;
}

} // namespace

// Order of steps: material, top frame, the "_i_attach" frame, bone frames in skeleton order, the
// body mesh, its skin, the dance, and HoldRecordPositions last.
ozmModelDesc BuildActorModel(std::string_view item)
{
    const ActorLook look = LookOfItem(item);
    const std::vector<Bone> bones = MakeSkeleton(look);
    ozmModelDesc model;
    model.materials.push_back({"body_Material", MakeMaterial(kActorTexture)});
    const std::string top = "Actor_" + std::string(item);
    AddFrame(model, top, "");
    AddFrame(model, "_i_attach", top);
    // Bone_base hangs under the top frame; every other bone hangs under its parent bone's frame.
    for (const Bone& bone : bones)
        AddFrame(model, bone.name, bone.parent < 0 ? top : bones[bone.parent].name, bone.offset);

    const MeshBuilder body = BuildBody(look, bones);
    body.AddTo(model, "body", {"body_Material"}, top, {}, "body");
    ozmSkinRecord skin;
    // Bone names go in skeleton order. The bone indices VertexBones returns are skeleton indices,
    // so they index this list directly.
    for (const Bone& bone : bones)
        skin.boneNames.push_back(bone.name);
    const std::vector<int> vertexBones = body.VertexBones();
    skin.vertexCount = static_cast<int32_t>(vertexBones.size());
    // One influence per vertex with weight 1, a rigid binding.
    skin.maxInfluences = 1;
    for (int b : vertexBones) {
        skin.influenceCounts.push_back(1);
        skin.boneIndices.push_back(b);
        skin.weights.push_back(1.0f);
    }
    model.skinnings.push_back({"body_Skin", {false, 0, {skin}}});
    // The "body" node exists only after AddTo above, so the skin can be linked to it only at this
    // point.
    for (auto& node : model.nodes)
        if (node.name == "body")
            node.data.skinning = "body_Skin";
    AddDance(model, bones, look.kind);
    HoldRecordPositions(model);
    return model;
}

bool WriteActors(const std::string& root, std::string* error)
{
    // Index 0 is the group's first item; any other index is its second.
    for (const DemoScene& scene : kDemoScenes)
        for (const CastGroup& group : scene.cast)
            for (int i = 0; i < group.ItemCount(); ++i) {
                const std::string_view item = i == 0 ? group.first.name : group.second.name;
                // Stops at the first failed write and returns false.
                if (!WriteTreeModel(root, FormatPath(datapaths::kActorModelPattern, item),
                                    BuildActorModel(item), error))
                    return false;
                const ActorLook look = LookOfItem(item);
                // Scenes flagged for doubled textures get their colours at 0.75.
                const float level = scene.doubledTextures ? kDoubledLevel : kPlainLevel;
                for (int set = 0; set < 2; ++set) {
                    // Sets 0 and 1 are written to folders numbered 1 and 2.
                    const std::string folder = FormatPath(datapaths::kActorTextureSetPattern, item, set + 1);
                    if (!WriteTreeTga(root, folder + "/" + kActorTexture, BodyTexture(look, set, level),
                                      false, error))
                        return false;
                }
            }
    return true;
}

} // namespace datagen
