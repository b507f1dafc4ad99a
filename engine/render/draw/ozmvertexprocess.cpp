// Software vertex processing of one vertex range, done here on the processor: the graphics
// device has no vertex processing of its own to hand back. The source device buffer's vertices
// are blended by the kept world matrices (as many weights as the vertex blend state asks, the
// last weight making the sum 1, matrices picked by index bytes when indexed blending is on),
// taken through the kept view and projection to the device's viewport as pretransformed
// positions, and lit by the device's lights and material the way the device's own fixed-function
// lighting does (in view space). Colours, specular colours and texture coordinates that are not
// computed are copied when both layouts have them.
#include "engine/render/draw/ozmlowlevel.h"

#include "engine/core/ozmerror.h"
#include "engine/render/draw/ozmvertexbufferdx9.h"
#include "platform/gfx/gfxdevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace gfx;

namespace {

// Transforms and lights one vertex range in software. ProcessVertexRange checks the device, the
// buffer and the range, then reads the viewport, the blend weight count and a Lighting snapshot
// once. It locks the source (0) and destination (1) device buffers and handles each vertex in
// turn: Blend builds its world matrix, the position goes to screen space, Lighting::Shade colours
// it in view space, and the texture sets are copied. Both buffers are unlocked before it returns
// true. The world, view and projection matrices and the blend settings come from the shared
// ozmLowLevel() state and are only read here.
constexpr int kLights = 8;

struct Colour {
    float r = 0, g = 0, b = 0, a = 0;
};

// Unpacks an ARGB dword into 0..1 channels, for example 0x80FF0000 gives r 1, g 0, b 0 and a
// 128/255, about 0.5.
Colour FromPacked(uint32_t argb)
{
    return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
}

uint32_t ToPacked(const Colour& c)
{
    // Each channel is clamped to 0..1 before rounding, so lit sums above 1 saturate: 1.3 gives 255
    // and 0.5 gives lround(127.5) = 128. The byte order matches FromPacked, so packed colours
    // round-trip exactly.
    auto q = [](float f) { return static_cast<uint32_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
    return q(c.a) << 24 | q(c.r) << 16 | q(c.g) << 8 | q(c.b);
}

Colour FromValue(const D3DCOLORVALUE& v)
{
    return {v.r, v.g, v.b, v.a};
}

float Dot(const ozmVector3& a, const ozmVector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

ozmVector3 Normalised(const ozmVector3& v)
{
    const float length = std::sqrt(Dot(v, v));
    // A zero vector comes back unchanged rather than dividing by zero.
    return length > 0.0f ? ozmVector3(v.x / length, v.y / length, v.z / length) : v;
}

// What lighting reads of the device, gathered once per range; lights in view space.
struct Lighting {
    bool on = false;
    bool specular = false;
    bool normalise = false;
    bool localViewer = false;
    bool colourVertex = false;
    DWORD diffuseSource = D3DMCS_COLOR1, ambientSource = D3DMCS_MATERIAL;
    DWORD specularSource = D3DMCS_COLOR2, emissiveSource = D3DMCS_MATERIAL;
    Colour ambient;
    D3DMATERIAL9 material;
    struct Light {
        D3DLIGHT9 light;
        ozmVector3 position, direction;
    };
    // Only the first count entries are used, and they are packed densely with the enabled lights
    // that could be read.
    Light lights[kLights];
    int count = 0;

    void Read(const Device& device, const ozmMatrix& view)
    {
        DWORD v = 0;
        auto state = [&](D3DRENDERSTATETYPE s) {
            // v is reset before each query, so a render state the device fails to return reads as
            // 0.
            v = 0;
            device.GetRenderState(s, &v);
            return v;
        };
        on = state(D3DRS_LIGHTING) != 0;
        specular = state(D3DRS_SPECULARENABLE) != 0;
        normalise = state(D3DRS_NORMALIZENORMALS) != 0;
        localViewer = state(D3DRS_LOCALVIEWER) != 0;
        colourVertex = state(D3DRS_COLORVERTEX) != 0;
        diffuseSource = state(D3DRS_DIFFUSEMATERIALSOURCE);
        ambientSource = state(D3DRS_AMBIENTMATERIALSOURCE);
        specularSource = state(D3DRS_SPECULARMATERIALSOURCE);
        emissiveSource = state(D3DRS_EMISSIVEMATERIALSOURCE);
        ambient = FromPacked(state(D3DRS_AMBIENT));
        device.GetMaterial(&material);
        count = 0;
        for (DWORD i = 0; i < kLights; ++i) {
            bool enabled = false;
            // The slot at count is filled speculatively; a skipped light does not advance count,
            // so the next light overwrites it.
            Light& l = lights[count];
            if (Failed(device.GetLightEnable(i, &enabled)) || !enabled ||
                Failed(device.GetLight(i, &l.light)))
                continue;
            // Positions move into view space as points and directions as normals, which are then
            // renormalised so spot and directional maths can use them as unit vectors.
            view.TransformCoord(l.position,
                                ozmVector3(l.light.Position.x, l.light.Position.y, l.light.Position.z));
            ozmVector3 d;
            view.TransformNormal(d,
                                 ozmVector3(l.light.Direction.x, l.light.Direction.y, l.light.Direction.z));
            l.direction = Normalised(d);
            ++count;
        }
    }

    // A material colour or, with vertex colours on, the vertex colour that replaces it.
    Colour Source(DWORD source, const D3DCOLORVALUE& own, const Colour* diffuse, const Colour* spec) const
    {
        // A vertex colour replaces the material colour only when COLORVERTEX is on and the vertex
        // actually has that colour. With COLOR1 asked but no diffuse in the layout, the material
        // colour is used.
        if (colourVertex && source == D3DMCS_COLOR1 && diffuse)
            return *diffuse;
        if (colourVertex && source == D3DMCS_COLOR2 && spec)
            return *spec;
        return FromValue(own);
    }

    // Diffuse and specular output for a view-space point and normal.
    void Shade(const ozmVector3& p, const ozmVector3& n, const Colour* vertexDiffuse,
               const Colour* vertexSpecular, Colour& outDiffuse, Colour& outSpecular) const
    {
        float dsum[3] = {}, asum[3] = {}, ssum[3] = {};
        // In view space the eye is at the origin, so a local viewer uses the direction from the
        // point back to it. Otherwise every vertex uses the fixed direction (0, 0, -1).
        const ozmVector3 toEye =
            localViewer ? Normalised(ozmVector3(-p.x, -p.y, -p.z)) : ozmVector3(0, 0, -1);
        for (int i = 0; i < count; ++i) {
            const D3DLIGHT9& l = lights[i].light;
            ozmVector3 toLight;
            float att = 1.0f;
            if (l.Type == D3DLIGHT_DIRECTIONAL) {
                // A directional light shines along its direction, so the point sees it from the
                // opposite side, with no range test and no attenuation.
                toLight = ozmVector3(-lights[i].direction.x, -lights[i].direction.y, -lights[i].direction.z);
            } else {
                const ozmVector3 d(lights[i].position.x - p.x, lights[i].position.y - p.y,
                                   lights[i].position.z - p.z);
                const float dist = std::sqrt(Dot(d, d));
                // Beyond Range the light is skipped entirely, including its ambient term.
                if (dist > l.Range)
                    continue;
                toLight = dist > 0.0f ? ozmVector3(d.x / dist, d.y / dist, d.z / dist) : ozmVector3(0, 0, 1);
                const float den = l.Attenuation0 + l.Attenuation1 * dist + l.Attenuation2 * dist * dist;
                // att = 1 / (a0 + a1*d + a2*d*d). With a0 1, a1 0, a2 0.01 and d 10 the
                // denominator is 2, so att is 0.5. A denominator that is not positive leaves att
                // at 1.
                att = den > 0.0f ? 1.0f / den : 1.0f;
                if (l.Type == D3DLIGHT_SPOT) {
                    const float inner = std::cos(l.Theta * 0.5f), outer = std::cos(l.Phi * 0.5f);
                    // rho is the cosine between the spot axis and the light-to-point direction.
                    // Outside the outer cone the light is skipped, inside the inner cone it is at
                    // full strength, and between them it scales by ((rho - outer) / (inner -
                    // outer)) ^ Falloff. Halfway between the cones with Falloff 1 this halves att.
                    const float rho = -Dot(toLight, lights[i].direction);
                    if (rho <= outer)
                        continue;
                    if (rho <= inner)
                        att *= std::pow(std::max((rho - outer) / std::max(inner - outer, 1e-6f), 0.0f),
                                        l.Falloff);
                }
            }
            const float ndl = std::max(Dot(n, toLight), 0.0f);
            const float ld[3] = {l.Diffuse.r, l.Diffuse.g, l.Diffuse.b};
            const float la[3] = {l.Ambient.r, l.Ambient.g, l.Ambient.b};
            const float ls[3] = {l.Specular.r, l.Specular.g, l.Specular.b};
            float highlight = 0.0f;
            // The highlight uses the halfway vector between eye and light directions. It needs
            // specular enabled, a lit side and a positive Power, and it is attenuated like the
            // diffuse term.
            if (specular && ndl > 0.0f && material.Power > 0.0f) {
                const ozmVector3 h =
                    Normalised(ozmVector3(toEye.x + toLight.x, toEye.y + toLight.y, toEye.z + toLight.z));
                highlight = std::pow(std::max(Dot(n, h), 0.0f), material.Power) * att;
            }
            for (int c = 0; c < 3; ++c) {
                dsum[c] += ld[c] * ndl * att;
                // Light ambient is added even when the normal faces away, since it ignores ndl.
                asum[c] += la[c] * att;
                ssum[c] += ls[c] * highlight;
            }
        }
        const Colour md = Source(diffuseSource, material.Diffuse, vertexDiffuse, vertexSpecular);
        const Colour ma = Source(ambientSource, material.Ambient, vertexDiffuse, vertexSpecular);
        const Colour me = Source(emissiveSource, material.Emissive, vertexDiffuse, vertexSpecular);
        const Colour ms = Source(specularSource, material.Specular, vertexDiffuse, vertexSpecular);
        const float global[3] = {ambient.r, ambient.g, ambient.b};
        const float mdc[3] = {md.r, md.g, md.b}, mac[3] = {ma.r, ma.g, ma.b}, mec[3] = {me.r, me.g, me.b};
        const float msc[3] = {ms.r, ms.g, ms.b};
        float out[3], spec[3];
        for (int c = 0; c < 3; ++c) {
            // Lit colour is emissive + ambient material * (global ambient + light ambients) +
            // diffuse material * diffuse sum. Nothing is clamped until ToPacked. Alpha comes from
            // the diffuse source, and specular alpha is 0.
            out[c] = mec[c] + mac[c] * (global[c] + asum[c]) + mdc[c] * dsum[c];
            spec[c] = msc[c] * ssum[c];
        }
        outDiffuse = {out[0], out[1], out[2], md.a};
        outSpecular = {spec[0], spec[1], spec[2], 0.0f};
    }
};

// The blended world matrix of one vertex.
ozmMatrix Blend(ozmVertexBufferDX9* vb, uint8_t* source, int v, int weights, bool indexed)
{
    const ozmLowLevelState& ll = ozmLowLevel();
    // Without weights one matrix moves the vertex: world 0, or the one its first index byte
    // picks when indexed blending asks for no weights.
    if (weights == 0) {
        // The index byte picks the matrix only for indexed blending with D3DVBF_0WEIGHTS. Disabled
        // blending, or any blend value outside 1 to 3 weights, uses world 0.
        const uint8_t* index =
            indexed && ll.vertexBlend == D3DVBF_0WEIGHTS ? vb->DeviceIndexByte(source, v, 0) : nullptr;
        return ll.world[index ? *index : 0];
    }
    ozmMatrix out;
    std::fill(std::begin(out.m), std::end(out.m), 0.0f);
    float left = 1.0f;
    // The loop runs weights + 1 times: stored weights for k below weights and the remainder for
    // the last. With weights 2 and stored 0.5 and 0.3, the third matrix gets 0.2. A weight the
    // layout lacks counts as 0.
    for (int k = 0; k <= weights; ++k) {
        float w = left;
        if (k < weights) {
            const uint8_t* stored = vb->DeviceWeight(source, v, k);
            w = 0.0f;
            if (stored)
                std::memcpy(&w, stored, 4);
            left -= w;
        }
        int matrix = k;
        // Unindexed blending uses matrices 0..weights in order, while indexed blending takes index
        // byte k, or matrix 0 when the layout has no index bytes.
        if (indexed) {
            const uint8_t* index = vb->DeviceIndexByte(source, v, k);
            matrix = index ? *index : 0;
        }
        const ozmMatrix& m = ll.world[static_cast<size_t>(matrix)];
        // The result is a weighted sum of whole matrices, translation included.
        for (int i = 0; i < 16; ++i)
            out.m[i] += w * m.m[i];
    }
    return out;
}

// The transpose of the inverse of m's upper 3 x 3: what carries normals.
ozmMatrix NormalMatrix(const ozmMatrix& m)
{
    ozmMatrix upper = m;
    // Row 3 holds translation here (the position is a row vector times the matrix, as the clip
    // loop shows). Zeroing it leaves the 3 x 3 part with (3, 3) kept, so the inverse exists
    // whenever that part is invertible.
    upper(3, 0) = upper(3, 1) = upper(3, 2) = 0.0f;
    ozmMatrix inverse = upper.Inverse();
    inverse.Transpose();
    return inverse;
}

} // namespace

bool ProcessVertexRange(ozmVertexBufferDX9* vb, int firstVertex, int vertexCount)
{
    const ozmLowLevelState& ll = ozmLowLevel();
    Device* device = ll.device;
    // A missing device or buffer fails silently, without a report.
    if (!device || !vb)
        return false;
    // The range must lie in both device buffers; the source buffer exists only for a buffer
    // made for software processing (two streams).
    if (!vb->hasDeviceBuffer || !vb->twoStreams || !vb->SourceDeviceBuffer() || firstVertex < 0 ||
        vertexCount < 0 || firstVertex > vb->deviceVertexCount - vertexCount) {
        // Testing first > count - vertexCount avoids overflowing first + vertexCount. With count
        // 100, first 90 and vertexCount 20, 90 > 80 rejects the range.
        OZM_REPORT(D3DERR_INVALIDCALL, OZM_DEVICE_FAILURE);
        return false;
    }
    D3DVIEWPORT9 viewport;
    device->GetViewport(&viewport);
    const DWORD blend = ll.vertexBlend;
    // Blend flags 1 to 3 weights have the values 1 to 3, so the flag doubles as the weight count.
    const int weights = blend >= D3DVBF_1WEIGHTS && blend <= D3DVBF_3WEIGHTS ? static_cast<int>(blend) : 0;
    Lighting lighting;
    lighting.Read(*device, ll.view);

    int sourceStride = 0, destinationStride = 0;
    // Lock 0 is the source buffer and lock 1 the destination. The strides go unused because the
    // Device accessors compute each address.
    uint8_t* source = vb->Lock(0, &sourceStride);
    uint8_t* destination = vb->Lock(1, &destinationStride);
    if (!source || !destination) {
        // On a partial failure only the buffer that did lock is unlocked.
        if (source)
            vb->Unlock(0);
        if (destination)
            vb->Unlock(1);
        OZM_REPORT(D3DERR_INVALIDCALL, OZM_DEVICE_FAILURE);
        return false;
    }
    // Texture sets are copied only up to the smaller of the two layouts' counts.
    const int sets = std::min(vb->DeviceTextureSetCount(source), vb->DeviceTextureSetCount(destination));
    // With Width 640, halfWidth is 320, so clip x / w = 0.5 maps to X + 1.5 * 320 = X + 480. y is
    // flipped, so clip y / w = 0.5 lands a quarter of the height down.
    const float halfWidth = static_cast<float>(viewport.Width) * 0.5f;
    const float halfHeight = static_cast<float>(viewport.Height) * 0.5f;
    for (int v = firstVertex; v < firstVertex + vertexCount; ++v) {
        const uint8_t* position = vb->DevicePosition(source, v);
        ozmVector3 p;
        if (position)
            std::memcpy(&p, position, 12);
        const ozmMatrix world = Blend(vb, source, v, weights, ll.indexedBlend);
        ozmMatrix worldView;
        // worldView is reused below, both for the normal matrix and for the view-space position
        // that lighting needs.
        worldView.SetProduct(world, ll.view);

        // Clip space, then the viewport; a point on the eye plane keeps an rhw of 0.
        const float in[4] = {p.x, p.y, p.z, 1.0f};
        ozmMatrix worldViewProjection;
        worldViewProjection.SetProduct(worldView, ll.projection);
        float clip[4] = {};
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                clip[c] += in[r] * worldViewProjection(r, c);
        const float rhw = clip[3] != 0.0f ? 1.0f / clip[3] : 0.0f;
        if (uint8_t* screen = vb->DeviceScreenPos(destination, v)) {
            const float out[4] = {static_cast<float>(viewport.X) + (1.0f + clip[0] * rhw) * halfWidth,
                                  static_cast<float>(viewport.Y) + (1.0f - clip[1] * rhw) * halfHeight,
                                  viewport.MinZ + clip[2] * rhw * (viewport.MaxZ - viewport.MinZ), rhw};
            std::memcpy(screen, out, 16);
        }

        // When the source lacks diffuse or specular colour, opaque white and black are used. Unlit
        // vertices pass them through unchanged.
        Colour diffuse{1, 1, 1, 1}, specular{0, 0, 0, 0};
        const uint8_t* sourceDiffuse = vb->DeviceDiffuse(source, v);
        const uint8_t* sourceSpecular = vb->DeviceSpecular(source, v);
        uint32_t packed = 0;
        if (sourceDiffuse) {
            std::memcpy(&packed, sourceDiffuse, 4);
            diffuse = FromPacked(packed);
        }
        if (sourceSpecular) {
            std::memcpy(&packed, sourceSpecular, 4);
            specular = FromPacked(packed);
        }
        const uint8_t* normal = vb->DeviceNormal(source, v);
        // Without lighting on or without a normal, the source colours are copied unchanged.
        if (lighting.on && normal) {
            ozmVector3 n;
            std::memcpy(&n, normal, 12);
            ozmVector3 nView;
            NormalMatrix(worldView).TransformNormal(nView, n);
            if (lighting.normalise)
                nView = Normalised(nView);
            ozmVector3 pView;
            worldView.TransformCoord(pView, p);
            // Shade writes into diffuse and specular, so the vertex colours it reads are copied
            // first and stay fixed while it runs.
            const Colour vertexDiffuse = diffuse, vertexSpecular = specular;
            lighting.Shade(pView, nView, sourceDiffuse ? &vertexDiffuse : nullptr,
                           sourceSpecular ? &vertexSpecular : nullptr, diffuse, specular);
        }
        if (uint8_t* out = vb->DeviceDiffuse(destination, v)) {
            packed = ToPacked(diffuse);
            std::memcpy(out, &packed, 4);
        }
        if (uint8_t* out = vb->DeviceSpecular(destination, v)) {
            packed = ToPacked(specular);
            std::memcpy(out, &packed, 4);
        }
        for (int s = 0; s < sets; ++s) {
            const uint8_t* from = vb->DeviceTexture(source, v, s);
            uint8_t* to = vb->DeviceTexture(destination, v, s);
            // Only 8 bytes per set are copied, the first two floats of each set.
            if (from && to)
                std::memcpy(to, from, 8);
        }
    }
    // The buffers are unlocked in the reverse order of their locks.
    vb->Unlock(1);
    vb->Unlock(0);
    return true;
}
