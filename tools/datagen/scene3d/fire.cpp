/*
 * Paints looping flame frames, writes them as TGA files with a list file naming each frame, and
 * builds flame models from crossed quads. A frame's picture depends only on its kind and frame
 * number. The phase goes once round a full cycle over kFireFrames, so the last frame leads back
 * into the first. WriteSetFirePictures stores frame 0 of both kinds as still textures under a
 * set's folder, using the texture names that AddFlame's materials refer to.
 */
#include "tools/datagen/scene3d/fire.h"

#include "app/files/datapaths.h"
#include "tools/datagen/scene3d/scenepaint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace datagen {

namespace {

constexpr float kPi = 3.14159265358979f;

// The frames live in the list file's own folder: everything before its last '/'.
std::string FrameFolder(FireKind kind)
{
    const std::string list = kind == FireKind::Small ? datapaths::kSmallFireList : datapaths::kBigFireList;
    return list.substr(0, list.rfind('/'));
}

std::string FramePath(FireKind kind, int frame)
{
    char name[32];
    // Two-digit, zero-padded names: frame 3 gives "/fire03.tga".
    std::snprintf(name, sizeof name, "/fire%02d.tga", frame);
    return FrameFolder(kind) + name;
}

} // namespace

Canvas FirePicture(FireKind kind, int frame)
{
    // Small: one tongue in a 64 x 64 square; big: three tongues side by side in 128 x 64.
    const int width = kind == FireKind::Small ? 64 : 128, height = 64;
    const int tongues = kind == FireKind::Small ? 1 : 3;
    Canvas p(width, height, FromArgb(0x00000000u));
    // Every sine term below uses a whole multiple of phase, so frame kFireFrames would match frame
    // 0.
    const float phase = 2.0f * kPi * static_cast<float>(frame) / kFireFrames;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // 0 at the base, 1 at the top; the bottom rows stay clear, so filtering that wraps
            // round the picture draws no seam along a flame's top edge.
            const float up = 1.0f - (y + 3.5f) / height;
            if (up < 0.0f)
                continue;
            float heat = 0.0f;
            for (int t = 0; t < tongues; ++t) {
                // With three tongues the centres sit at 1/6, 1/2 and 5/6 of the width.
                const float centre = (t + 0.5f) / tongues;
                const float sway = 0.06f * up * std::sin(phase + 3.0f * up * 2.0f + t * 2.1f);
                const float u = (x + 0.5f) / width - centre - sway;
                // The half width shrinks with the square root of (1 - up), so each tongue narrows
                // to a point toward the top.
                const float halfWidth = (0.42f / tongues) * std::sqrt(std::max(0.0f, 1.0f - up)) *
                                        (0.85f + 0.15f * std::sin(phase * 2.0f + t));
                const float tip = 0.82f + 0.12f * std::sin(phase + t * 1.7f);
                // Heat falls off across the tongue and toward its tip; taking the maximum over
                // tongues means overlapping tongues do not add up.
                if (up < tip && halfWidth > 0.0f)
                    heat = std::max(heat, (1.0f - std::abs(u) / halfWidth) * (1.0f - up / tip));
            }
            // The grain is sampled in 3 x 3 blocks and shifted five rows a frame; it is scaled by
            // heat, so pixels with no heat stay clear.
            heat =
                std::clamp(heat + 0.15f * (Grain(x / 3, (y + frame * 5) / 3, 7) - 0.5f) * heat, 0.0f, 1.0f);
            if (heat <= 0.0f)
                continue;
            // Red stays full, green reaches 255 once heat passes 1/1.4, and blue grows with the
            // square of heat. Heat 0.5 gives green 196 and blue 55.
            const float r = 255.0f, g = 60.0f + 195.0f * std::min(1.0f, heat * 1.4f),
                        b = 220.0f * heat * heat;
            // Alpha saturates at 255 once heat passes about 0.45.
            const uint32_t a = static_cast<uint32_t>(std::min(255.0f, heat * 2.2f * 255.0f));
            p.PutArgb(x, y,
                      a << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
                          static_cast<uint32_t>(b));
        }
    return p;
}

std::string FireListText(FireKind kind)
{
    std::string text;
    for (int k = 0; k < kFireFrames; ++k)
        text += FramePath(kind, k) + "\n";
    return text;
}

bool WriteFire(const std::string& root, std::string* error)
{
    // Each kind writes all its frames, then its list; any failure stops everything after it.
    for (FireKind kind : {FireKind::Small, FireKind::Big}) {
        for (int k = 0; k < kFireFrames; ++k)
            if (!WriteTreeTga(root, FramePath(kind, k), FirePicture(kind, k), true, error))
                return false;
        const char* list = kind == FireKind::Small ? datapaths::kSmallFireList : datapaths::kBigFireList;
        if (!WriteTreeText(root, list, FireListText(kind), error))
            return false;
    }
    return true;
}

bool WriteSetFirePictures(const std::string& root, const std::string& folder, std::string* error)
{
    const std::string base = std::string(datapaths::kTextureFolder) + "/" + folder + "/";
    // Only frame 0 is stored as the still texture for a set.
    return WriteTreeTga(root, base + datapaths::kSmallFireTexture, FirePicture(FireKind::Small, 0), true,
                        error) &&
           WriteTreeTga(root, base + datapaths::kBigFireTexture, FirePicture(FireKind::Big, 0), true, error);
}

void AddFlame(ozmModelDesc& model, const std::string& name, const std::string& parent, Vec3 base,
              FireKind kind, float width, float height)
{
    const std::string material = name + "_Material";
    const char* texture = kind == FireKind::Small ? datapaths::kSmallFireTexture : datapaths::kBigFireTexture;
    ozmMaterialData m = MakeMaterial(texture);
    m.emissive[0] = m.emissive[1] = m.emissive[2] = 1.0f; // flames glow whatever the lights
    model.materials.push_back({material, m});
    MeshBuilder mesh(1);
    // Small flames use two equal crossed planes; big ones use a depth plane 0.35 as wide.
    const float w = width * 0.5f, d = kind == FireKind::Small ? w : w * 0.35f;
    const UvRect whole;
    // Each plane is added facing both ways so it shows from either side.
    for (float side : {1.0f, -1.0f}) {
        mesh.Quad({-w, 0, 0}, {w, 0, 0}, {w, 0, height}, {-w, 0, height}, {0, side, 0}, whole);
        mesh.Quad({0, -d, 0}, {0, d, 0}, {0, d, height}, {0, -d, height}, {side, 0, 0}, whole);
    }
    // The frame turns local +z up; its one key holds the turn.
    const std::string keys = name + "_Rot";
    AddKeys(model, OZM_KEYS_ROT, keys, {RotationKey(0.0f, {1, 0, 0}, 90.0f)});
    mesh.AddTo(model, name, {material}, parent, base);
    // AddTo appends the flame's node last, so back() is the frame just added.
    model.nodes.back().data.rotKeys = keys;
    HoldPosition(model, name, base);
}

} // namespace datagen
