/*
 * Implements the light manager. Lights sit in a vector in the order they were added, and each
 * takes the lowest device slot that no other light holds. Removing a light passes its slot to the
 * first light left without one. Point and spot lights that name a bulb texture get a bulb: a
 * camera-facing textured square kept in a singly linked list and refreshed from its light's
 * description on every Update. Reset clears everything and makes the default light a directional
 * light pointing straight down.
 */
#include "engine/render/mesh/ozmlightmanager.h"

#include "engine/core/ozmcamera.h"
#include "engine/core/ozmenginecore.h"
#include "engine/core/ozmfile.h"
#include "engine/render/draw/ozmindexbuffer.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "engine/render/draw/ozmvertexbufferdx9.h"
#include "engine/render/material/ozmmaterial.h"
#include "engine/render/mesh/ozmmesh.h"
#include "engine/render/queue/ozmrenderqueue.h"
#include "engine/render/texture/ozmtexturebase.h"
#include "platform/gfx/gfxdevice.h"
#include "platform/gfx/gfxvertexformat.h"

#include <algorithm>
#include <cfloat>
#include <climits>

namespace {

// A unit square in the x-y plane facing -z (towards a camera looking along +z), textured
// corner to corner.
ozmMeshBase* NewBulbMesh(ozmTextureBase* texture)
{
    // Four vertices, each with a position, a normal and one texture set, filled in below. The
    // corners run top-left, top-right, bottom-left, bottom-right. The uv values map x from
    // -0.5..0.5 to u 0..1 and y from 0.5..-0.5 to v 0..1, so corner (-0.5, 0.5) gets (0, 0).
    auto* vb = new ozmVertexBufferDX9;
    vb->SetData(gfx::VF_POSITION | gfx::VF_NORMAL | gfx::VF_TEXTURE1, 4, nullptr, 0, 0);
    const float corners[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}};
    for (int v = 0; v < 4; ++v) {
        float* p = vb->At(vb->position, v);
        p[0] = corners[v][0], p[1] = corners[v][1], p[2] = 0.0f;
        vb->At(vb->normal, v)[2] = -1.0f;
        float* uv = vb->At(vb->texture[0], v);
        uv[0] = corners[v][0] + 0.5f, uv[1] = 0.5f - corners[v][1];
    }
    // Two triangles over that corner order, 0-1-2 and 2-1-3, which share the diagonal between
    // corners 1 and 2.
    const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
    auto* ib = new ozmIndexBuffer;
    ib->SetData(6, indices, 6);
    // Lit only by its own glow: black diffuse and ambient, the light's colour as emissive.
    auto* material = new ozmWinMaterial;
    material->SetDiffuse(0.0f, 0.0f, 0.0f);
    material->SetAmbient(0.0f, 0.0f, 0.0f);
    texture->AddRef(1); // the material's reference
    material->AssignDiffuseTexture(texture);
    ozmMesh* mesh = NewMeshArray(1);
    mesh->SetVertexBuffer(vb);
    mesh->SetIndexBuffer(ib);
    mesh->SetMaterial(material, false);
    // No culling, so the square is drawn whichever way its winding ends up after FaceCamera turns
    // it.
    mesh->cullMode = OZM_CULL_NONE;
    return mesh;
}

} // namespace

bool ozmBulb::FaceCamera(const ozmCamera* camera)
{
    // A hidden bulb counts as done; it is neither placed nor queued.
    if (!shown)
        return true;
    if (!camera || !mesh)
        return false;
    // Forward runs from the camera's eye to the bulb, so the orientation turns the square's face
    // towards the eye.
    ozmVector3 forward(position.x - camera->eye.x, position.y - camera->eye.y, position.z - camera->eye.z);
    // The view transforms turn the world before and after the look-at; the up hint is turned
    // back through them so that the bulb stays upright on screen.
    ozmVector3 up(0.0f, 1.0f, 0.0f);
    if (camera->postView)
        camera->postView->transform.InverseTransformNormal(up);
    if (camera->preView)
        camera->preView->transform.InverseTransformNormal(up);
    ozmMatrix orientation;
    orientation.SetOrientation(forward, up);
    // The square is flat, so its depth scale is left at 1: a zero would leave its normals
    // without a defined transform.
    ozmMatrix scale;
    scale.MakeScale(size[0], size[1], 1.0f);
    ozmMatrix move;
    move.MakeTranslation(position);
    // The three matrices are combined in the order scale, orientation, translation.
    placement.SetProduct(scale, orientation);
    placement.SetProduct(placement, move);
    // The placement is a member, and the matrix is queued by pointer without a copy, so it must
    // stay valid until the bulb is drawn.
    return mesh->QueueAt(&placement, 0, false);
}

ozmLightManager::ozmLightManager()
{
    Reset();
}

ozmLightManager::~ozmLightManager()
{
    Clear();
}

int32_t ozmLightManager::LowestFreeIndex() const
{
    // The device has as many light slots as its caps say; without a device every index is free.
    const gfx::Device* device = ozmGetDevice();
    const auto slots = device ? static_cast<int32_t>(device->GetDeviceCaps().MaxActiveLights) : INT32_MAX;
    // Each candidate slot is checked against every light. For example, with lights holding 0, 1
    // and 3, the answer is 2.
    for (int32_t index = 0; index < slots; ++index)
        if (std::none_of(lights.begin(), lights.end(),
                         [index](const ozmLight* l) { return l->index == index; }))
            return index;
    return -1;
}

int ozmLightManager::AddLight(ozmLight* light, bool enable)
{
    if (!light)
        return GetCount();
    // The slot is -1 when none is free. Such a light still joins the list; for a device light
    // Apply then returns false until a later RemoveLight hands it a slot.
    light->index = LowestFreeIndex();
    lights.push_back(light);
    // The range is always forced to the largest float, overriding whatever range the description
    // carried.
    light->desc.range = FLT_MAX;
    light->Apply();
    if (enable)
        light->Apply();
    // Only point and spot lights can get a bulb; AddBulb also needs a bulb texture name.
    if (light->desc.type == OZM_LIGHT_POINT || light->desc.type == OZM_LIGHT_SPOT)
        AddBulb(light);
    return GetCount();
}

void ozmLightManager::AddBulb(ozmLight* light)
{
    if (light->desc.bulbTextureName.empty())
        return;
    // The cast yields null when the loaded bulb texture is not a texture object, and then no bulb
    // is made.
    light->desc.LoadBulbTexture(false);
    auto* texture = dynamic_cast<ozmTextureBase*>(light->desc.bulbTexture);
    if (!texture)
        return; // the texture loader has reported what it could not find
    auto* bulb = new ozmBulb;
    bulb->mesh = NewBulbMesh(texture);
    bulb->light = light;
    // bulbSize is copied into the new bulb, and Update sizes bulbs from that copy. A later change
    // to bulbSize therefore reaches only bulbs added afterwards.
    bulb->baseSize = bulbSize;
    bulb->position = light->desc.position;
    std::copy(light->desc.diffuse, light->desc.diffuse + 3, bulb->colour);
    // The bulb is pushed on the front, so the list runs from newest to oldest.
    bulb->next = bulbs;
    bulbs = bulb;
    ++bulbCount;
}

void ozmLightManager::RemoveBulbs(const ozmLight* light)
{
    // The loop walks a pointer to each link, so unlinking needs no previous-node bookkeeping. A
    // null light removes every bulb; otherwise only that light's bulbs go. Each removed bulb
    // releases its mesh reference, is deleted and is counted down.
    for (ozmBulb** link = &bulbs; *link;) {
        ozmBulb* bulb = *link;
        if (light && bulb->light != light) {
            link = &bulb->next;
            continue;
        }
        *link = bulb->next;
        if (bulb->mesh)
            bulb->mesh->Release(true);
        delete bulb;
        --bulbCount;
    }
}

int ozmLightManager::AddFileLights(const ozmFile* file, bool enable)
{
    if (!file)
        return 0;
    int added = 0;
    // CreateLight is asked for index 0, 1, 2 and so on, and the first null ends the run. AddLight
    // accepts every non-null light, so the count equals the number of lights made.
    for (int index = 0;; ++index) {
        ozmLight* light = file->CreateLight(index);
        if (!light)
            break;
        AddLight(light, enable);
        ++added;
    }
    return added;
}

ozmLight* ozmLightManager::GetLight(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return lights[static_cast<size_t>(index)];
}

bool ozmLightManager::RemoveLight(ozmLight* light, bool destroy)
{
    auto found = std::find(lights.begin(), lights.end(), light);
    if (found == lights.end())
        return false;
    lights.erase(found);
    RemoveBulbs(light); // a bulb never outlives its light's place here
    // Its device slot goes to the first light that waits for one.
    const int32_t slot = light->index;
    if (slot != -1) {
        light->Disable();
        light->index = -1;
        auto waiting =
            std::find_if(lights.begin(), lights.end(), [](const ozmLight* l) { return l->index == -1; });
        if (waiting != lights.end()) {
            (*waiting)->index = slot;
            (*waiting)->Apply();
        }
    }
    // Without destroy, the caller gets the light back disabled and without a slot.
    if (destroy)
        delete light;
    return true;
}

bool ozmLightManager::ReapplyLights()
{
    // Sets again, in list order, only the lights marked enabled, as after a device reset. A light
    // whose Apply fails keeps its enabled mark.
    for (ozmLight* light : lights)
        if (light->enabled)
            light->Apply();
    return true;
}

bool ozmLightManager::Update()
{
    for (ozmLight* light : lights)
        light->Reset();
    const ozmCamera* camera = gEngine ? gEngine->currentCamera : nullptr;
    // Bulbs are placed only for a perspective current camera while bulbs are shown; otherwise
    // nothing is queued, but the call still succeeds.
    if (!camera || !camera->settings.perspective || !bulbsShown)
        return true;
    for (ozmBulb* bulb = bulbs; bulb; bulb = bulb->next) {
        if (!bulb->light)
            continue;
        const ozmLightDesc& d = bulb->light->desc;
        // Each bulb is refreshed from its light's current description every frame, so moving or
        // recolouring the light moves and tints its bulb.
        bulb->position = d.position;
        bulb->size[0] = bulb->size[1] = bulb->baseSize;
        std::copy(d.diffuse, d.diffuse + 3, bulb->colour);
        bulb->shown = true;
        // A zero size skips the emissive update, but the bulb is still turned to face the camera
        // and queued.
        if (bulb->size[0] != 0.0f && bulb->mesh)
            if (ozmMaterial* material = bulb->mesh->GetMaterial())
                material->SetEmissive(bulb->colour[0], bulb->colour[1], bulb->colour[2]);
        bulb->FaceCamera(camera);
    }
    return true;
}

void ozmLightManager::Clear()
{
    // Every listed light is disabled on the device and deleted. Lights removed earlier without
    // destroy are no longer in the list and are not touched. All bulbs go afterwards.
    for (ozmLight* light : lights) {
        light->Disable();
        delete light;
    }
    lights.clear();
    RemoveBulbs(nullptr);
}

bool ozmLightManager::Reset()
{
    Clear();
    // Everything except the type, the origin position and the -y direction comes from a freshly
    // made description.
    defaultLight = ozmLightDesc();
    defaultLight.type = OZM_LIGHT_DIRECTIONAL;
    defaultLight.position = ozmVector3(0.0f, 0.0f, 0.0f);
    defaultLight.direction = ozmVector3(0.0f, -1.0f, 0.0f);
    return true;
}

bool ozmLightManager::SetAmbient(uint32_t colour, bool apply)
{
    ambient = colour;
    // Without apply only the stored value changes; the device state and the queue's colour stay as
    // they were.
    if (!apply)
        return true;
    SetAmbientColor(colour);
    if (queue)
        queue->ambientColour = colour;
    return true;
}
