// Building model descriptions out of simple solids: boxes, quads, prisms and cylinders, each
// face textured, gathered per material into one mesh frame; and the key lists and frames that
// animate them.
#pragma once

#include "engine/load/ozmloadrecords.h"

#include <string>
#include <vector>

namespace datagen {

struct Vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};
inline Vec3 operator+(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(Vec3 a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}

// A part of a texture: u0, v0 to u1, v1 (v = 0 at the top of the picture).
struct UvRect {
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
};

// Rotation as the engine reads it from rotation keys: angle in degrees about axis, turning a
// point v into v M for M the quaternion's matrix. With the engine's layout, +90 degrees about x
// takes +z to +y, about y takes +x to +z, about z takes -y to -x.
ozmKeyData RotationKey(float time, Vec3 axis, float degrees);
ozmKeyData PositionKey(float time, Vec3 p);
ozmKeyData ScaleKey(float time, Vec3 s);
// A quaternion key whose value is the product of rotations applied in order (first, then second).
ozmKeyData CombinedRotationKey(float time, Vec3 axisA, float degreesA, Vec3 axisB, float degreesB);

// Triangles gathered per material; vertex k of the set may be bound to one bone.
class MeshBuilder {
public:
    explicit MeshBuilder(int materialCount) : pieces_(materialCount) {}

    void SetMaterial(int material) { material_ = material; }
    // Bone index given to the vertices added next (-1: none).
    void SetBone(int bone) { bone_ = bone; }

    // A quad p0 p1 p2 p3 (in order round the edge) facing along its normal (the side it is seen
    // from is chosen by the normal); uv rect from p0 (u0, v1) to p2 (u1, v0).
    void Quad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 normal, UvRect uv);
    // An axis-aligned box from lo to hi, every face showing the whole uv rect.
    void Box(Vec3 lo, Vec3 hi, UvRect uv);
    // A box whose faces each repeat the texture every `tile` units (for walls and floors).
    void TiledBox(Vec3 lo, Vec3 hi, float tile, UvRect uv = {});
    // An upright cylinder (y axis) of n sides from y0 to y1 at centre (x, z).
    void Cylinder(float x, float z, float radius, float y0, float y1, int sides, UvRect uv);
    // A ring lying flat (y = height) round (x, z), inner to outer radius.
    void Ring(float x, float z, float inner, float outer, float height, int sides, UvRect uv);

    bool Empty() const;
    int VertexCount() const;

    // Adds to model: vertex set <name>_Vertex, index list <name>_Index, material group
    // <name>_Group (one entry per used material, named from materials), and a frame <name>
    // under parent at position.
    // A non-empty vertexSet names the vertex set instead.
    void AddTo(ozmModelDesc& model, const std::string& name, const std::vector<std::string>& materials,
               const std::string& parent, Vec3 position = {}, const std::string& vertexSet = "") const;
    // The bone of each vertex, in the order AddTo writes them.
    std::vector<int> VertexBones() const;

private:
    struct Piece {
        std::vector<float> values; // x y z, normal, u v
        std::vector<int> bones;
        std::vector<uint32_t> indices;
    };
    void Vertex(Piece& piece, Vec3 p, Vec3 n, float u, float v);

    std::vector<Piece> pieces_;
    int material_ = 0;
    int bone_ = -1;
};

// A plain material: texture (bare name, may be empty), diffuse colour, opacity.
ozmMaterialData MakeMaterial(const std::string& texture, float r = 1.0f, float g = 1.0f, float b = 1.0f,
                             float opacity = 1.0f);

// An empty frame under parent at position, optionally with key lists (names, may be empty).
void AddFrame(ozmModelDesc& model, const std::string& name, const std::string& parent, Vec3 position = {},
              const std::string& posKeys = "", const std::string& rotKeys = "",
              const std::string& scaleKeys = "");
// Adds a key list of kind under name.
void AddKeys(ozmModelDesc& model, ozmKeyListKind kind, const std::string& name, std::vector<ozmKeyData> keys);
// A frame with key lists takes its position from them, not from its record: gives the frame
// (by name) a position list holding p.
void HoldPosition(ozmModelDesc& model, const std::string& frame, Vec3 p);
// The same for every frame placed away from its parent's origin that has no position list yet.
void HoldRecordPositions(ozmModelDesc& model);
// A looping clip over frames start..end at 30 a second.
ozmAnimParams LoopClip(float start, float end);

inline constexpr float kFramesPerSecond = 30.0f;

} // namespace datagen
