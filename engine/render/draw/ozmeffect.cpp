/*
 * Implements the effect classes: ozmEffectBase does nothing, and ozmEffect loads a description,
 * compiles its effect file on the current device and feeds engine values into the effect's
 * parameters. Load clears any previous state, parses the description, resolves the effect path,
 * loads textures through services, builds the vertex declaration and compiles. Restore repeats the
 * texture and compile steps. While drawing, SetWorld records world matrices, Apply writes every
 * binding from the low-level state and services, and Begin/End bracket the "Default" technique,
 * with begun_ recording whether an End is still owed to the device effect.
 */
#include "engine/render/draw/ozmeffect.h"

#include "engine/core/ozmerror.h"
#include "engine/core/ozmfilename.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "engine/render/draw/ozmrenderitem.h"
#include "platform/gfx/gfxdevice.h"
#include "platform/gfx/gfxeffect.h"
#include "platform/gfx/gfxvertexformat.h"
#include "platform/system/fileservices.h"

#include <cmath>
#include <cstdio>
#include <cstring>

ozmEffectServices* ozmEffect::services = nullptr;

namespace {

void SetMatrix(gfx::Effect* e, const std::string& name, const ozmMatrix& m)
{
    e->SetMatrix(name.c_str(), AsDevice(m));
}

void SetVector(gfx::Effect* e, const std::string& name, float x, float y, float z, float w)
{
    const float v[4] = {x, y, z, w};
    e->SetVector(name.c_str(), v);
}

ozmVector3 Normalized(ozmVector3 v)
{
    v.Normalize();
    return v;
}

} // namespace

// ---- ozmEffectBase: binds nothing.

ozmEffectBase::~ozmEffectBase()
{
    // Called qualified, so the base's own cleanup runs regardless of the dynamic type during
    // destruction; it releases the one reference each texture binding holds.
    ozmEffectBase::Clear();
}

bool ozmEffectBase::Load(const char*)
{
    return true;
}

void ozmEffectBase::Clear()
{
    descriptionPath.clear();
    effectPath.clear();
    worldName.clear();
    for (ozmEffectBinding& b : bindings)
        if (b.texture)
            b.texture->Release();
    bindings.clear();
    currentMesh = nullptr;
    world0 = nullptr;
    formatMask = 0;
    worldCount = 1;
}

bool ozmEffectBase::Apply()
{
    return true;
}

void ozmEffectBase::SetWorld(int, const ozmMatrix*) {}
void ozmEffectBase::Begin() {}
void ozmEffectBase::End() {}

// ---- ozmEffect.

ozmEffect::~ozmEffect()
{
    ozmEffect::Clear();
}

void ozmEffect::ReleaseDeviceEffect()
{
    if (device_) {
        // A begun effect is ended before it is deleted, and begun_ is reset so a later End does
        // not touch a deleted effect.
        if (begun_)
            device_->End();
        delete device_;
    }
    device_ = nullptr;
    begun_ = false;
}

void ozmEffect::Clear()
{
    ReleaseDeviceEffect();
    effectFileName_.clear();
    declaration_.clear();
    ozmEffectBase::Clear();
}

bool ozmEffect::Load(const char* path)
{
    // Clearing first means a reload drops the old bindings, textures and device effect instead of
    // appending to them.
    Clear();
    if (!path)
        return false;
    descriptionPath = path;
    std::string text;
    if (!platform::ReadWholeFile(descriptionPath, text))
        return false;
    ParseDescription(text.data(), text.size());

    // The effect file as named, else beside the description file.
    effectPath = effectFileName_;
    // If neither the given name nor the path beside the description exists, effectPath keeps the
    // name as given.
    if (!platform::PathExists(effectPath)) {
        const std::string beside = SiblingPath(descriptionPath, effectFileName_);
        if (platform::PathExists(beside))
            effectPath = beside;
    }

    // Textures are loaded before compiling, so they stay held even when compiling fails, until
    // Clear or Restore releases them.
    LoadTextures();
    declaration_ = gfx::VertexMaskDeclaration(formatMask);
    return MakeDeviceEffect();
}

void ozmEffect::LoadTextures()
{
    if (!services)
        return;
    for (ozmEffectBinding& b : bindings)
        if (b.type == kBindTexture || b.type == kBindTextureCube)
            b.texture = services->LoadTexture(b.textureFile.c_str(), b.type == kBindTextureCube);
}

bool ozmEffect::MakeDeviceEffect()
{
    gfx::Device* device = ozmGetDevice();
    std::string source;
    if (!device || !platform::ReadWholeFile(effectPath, source))
        return false;
    std::string log;
    // On failure device_ is reset to null, so Apply, Begin and SetWorld skip the device effect.
    if (gfx::Failed(device->CreateEffect(source, &device_, &log))) {
        device_ = nullptr;
        return false;
    }
    return true;
}

bool ozmEffect::Restore()
{
    ReleaseDeviceEffect();
    // Old textures are released and nulled before reloading, so no binding keeps a pointer from
    // the lost device.
    for (ozmEffectBinding& b : bindings)
        if (b.texture) {
            b.texture->Release();
            b.texture = nullptr;
        }
    if (effectPath.empty())
        return false;
    LoadTextures();
    return MakeDeviceEffect();
}

bool ozmEffect::Apply()
{
    gfx::Effect* e = device_;
    if (!e)
        return true;
    const ozmLowLevelState& ll = ozmLowLevel();
    // Counts light bindings that found a light: the k-th successful light binding gets light k. A
    // failed lookup does not advance it, so the next light binding asks for the same index.
    int light = 0;
    for (const ozmEffectBinding& b : bindings) {
        switch (b.type) {
        case kBindView:
            SetMatrix(e, b.name, ll.view);
            break;
        case kBindViewDir: {
            // The view matrix's third row, m[8..10].
            const float dir[3] = {ll.view.m[8], ll.view.m[9], ll.view.m[10]};
            e->SetFloatArray(b.name.c_str(), dir, 3);
            break;
        }
        case kBindInvView:
            SetMatrix(e, b.name, ll.inverseView);
            break;
        case kBindProj:
            SetMatrix(e, b.name, ll.projection);
            break;
        case kBindViewProj:
            SetMatrix(e, b.name, ll.viewProjection);
            break;
        case kBindModelView: {
            ozmMatrix m = ll.viewProjection;
            // world0 is recorded by SetWorld(0, ...); without it the parameter gets the plain
            // view-projection.
            if (world0)
                MatrixMultiply(m, *world0, ll.view);
            SetMatrix(e, b.name, m);
            break;
        }
        case kBindModelViewProj: {
            ozmMatrix m = ll.viewProjection;
            if (world0)
                MatrixMultiply(m, *world0, ll.viewProjection);
            SetMatrix(e, b.name, m);
            break;
        }
        case kBindInvViewPos:
            // Translation entries m[12..14] of the inverse view, with w = 1.
            SetVector(e, b.name, ll.inverseView.m[12], ll.inverseView.m[13], ll.inverseView.m[14], 1.0f);
            break;
        case kBindFloat:
            e->SetFloat(b.name.c_str(), b.values[0]);
            break;
        case kBindFloat4:
            e->SetFloatArray(b.name.c_str(), b.values, 4);
            break;
        case kBindTexture:
        case kBindTextureCube:
            if (b.texture)
                e->SetTexture(b.name.c_str(), b.texture);
            break;
        case kBindTextureInMesh:
        case kBindTextureInMeshCube: {
            gfx::BaseTexture* t = nullptr;
            // Only stages 0–2 are looked up. Without a texture, the parameter is set as a float
            // from values[0], which the parser leaves at zero for in-mesh bindings.
            if (currentMesh && currentMesh->material && b.stage >= 0 && b.stage <= 2)
                t = currentMesh->material->StageTexture(b.stage);
            if (t)
                e->SetTexture(b.name.c_str(), t);
            else
                e->SetFloat(b.name.c_str(), b.values[0]);
            break;
        }
        case kBindSpotlightInfinite: {
            ozmEffectServices::Light l;
            if (!services || !services->GetLight(light, l))
                break;
            ++light;
            SetVector(e, b.name, l.diffuse[0], l.diffuse[1], l.diffuse[2], 1.0f);
            if (b.second.empty())
                break;
            ozmVector3 d = l.direction;
            if (l.type == 0) {
                ozmVector3 bone;
                // For a point light (type 0), the direction runs from the light to the mesh's root
                // bone, or from the light toward the origin when there is no bone.
                d = services->RootBonePosition(currentMesh, bone) ? bone - l.position : -l.position;
            }
            d = Normalized(d);
            // Into view space: the inverse of the view's rotation is its transpose.
            const ozmMatrix& v = ll.view;
            ozmVector3 dv(d.x * v.m[0] + d.y * v.m[4] + d.z * v.m[8],
                          d.x * v.m[1] + d.y * v.m[5] + d.z * v.m[9],
                          d.x * v.m[2] + d.y * v.m[6] + d.z * v.m[10]);
            dv = Normalized(dv);
            SetVector(e, b.second, dv.x, dv.y, dv.z, 1.0f);
            if (!b.third.empty()) {
                // The normalized difference between (0,0,-1) and the view-space light direction,
                // written only when a third name was given.
                const ozmVector3 h = Normalized(ozmVector3(0.0f, 0.0f, -1.0f) - dv);
                SetVector(e, b.third, h.x, h.y, h.z, 1.0f);
            }
            break;
        }
        case kBindLightDir: {
            ozmEffectServices::Light l;
            if (!services || !services->GetLight(light, l))
                break;
            ++light;
            const float dir[3] = {l.direction.x, l.direction.y, l.direction.z};
            e->SetFloatArray(b.name.c_str(), dir, 3);
            break;
        }
        case kBindTime:
            e->SetFloat(b.name.c_str(), 0.0f);
            break;
        case kBindAmbient: {
            const uint32_t c = services ? services->AmbientColour() : 0;
            // Bits 16–23, 8–15 and 0–7 become x, y and z over 255. For example, 0x00FF8000 gives
            // (1, 0.502, 0, 1).
            SetVector(e, b.name, static_cast<float>((c >> 16) & 0xFF) / 255.0f,
                      static_cast<float>((c >> 8) & 0xFF) / 255.0f, static_cast<float>(c & 0xFF) / 255.0f,
                      1.0f);
            break;
        }
        default:
            break;
        }
    }
    return true;
}

void ozmEffect::SetWorld(int index, const ozmMatrix* m)
{
    // world0 is recorded even without a device effect, because Apply's model bindings read it.
    if (index == 0)
        world0 = m;
    if (!device_ || index < 0 || index >= worldCount || worldName.empty())
        return;
    // The parser bounds worldName to 255 characters and worldCount to 2^20, so the longest name is
    // 255 + "[" + 7 digits + "]" + NUL = 265 bytes.
    char name[300];
    std::snprintf(name, sizeof(name), "%s[%d]", worldName.c_str(), index);
    const ozmMatrix identity;
    // A null matrix uploads the identity.
    device_->SetMatrix(name, AsDevice(m ? *m : identity));
}

void ozmEffect::Begin()
{
    if (!device_)
        return;
    device_->SetTechnique("Default");
    uint32_t passes = 0;
    // passCount and begun_ change only when Begin succeeds, so End calls the device only after a
    // successful Begin.
    if (gfx::Succeeded(device_->Begin(&passes, 0))) {
        passCount = static_cast<int32_t>(passes);
        begun_ = true;
    }
}

void ozmEffect::End()
{
    if (device_ && begun_)
        device_->End();
    begun_ = false;
}
