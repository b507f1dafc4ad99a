// GLSL programs that emulate the fixed-function pipeline, generated per combination of the states
// that change the code (vertex layout, lighting, light kinds, colour sources, texture-stage cascade,
// alpha test, shading) and compiled once. Values that only change numbers (matrices, colours,
// light parameters, alpha reference) are uniforms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gfx/gfxtypes.h"

namespace gfx {

constexpr int kShaderStages = 4;
constexpr int kShaderLights = 8;

struct ShaderStage {
    uint8_t colorOp = 1; // D3DTOP_DISABLE
    uint8_t colorArg1 = 0, colorArg2 = 0;
    uint8_t alphaOp = 1;
    uint8_t alphaArg1 = 0, alphaArg2 = 0;
    uint8_t texCoord = 0;    // coordinate set
    uint8_t textureKind = 0; // 0 none, 1 2D, 2 cube

    bool operator==(const ShaderStage&) const = default;
};

struct ShaderKey {
    bool pretransformed = false;
    bool hasNormal = false;
    bool hasDiffuse = false;
    bool hasSpecular = false;
    uint8_t texSets = 0;
    bool lighting = false;
    bool specularEnable = false;
    bool normalize = false;
    bool localViewer = true;
    bool colorVertex = true;
    uint8_t diffuseSource = 1, specularSource = 2, ambientSource = 0, emissiveSource = 0;
    uint8_t lightTypes[kShaderLights] = {}; // 0 off, else the light type
    bool flat = false;
    uint8_t alphaFunc = 8;     // D3DCMP_ALWAYS = no test
    bool clipZeroToOne = true; // the context maps clip z 0..1 to depth itself (else pretransformed
                               // z is mapped in the program; other z by the world-view-projection)
    ShaderStage stages[kShaderStages];
    // Vertex blending: matrices of the palette blended per vertex (0 = none: the world matrix),
    // weight floats the vertex holds, matrices picked by the vertex's index bytes (in colour
    // byte order when indexBgra) or taken in order from the palette's start.
    uint8_t blendMatrices = 0;
    uint8_t blendBetas = 0;
    bool blendIndexed = false;
    bool blendIndexBgra = false;

    bool operator==(const ShaderKey&) const = default;
    size_t Hash() const; // for the program cache
};

struct ShaderKeyHash {
    size_t operator()(const ShaderKey& k) const { return k.Hash(); }
};

// Rows (vec4) of the matrix array uTransforms: world-view-projection, normal matrix (three rows,
// the fourth lane unused), world-view.
constexpr int kTransformRows = 11;

// Attribute locations shared by every generated program.
enum ShaderAttribute : uint32_t {
    kAttrPosition = 0,
    kAttrNormal = 1,
    kAttrDiffuse = 2,
    kAttrSpecular = 3,
    kAttrTex0 = 4, // sets 0..3 at 4..7
    kAttrBlendWeight = 8,
    kAttrBlendIndices = 9,
};

// The uniform block of lit programs (std140), filled from ShaderLighting.
constexpr const char* kLightingBlockName = "ozmLighting";
constexpr const char* kLightingBlock =
    "layout(std140) uniform ozmLighting {\n"
    "  vec4 uMatDiffuse, uMatAmbient, uMatSpecular, uMatEmissive, uAmbient;\n"
    "  vec4 uLightDiffuse[8], uLightSpecular[8], uLightAmbient[8], uLightPos[8], uLightDir[8], "
    "uLightAtten[8],"
    " uLightSpot[8];\n"
    "  vec4 uLitBase, uLitDiffuse[8];\n"
    "  float uMatPower;\n"
    "};\n";

struct ShaderLighting {
    float matDiffuse[4], matAmbient[4], matSpecular[4], matEmissive[4], ambient[4];
    float lightDiffuse[kShaderLights][4], lightSpecular[kShaderLights][4], lightAmbient[kShaderLights][4];
    float lightPos[kShaderLights][4], lightDir[kShaderLights][4], lightAtten[kShaderLights][4],
        lightSpot[kShaderLights][4];
    // Folded on the processor for directional lights on the material's colours: emissive +
    // ambient * (global ambient + every enabled light's ambient), and each light's diffuse times
    // the material's.
    float litBase[4], litDiffuse[kShaderLights][4];
    float matPower;
    float pad[3];
};

// Whether a lit program reads its constant lighting terms folded (litBase, litDiffuse): only
// directional lights, and every colour from the material.
bool FoldedLighting(const ShaderKey& key);

// paletteSize: the world matrices blending programs hold (uniform uPalette).
std::string GenerateVertexShader(const ShaderKey& key, int paletteSize = kMaxWorldMatrices);
std::string GenerateFragmentShader(const ShaderKey& key);

} // namespace gfx
