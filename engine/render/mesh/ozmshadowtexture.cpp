/*
 * Renders a shadow as a picture. The caster's meshes are drawn from the light into a square
 * render-target texture, using the gradient material, and a ground quad textured with that picture
 * is drawn in the modulate bucket. Create must come first: it clears any previous state, reads the
 * caster's box and makes the texture, the material and the quad. Render then runs each frame:
 * Place aims the light's view and projection and positions the quad, and the caster's frames are
 * updated while the render queue's shadowTarget points here. Clear and the destructor take every
 * queued reference to this shadow out of the queue before its objects are released.
 */
#include "engine/render/mesh/ozmshadowtexture.h"

#include "engine/core/ozmfile.h"
#include "engine/core/ozmframe.h"
#include "engine/render/draw/ozmindexbuffer.h"
#include "engine/render/draw/ozmvertexbufferdx9.h"
#include "engine/render/material/ozmmaterial.h"
#include "engine/render/material/ozmtexturemanager.h"
#include "engine/render/mesh/ozmlightmanager.h"
#include "engine/render/mesh/ozmmesh.h"
#include "engine/render/queue/ozmrenderqueue.h"
#include "engine/render/texture/ozmimage.h"
#include "engine/render/texture/ozmtexture.h"
#include "platform/gfx/gfxdevice.h"
#include "platform/gfx/gfxvertexformat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

ozmVector3 BoxCentre(const ozmBoundingBox& b)
{
    return {(b.minX + b.maxX) / 2.0f, (b.minY + b.maxY) / 2.0f, (b.minZ + b.maxZ) / 2.0f};
}

} // namespace

ozmShadowTexture::~ozmShadowTexture()
{
    Clear();
}

// The queue is cleaned first, so that no render-to-texture item, quad entry or shadowTarget still
// refers to objects released below. The list is walked backwards so that removing an item does not
// skip the next one.
void ozmShadowTexture::Clear()
{
    if (ozmRendererDX9* queue = ozmGetMeshSettings().renderer) {
        // Nothing queued may still draw into this shadow's texture.
        ozmRenderList& pass = queue->List(kBucketRenderToTexture);
        for (int i = pass.Count() - 1; i >= 0; --i)
            if (pass[i]->renderTarget == this)
                pass.Remove(pass[i]);
        if (groundQuad)
            queue->Remove(groundQuad);
        if (queue->shadowTarget == this)
            queue->shadowTarget = nullptr;
    }
    if (groundQuad)
        groundQuad->Release(true);
    groundQuad = nullptr;
    if (gradientMaterial)
        gradientMaterial->Release(true);
    gradientMaterial = nullptr;
    if (texture)
        texture->Release(true);
    texture = nullptr;
    caster = nullptr;
}

// Rounds n up to a power of two, capped at 1 << 30 and at the smaller texture dimension the device
// allows. For example, n = 300 gives 512, or 256 under a 256 limit; n of 1 or less gives 1.
int ozmShadowTexture::SetTextureSize(int n)
{
    int size = 1;
    while (size < n && size < (1 << 30))
        size <<= 1;
    const ozmTextureEnvironment& env = ozmGetTextureEnvironment();
    int limit = std::min(env.maxTextureWidth, env.maxTextureHeight);
    // When the environment gives no limit, the device's caps are read instead.
    if (limit <= 0 && env.device) {
        const gfx::D3DCAPS9& caps = env.device->GetDeviceCaps();
        limit = static_cast<int>(std::min(caps.MaxTextureWidth, caps.MaxTextureHeight));
    }
    if (limit > 0)
        size = std::min(size, limit);
    textureSize = size;
    return size;
}

void ozmShadowTexture::SetExtent(float e)
{
    // A zero extent takes the longest side of the caster's model box: a 2 by 4 by 1 box gives 4.
    if (e == 0.0f && caster && caster->model) {
        const ozmBoundingBox& b = caster->model->box;
        e = std::max({b.maxX - b.minX, b.maxY - b.minY, b.maxZ - b.minZ});
    }
    extent = e;
}

void ozmShadowTexture::SetCentre(const float* point)
{
    if (point)
        centre = ozmVector3(point[0], point[1], point[2]);
    else if (caster && caster->model)
        centre = BoxCentre(caster->model->box);
}

void ozmShadowTexture::SetGround(const float* point)
{
    if (point) {
        groundPoint = ozmVector3(point[0], point[1], point[2]);
    } else if (caster && caster->model) {
        // The default ground point sits at y 0 directly under the box centre.
        const ozmVector3 c = BoxCentre(caster->model->box);
        groundPoint = ozmVector3(c.x, 0.0f, c.z);
    }
}

bool ozmShadowTexture::MakeGradientMaterial()
{
    auto* material = new ozmWinMaterial;
    material->SetDiffuse(1.0f, 1.0f, 1.0f);
    material->SetAmbient(1.0f, 1.0f, 1.0f);
    ozmTextureManager* textures = ozmGetTextureManager();
    ozmTextureBase* gradient = textures ? textures->FindByName(kGradientName) : nullptr;
    // An existing gradient texture is shared rather than made again.
    if (gradient)
        gradient = gradient->Share();
    if (!gradient) {
        auto* image = new ozmImage;
        // Fills the 16 by 16, 32-bit image with the same value in every pixel.
        if (image->Create(16, 16, 32, 1.0f, false)) {
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    const uint32_t grey = 0x28282828u;
                    std::memcpy(image->pixels + static_cast<size_t>(y) * image->pitch[0] + x * 4, &grey, 4);
                }
        }
        auto* made = new ozmTexture;
        made->SetName(kGradientName);
        made->AssignImage(image, 0, 0, 0);
        made->Recreate(0, true);
        if (textures)
            textures->Register(made, kGradientName, 0, false);
        gradient = made;
    }
    material->AssignDiffuseTexture(gradient);
    gradientMaterial = material;
    return true;
}

bool ozmShadowTexture::MakeGroundQuad()
{
    auto* material = new ozmWinMaterial;
    material->SetDiffuseLevel(1.0f);
    material->SetAmbientLevel(1.0f);
    material->SetOpacity(0.5f);
    // The material gets its own reference, so the shadow's reference stays for Clear to release.
    texture->AddRef(1);
    material->AssignDiffuseTexture(texture);

    auto* vb = new ozmVertexBufferDX9;
    vb->SetData(gfx::VF_POSITION | gfx::VF_COLOR | gfx::VF_TEXTURE1, 4, nullptr, 0, 0);
    const float h = extent / 2.0f;
    // The quad lies in the xz plane, centred on the origin, with side extent: extent 10 puts its
    // corners at plus or minus 5. Taken in the order 0, 1, 2, 3, the corners form a strip of two
    // triangles covering the square.
    const float corners[4][4] = {{-h, -h, 0, 1}, {-h, h, 0, 0}, {h, -h, 1, 1}, {h, h, 1, 0}}; // x z u v
    for (int i = 0; i < 4; ++i) {
        float* p = vb->At(vb->position, i);
        p[0] = corners[i][0], p[1] = 0.0f, p[2] = corners[i][1];
        *vb->At(vb->color, i) = 0x00FFFFFFu;
        float* t = vb->At(vb->texture[0], i);
        t[0] = corners[i][2], t[1] = corners[i][3];
    }
    const uint32_t strip[4] = {0, 1, 2, 3};
    auto* ib = new ozmIndexBuffer;
    ib->SetData(4, strip, 4);
    groundQuad = new ozmMesh;
    groundQuad->cullMode = OZM_CULL_NONE;
    groundQuad->strip = true;
    groundQuad->SetVertexBuffer(vb);
    groundQuad->SetIndexBuffer(ib);
    groundQuad->SetMaterial(material, false);
    // The quad multiplies the ground by the shadow picture: the modulate pass.
    if (!groundQuad->Prepare())
        return false;
    // This is set after Prepare, so the modulate bucket replaces whatever bucket preparation
    // chose.
    groundQuad->renderBucket = kBucketModulate;
    return true;
}

bool ozmShadowTexture::Create(ozmEntity* entity, int size, float e, const float* centrePoint,
                              const float* ground)
{
    Clear();
    caster = entity;
    // The box is computed before the extent, centre and ground defaults, because each of them
    // reads it.
    if (caster && caster->model)
        caster->model->ComputeBoundingBox(true, nullptr, true);
    SetTextureSize(size);
    SetExtent(e);
    SetCentre(centrePoint);
    SetGround(ground);
    texture = new ozmTexture;
    // When the render target fails, no quad is made, so Render later returns true without doing
    // anything.
    if (!texture->Create(textureSize, textureSize, OZM_TEX_RENDER_TARGET, 0, false, nullptr)) {
        texture->Release(true);
        texture = nullptr;
        return false;
    }
    MakeGradientMaterial();
    return MakeGroundQuad();
}

gfx::Texture* ozmShadowTexture::TargetTexture()
{
    return texture ? static_cast<gfx::Texture*>(texture->GetDeviceTexture()) : nullptr;
}

ozmRenderMaterial* ozmShadowTexture::TargetMaterial()
{
    return gradientMaterial;
}

void ozmShadowTexture::Place(const ozmLightDesc& light)
{
    if (!caster || !caster->model)
        return;
    const ozmBoundingBox& box = caster->model->box;
    const float radius = std::max({box.maxX - box.minX, box.maxY - box.minY, box.maxZ - box.minZ}) / 2.0f;
    // The box is the model's own; the caster's placement puts it in the world.
    ozmVector3 m;
    caster->World().TransformCoord(m, BoxCentre(box));
    ozmVector3 p, d;
    const bool directional = light.type == OZM_LIGHT_DIRECTIONAL;
    // A directional light uses its own direction; a point or spot light aims from its position at
    // the model's world centre.
    if (directional) {
        d = light.direction;
        d.Normalize();
    } else if (light.type == OZM_LIGHT_POINT || light.type == OZM_LIGHT_SPOT) {
        p = light.position;
        d = m - p;
        d.Normalize();
    }
    // Straight down the look-at's up vector would lie along the view: nudge the light.
    if (d.y == -1.0f) {
        d.z += 0.01f;
        d.Normalize();
    }
    // A directional light is given a position 10000 units back along its direction.
    if (directional)
        p = m - d * 10000.0f;
    lightView.SetLookAt(p, m, ozmVector3(0.0f, 1.0f, 0.0f));

    const float dist = (m - p).Length();
    // The near plane lies just before the caster's bounding sphere, never closer than 0.01.
    const float zNear = std::max(dist - radius, 0.01f);
    const ozmVector3 normal = caster->component.direction;
    const ozmVector3 planePoint(0.0f, groundPoint.y, 0.0f);
    const ozmVector3 end = p + d * 200000.0f;
    // The light's ray is intersected with the plane through (0, ground y, 0), whose normal is the
    // caster's direction. For example, a light 1000 above the plane pointing down gives s = 1000 /
    // 200000 = 0.005, so the hit lies 1000 away and zFar is 2000. Hits closer than 200 units or
    // beyond the segment keep zFar at zNear + 100.
    const float denominator = Vec3Dot(normal, end - p);
    float zFar = zNear + 100.0f;
    ozmVector3 hit;
    bool hits = false;
    if (denominator != 0.0f) {
        const float s = Vec3Dot(normal, planePoint - p) / denominator;
        if (s > 0.001f && s < 1.0f) {
            hit = p + (end - p) * s;
            zFar = 2.0f * (hit - p).Length();
            hits = true;
        }
    }
    // The cone just encloses the bounding sphere: radius 5 at distance 10 gives 2 asin(0.5), about
    // 1.047. From inside the sphere, 3 is used instead.
    const float angle = dist > radius && dist > 0.0f ? 2.0f * std::asin(radius / dist) : 3.0f;
    // A square target: the picture's sides span the same angle.
    lightProjection.SetPerspective(zNear, zFar, angle, 1.0f);

    // The quad faces along the light's direction flattened onto the plane; a light along the
    // normal falls back to z.
    ozmVector3 forward = d - normal * Vec3Dot(d, normal);
    if (forward.Length() < 1e-6f)
        forward = ozmVector3(0.0f, 0.0f, 1.0f);
    quadPlacement.SetIdentity();
    quadPlacement.SetOrientation(forward, normal);
    if (hits) {
        quadPlacement.m[12] = hit.x;
        quadPlacement.m[13] = hit.y;
        quadPlacement.m[14] = hit.z;
    }
}

bool ozmShadowTexture::Render(const ozmLightDesc* light, float lift)
{
    if (!groundQuad)
        return true;
    if (!light && ozmGetMeshSettings().lights)
        light = &ozmGetMeshSettings().lights->defaultLight;
    if (light)
        Place(*light);
    ozmRendererDX9* queue = ozmGetMeshSettings().renderer;
    ozmFrame* top = caster ? caster->GetTopFrame() : nullptr;
    // Updating the top frame queues the caster's meshes while shadowTarget points here. The flag
    // word is saved and restored around the update, so switching animation off for this pass
    // leaves the frame's flags as they were.
    if (queue && top) {
        queue->shadowTarget = this;
        const uint32_t flags = top->flagWord;
        top->EnableAnimation(false, true);
        top->Update(&caster->World());
        top->flagWord = flags;
        queue->shadowTarget = nullptr;
    }
    // Raises the quad by lift along y before queuing a copy of its placement.
    quadPlacement.m[13] += lift;
    return groundQuad->QueueAt(&quadPlacement, 0, true);
}
