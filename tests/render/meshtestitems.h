// Shared pieces of the mesh tests on the headless device: a mesh from its buffers, the
// environment textures and materials need while a test runs, and a GLSL effect that tints
// what it draws with its "Tint" parameter.
#pragma once

#include "engine/render/draw/ozmindexbuffer.h"
#include "engine/render/draw/ozmvertexbufferdx9.h"
#include "engine/render/material/ozmmaterial.h"
#include "engine/render/mesh/ozmmesh.h"
#include "engine/render/texture/ozmtexturebase.h"

#include <initializer_list>
#include <vector>

namespace zmtest {

// A mesh taking over vb, a new index buffer of indices and material (may be null), drawn
// from both sides.
inline ozmMesh* NewMesh(ozmVertexBufferDX9* vb, std::initializer_list<uint32_t> indices,
                        ozmMaterial* material)
{
    const std::vector<uint32_t> list(indices);
    auto* ib = new ozmIndexBuffer;
    ib->SetData(static_cast<int>(list.size()), list.data(), static_cast<int>(list.size()));
    auto* mesh = new ozmMesh;
    mesh->SetVertexBuffer(vb);
    mesh->SetIndexBuffer(ib);
    if (material)
        mesh->SetMaterial(material, false);
    mesh->cullMode = OZM_CULL_NONE;
    return mesh;
}

// While it lives, textures are made on device and materials choose their techniques as with
// an engine; what was there before comes back at its end.
class MaterialScope {
public:
    explicit MaterialScope(gfx::Device* device)
        : savedEnvironment_(ozmGetTextureEnvironment()), savedServices_(ozmGetMaterialServices())
    {
        ozmGetTextureEnvironment().device = device;
        ozmGetMaterialServices() = ozmMaterialServices();
        ozmGetMaterialServices().hasEngine = true;
    }
    ~MaterialScope()
    {
        ozmGetMaterialServices() = savedServices_;
        ozmGetTextureEnvironment() = savedEnvironment_;
    }
    MaterialScope(const MaterialScope&) = delete;
    MaterialScope& operator=(const MaterialScope&) = delete;

private:
    ozmTextureEnvironment savedEnvironment_;
    ozmMaterialServices savedServices_;
};

// Positions through World[0] and ViewProj; every pixel in the colour of Tint.
inline constexpr const char* kTintEffectText = R"(// Flat tint.
@technique Default
@vertex
in vec3 inPosition;
uniform mat4 World[1];
uniform mat4 ViewProj;
void main() { gl_Position = ViewProj * World[0] * vec4(inPosition, 1.0); }
@fragment
uniform vec4 Tint;
out vec4 outColor;
void main() { outColor = Tint; }
)";

} // namespace zmtest
