#include "platform/gfx/glshadergen.h"

#include <sstream>

#include "platform/gfx/gfxtypes.h"

namespace gfx {

size_t ShaderKey::Hash() const
{
    // Every member is one byte wide, so the key is its bytes (FNV-1a over them).
    static_assert(sizeof(ShaderKey) == 21 + kShaderLights + kShaderStages * sizeof(ShaderStage));
    const auto* bytes = reinterpret_cast<const unsigned char*>(this);
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < sizeof(ShaderKey); ++i)
        h = (h ^ bytes[i]) * 1099511628211ull;
    return static_cast<size_t>(h);
}

namespace {

bool UsesTexture(const ShaderKey& k, int stage)
{
    return k.stages[stage].textureKind != 0;
}

// Number of stages that run: the cascade ends at the first disabled colour operation.
int ActiveStages(const ShaderKey& k)
{
    int n = 0;
    while (n < kShaderStages && k.stages[n].colorOp != D3DTOP_DISABLE)
        ++n;
    return n;
}

const char* Interp(const ShaderKey& k)
{
    return k.flat ? "flat " : "";
}

// A material colour source: the material itself or one of the vertex colours.
std::string Source(const ShaderKey& k, uint8_t source, const char* material)
{
    if (k.colorVertex && source == D3DMCS_COLOR1 && k.hasDiffuse)
        return "aDiffuse";
    if (k.colorVertex && source == D3DMCS_COLOR2 && k.hasSpecular)
        return "aSpecular";
    return material;
}

// Whether the fragment program reads the specular colour: added after the stages, or an
// argument of a stage that runs. Otherwise the vertex program does not hand it on.
bool ReadsSpecular(const ShaderKey& k)
{
    if (k.specularEnable)
        return true;
    const int n = ActiveStages(k);
    for (int i = 0; i < n; ++i) {
        const ShaderStage& st = k.stages[i];
        for (uint8_t arg : {st.colorArg1, st.colorArg2, st.alphaArg1, st.alphaArg2}) {
            if ((arg & D3DTA_SELECTMASK) == D3DTA_SPECULAR)
                return true;
        }
    }
    return false;
}

bool Blends(const ShaderKey& k)
{
    return k.blendMatrices > 0 && !k.pretransformed;
}

// The declarations vertex blending needs: the weights, the index bytes and the palette.
void BlendDeclarations(std::ostringstream& s, const ShaderKey& k, int paletteSize)
{
    if (!Blends(k))
        return;
    s << "layout(location=" << int(kAttrBlendWeight) << ") in vec4 aBlendWeight;\n";
    if (k.blendIndexed)
        s << "layout(location=" << int(kAttrBlendIndices) << ") in uvec4 aBlendIndices;\n";
    s << "uniform mat4 uPalette[" << paletteSize << "];\nconst uint kPaletteLast = " << paletteSize - 1
      << "u;\n";
}

// The blended world matrix of the vertex: each stored weight times its matrix, the last matrix
// taking what the weights leave of 1. Weights the vertex does not hold count as 0.
void BlendWorld(std::ostringstream& s, const ShaderKey& k, int paletteSize)
{
    if (k.blendIndexed) {
        // Index bytes name at most 255: a palette that long needs no clamp.
        const std::string indices = std::string("aBlendIndices") + (k.blendIndexBgra ? ".zyxw" : "");
        if (paletteSize > 255)
            s << "  uvec4 bi = " << indices << ";\n";
        else
            s << "  uvec4 bi = min(" << indices << ", uvec4(kPaletteLast));\n";
    }
    static const char* const kComponent[4] = {"x", "y", "z", "w"};
    s << "  mat4 world = mat4(0.0);\n  float left = 1.0;\n";
    const int weights = k.blendMatrices - 1;
    for (int i = 0; i <= weights; ++i) {
        const std::string matrix = k.blendIndexed ? std::string("uPalette[bi.") + kComponent[i] + "]"
                                                  : "uPalette[" + std::to_string(i) + "]";
        if (i == weights) {
            s << "  world += left * " << matrix << ";\n";
        } else if (i < k.blendBetas) {
            s << "  world += aBlendWeight." << kComponent[i] << " * " << matrix
              << ";\n  left -= aBlendWeight." << kComponent[i] << ";\n";
        }
    }
}

// Position and view-space normal of a blended vertex. worldView, worldViewProj and
// normalMatrix then hold the view, view-projection and the view's normal matrix alone. Normals
// go through the blended matrices' upper 3x3, as the processor's skinning turns them (for bones
// that turn and move, each matrix's inverse transpose is that 3x3 itself), then the view's
// normal matrix.
void BlendedTransform(std::ostringstream& s, const ShaderKey& k, int paletteSize)
{
    BlendWorld(s, k, paletteSize);
    s << "  vec4 pos = world * vec4(aPosition.xyz, 1.0);\n  gl_Position = worldViewProj * pos;\n";
    s << "  vec3 posView = (worldView * pos).xyz;\n";
    if (!k.hasNormal) {
        s << "  vec3 nView = vec3(0.0);\n";
        return;
    }
    s << "  vec3 nView = normalMatrix * (mat3(world) * aNormal);\n";
    if (k.normalize)
        s << "  nView = normalize(nView);\n";
}

} // namespace

bool FoldedLighting(const ShaderKey& k)
{
    if (!k.lighting || k.pretransformed)
        return false;
    for (uint8_t t : k.lightTypes) {
        if (t != 0 && t != D3DLIGHT_DIRECTIONAL)
            return false;
    }
    return Source(k, k.diffuseSource, "m") == "m" && Source(k, k.ambientSource, "m") == "m" &&
           Source(k, k.emissiveSource, "m") == "m" && Source(k, k.specularSource, "m") == "m";
}

std::string GenerateVertexShader(const ShaderKey& k, int paletteSize)
{
    std::ostringstream s;
    s << "#version 330 core\n";
    s << "layout(location=0) in vec4 aPosition;\n";
    if (k.hasNormal)
        s << "layout(location=1) in vec3 aNormal;\n";
    if (k.hasDiffuse)
        s << "layout(location=2) in vec4 aDiffuse;\n";
    if (k.hasSpecular)
        s << "layout(location=3) in vec4 aSpecular;\n";
    for (int i = 0; i < k.texSets; ++i)
        s << "layout(location=" << (kAttrTex0 + i) << ") in vec2 aTex" << i << ";\n";
    BlendDeclarations(s, k, paletteSize);
    // The matrices of a draw come in one array, sent in one call (kTransformRows): rows 0-3 the
    // world-view-projection, which maps straight to the context's clip space (the device folds
    // the flip of a texture target and, without clip control, the depth range into it), rows 4-6
    // the normal matrix and rows 7-10 the world-view matrix. The compiler trims the array after
    // the last row the program reads. uYFlip is for pretransformed vertices alone.
    s << "uniform vec4 uTransforms[" << kTransformRows
      << "];\nuniform float uYFlip;\nuniform vec4 uViewport;\n";
    // Material and lights change far less often than the matrices: they live in a block of
    // their own, so that a new world matrix does not send them again.
    if (k.lighting && !k.pretransformed)
        s << kLightingBlock;
    const bool specularOut = ReadsSpecular(k);
    s << Interp(k) << "out vec4 vDiffuse;\n";
    if (specularOut)
        s << Interp(k) << "out vec4 vSpecular;\n";
    for (int i = 0; i < kShaderStages; ++i) {
        if (k.stages[i].textureKind == 1)
            s << "out vec2 vTex" << i << ";\n";
        if (k.stages[i].textureKind == 2)
            s << "out vec3 vTex" << i << ";\n";
    }
    s << "void main() {\n";
    if (k.pretransformed) {
        // Screen pixels with y down. Pixel centres lie at integer coordinates: shift by a little
        // less than half a pixel so that edges on whole pixels never tie with a GL pixel centre and
        // the left and top edges are the inclusive ones, whichever way the target is flipped.
        s << "  float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;\n"
             "  vec2 p = (aPosition.xy + (0.5 - 1.0 / 128.0) - uViewport.xy) / uViewport.zw;\n"
             "  vec2 ndc = vec2(p.x * 2.0 - 1.0, 1.0 - p.y * 2.0);\n";
        if (k.clipZeroToOne)
            s << "  float z = aPosition.z;\n";
        else
            s << "  float z = aPosition.z * 2.0 - 1.0;\n";
        s << "  gl_Position = vec4(ndc * w, z * w, w);\n  gl_Position.y *= uYFlip;\n"
             "  vec3 posView = vec3(0.0);\n  vec3 nView = vec3(0.0, 0.0, -1.0);\n";
    } else {
        // Row-vector matrices read column by column are their transposes: the rows sent are the
        // columns of what the program multiplies column vectors by.
        s << "  mat4 worldViewProj = mat4(uTransforms[0], uTransforms[1], uTransforms[2], uTransforms[3]);\n"
             "  mat3 normalMatrix = mat3(uTransforms[4].xyz, uTransforms[5].xyz, uTransforms[6].xyz);\n"
             "  mat4 worldView = mat4(uTransforms[7], uTransforms[8], uTransforms[9], uTransforms[10]);\n";
        if (Blends(k)) {
            BlendedTransform(s, k, paletteSize);
        } else {
            s << "  vec4 pos = vec4(aPosition.xyz, 1.0);\n  gl_Position = worldViewProj * pos;\n";
            s << "  vec3 posView = (worldView * pos).xyz;\n";
            if (k.hasNormal) {
                s << "  vec3 nView = normalMatrix * aNormal;\n";
                if (k.normalize)
                    s << "  nView = normalize(nView);\n";
            } else {
                s << "  vec3 nView = vec3(0.0);\n";
            }
        }
    }
    const bool lit = k.lighting && !k.pretransformed;
    if (lit && FoldedLighting(k)) {
        // Everything but N.L is the same for every vertex: one multiply-add per light.
        s << "  vec3 col = uLitBase.rgb, ssum = vec3(0.0);\n";
        if (k.specularEnable)
            s << "  vec3 toEye = " << (k.localViewer ? "normalize(-posView)" : "vec3(0.0, 0.0, -1.0)")
              << ";\n";
        for (int i = 0; i < kShaderLights; ++i) {
            if (k.lightTypes[i] == 0)
                continue;
            s << "  {\n    vec3 L = -uLightDir[" << i << "].xyz;\n    float ndl = max(dot(nView, L), 0.0);\n"
              << "    col += uLitDiffuse[" << i << "].rgb * ndl;\n";
            if (k.specularEnable) {
                s << "    vec3 h = normalize(toEye + L);\n"
                     "    float ndh = max(dot(nView, h), 0.0);\n"
                     "    if (ndl > 0.0 && uMatPower > 0.0) ssum += uLightSpecular["
                  << i << "].rgb * pow(ndh, uMatPower);\n";
            }
            s << "  }\n";
        }
        s << "  vDiffuse = vec4(clamp(col, 0.0, 1.0), uMatDiffuse.a);\n";
        if (k.specularEnable)
            s << "  vSpecular = vec4(clamp(uMatSpecular.rgb * ssum, 0.0, 1.0), 0.0);\n";
        else if (specularOut)
            s << "  vSpecular = vec4(0.0);\n";
    } else if (lit) {
        const std::string diffuseSrc = Source(k, k.diffuseSource, "uMatDiffuse");
        const std::string ambientSrc = Source(k, k.ambientSource, "uMatAmbient");
        const std::string specularSrc = Source(k, k.specularSource, "uMatSpecular");
        const std::string emissiveSrc = Source(k, k.emissiveSource, "uMatEmissive");
        s << "  vec3 dsum = vec3(0.0), asum = vec3(0.0), ssum = vec3(0.0);\n";
        s << "  vec3 toEye = " << (k.localViewer ? "normalize(-posView)" : "vec3(0.0, 0.0, -1.0)") << ";\n";
        for (int i = 0; i < kShaderLights; ++i) {
            const uint8_t t = k.lightTypes[i];
            if (t == 0)
                continue;
            s << "  {\n    vec3 L; float att = 1.0;\n";
            if (t == D3DLIGHT_DIRECTIONAL) {
                s << "    L = -uLightDir[" << i << "].xyz;\n";
            } else {
                s << "    vec3 d = uLightPos[" << i
                  << "].xyz - posView;\n    float dist = length(d);\n"
                     "    L = dist > 0.0 ? d / dist : vec3(0.0, 0.0, 1.0);\n"
                     "    vec4 a = uLightAtten["
                  << i
                  << "];\n"
                     "    float den = a.x + a.y * dist + a.z * dist * dist;\n"
                     "    att = dist > a.w ? 0.0 : (den > 0.0 ? 1.0 / den : 1.0);\n";
                if (t == D3DLIGHT_SPOT) {
                    s << "    vec4 sp = uLightSpot[" << i
                      << "];\n"
                         "    float rho = dot(-L, uLightDir["
                      << i
                      << "].xyz);\n"
                         "    float spot = rho > sp.x ? 1.0 : (rho <= sp.y ? 0.0 : "
                         "pow(max((rho - sp.y) / max(sp.x - sp.y, 1e-6), 0.0), sp.z));\n"
                         "    att *= spot;\n";
                }
            }
            s << "    float ndl = max(dot(nView, L), 0.0);\n"
                 "    dsum += uLightDiffuse["
              << i
              << "].rgb * ndl * att;\n"
                 "    asum += uLightAmbient["
              << i << "].rgb * att;\n";
            if (k.specularEnable) {
                s << "    vec3 h = normalize(toEye + L);\n"
                     "    float ndh = max(dot(nView, h), 0.0);\n"
                     "    if (ndl > 0.0 && uMatPower > 0.0) ssum += uLightSpecular["
                  << i << "].rgb * pow(ndh, uMatPower) * att;\n";
            }
            s << "  }\n";
        }
        s << "  vec4 md = " << diffuseSrc << ";\n"
          << "  vec3 col = " << emissiveSrc << ".rgb + " << ambientSrc
          << ".rgb * (uAmbient.rgb + asum) + md.rgb * dsum;\n"
          << "  vDiffuse = vec4(clamp(col, 0.0, 1.0), md.a);\n";
        if (specularOut)
            s << "  vSpecular = vec4(clamp(" << specularSrc << ".rgb * ssum, 0.0, 1.0), 0.0);\n";
    } else {
        s << "  vDiffuse = " << (k.hasDiffuse ? "aDiffuse" : "vec4(1.0)") << ";\n";
        if (specularOut)
            s << "  vSpecular = " << (k.hasSpecular ? "aSpecular" : "vec4(0.0)") << ";\n";
    }
    for (int i = 0; i < kShaderStages; ++i) {
        const ShaderStage& st = k.stages[i];
        if (st.textureKind == 1) {
            if (st.texCoord < k.texSets)
                s << "  vTex" << i << " = aTex" << int(st.texCoord) << ";\n";
            else
                s << "  vTex" << i << " = vec2(0.0);\n";
        } else if (st.textureKind == 2) {
            // A cube map in a stage looks up the view-space reflection vector.
            s << "  vTex" << i
              << " = reflect(normalize(posView), normalize(nView + vec3(0.0, 0.0, 1e-6)));\n";
        }
    }
    s << "}\n";
    return s.str();
}

namespace {

std::string Arg(const ShaderKey& k, int stage, uint8_t arg, bool alpha)
{
    std::string v;
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
        v = "vDiffuse";
        break;
    case D3DTA_CURRENT:
        v = stage == 0 ? "vDiffuse" : "cur";
        break;
    case D3DTA_TEXTURE:
        v = UsesTexture(k, stage) ? "t" + std::to_string(stage) : "vec4(1.0)";
        break;
    case D3DTA_TFACTOR:
        v = "uTFactor";
        break;
    case D3DTA_SPECULAR:
        v = "vSpecular";
        break;
    default:
        v = "vec4(1.0)";
        break;
    }
    if (arg & D3DTA_ALPHAREPLICATE)
        v = "vec4(" + v + ".a)";
    if (arg & D3DTA_COMPLEMENT)
        v = "(vec4(1.0) - " + v + ")";
    return alpha ? "(" + v + ").a" : "(" + v + ").rgb";
}

std::string Op(const ShaderKey& k, int stage, uint8_t op, const std::string& a1, const std::string& a2,
               bool alpha)
{
    const std::string one = alpha ? "1.0" : "vec3(1.0)";
    const std::string half = alpha ? "0.5" : "vec3(0.5)";
    auto blend = [&](const std::string& f) { return "mix(" + a2 + ", " + a1 + ", " + f + ")"; };
    switch (op) {
    case D3DTOP_SELECTARG1:
        return a1;
    case D3DTOP_SELECTARG2:
        return a2;
    case D3DTOP_MODULATE:
        return a1 + " * " + a2;
    case D3DTOP_MODULATE2X:
        return "clamp(" + a1 + " * " + a2 + " * 2.0, 0.0, 1.0)";
    case D3DTOP_MODULATE4X:
        return "clamp(" + a1 + " * " + a2 + " * 4.0, 0.0, 1.0)";
    case D3DTOP_ADD:
        return "clamp(" + a1 + " + " + a2 + ", 0.0, 1.0)";
    case D3DTOP_ADDSIGNED:
        return "clamp(" + a1 + " + " + a2 + " - " + half + ", 0.0, 1.0)";
    case D3DTOP_SUBTRACT:
        return "clamp(" + a1 + " - " + a2 + ", 0.0, 1.0)";
    case D3DTOP_BLENDDIFFUSEALPHA:
        return blend("vDiffuse.a");
    case D3DTOP_BLENDTEXTUREALPHA:
        return blend(UsesTexture(k, stage) ? "t" + std::to_string(stage) + ".a" : "1.0");
    case D3DTOP_BLENDFACTORALPHA:
        return blend("uTFactor.a");
    case D3DTOP_BLENDCURRENTALPHA:
        return blend(stage == 0 ? "vDiffuse.a" : "cur.a");
    default:
        return one;
    }
}

const char* Compare(uint8_t func)
{
    switch (func) {
    case D3DCMP_NEVER:
        return "false";
    case D3DCMP_LESS:
        return "a < r";
    case D3DCMP_EQUAL:
        return "a == r";
    case D3DCMP_LESSEQUAL:
        return "a <= r";
    case D3DCMP_GREATER:
        return "a > r";
    case D3DCMP_NOTEQUAL:
        return "a != r";
    case D3DCMP_GREATEREQUAL:
        return "a >= r";
    default:
        return "true";
    }
}

} // namespace

std::string GenerateFragmentShader(const ShaderKey& k)
{
    std::ostringstream s;
    s << "#version 330 core\n";
    s << Interp(k) << "in vec4 vDiffuse;\n";
    if (ReadsSpecular(k))
        s << Interp(k) << "in vec4 vSpecular;\n";
    s << "uniform vec4 uTFactor;\nuniform float uAlphaRef;\n";
    for (int i = 0; i < kShaderStages; ++i) {
        if (k.stages[i].textureKind == 1)
            s << "in vec2 vTex" << i << ";\nuniform sampler2D uTex" << i << ";\n";
        if (k.stages[i].textureKind == 2)
            s << "in vec3 vTex" << i << ";\nuniform samplerCube uTex" << i << ";\n";
    }
    s << "out vec4 fragColour;\nvoid main() {\n  vec4 cur = vDiffuse;\n";
    const int n = ActiveStages(k);
    for (int i = 0; i < n; ++i) {
        const ShaderStage& st = k.stages[i];
        if (st.textureKind != 0)
            s << "  vec4 t" << i << " = texture(uTex" << i << ", vTex" << i << ");\n";
        s << "  {\n    vec3 c = "
          << Op(k, i, st.colorOp, Arg(k, i, st.colorArg1, false), Arg(k, i, st.colorArg2, false), false)
          << ";\n";
        // A disabled alpha operation keeps the alpha the previous stage left.
        if (st.alphaOp == D3DTOP_DISABLE) {
            s << "    float a = cur.a;\n";
        } else {
            s << "    float a = "
              << Op(k, i, st.alphaOp, Arg(k, i, st.alphaArg1, true), Arg(k, i, st.alphaArg2, true), true)
              << ";\n";
        }
        s << "    cur = vec4(c, a);\n  }\n";
    }
    if (k.specularEnable)
        s << "  cur.rgb = clamp(cur.rgb + vSpecular.rgb, 0.0, 1.0);\n";
    if (k.alphaFunc != D3DCMP_ALWAYS) {
        // The reference is compared in 0..255 steps, as the byte the state holds.
        s << "  float a = floor(cur.a * 255.0 + 0.5);\n  float r = uAlphaRef;\n"
          << "  if (!(" << Compare(k.alphaFunc) << ")) discard;\n";
    }
    s << "  fragColour = cur;\n}\n";
    return s.str();
}

} // namespace gfx
