/*
 * Makes engine scene objects from load records: materials, morphs, camera settings, light
 * descriptions and particle systems. Each maker reads one record and copies its values into a new
 * object or value. The particle maker is the least direct. It walks ParamFields, a list of
 * pointers into the emitter parameters, in step with kOzmParticleLayout, and converts each slot's
 * stored float or integer to the type of its field.
 */
#include "engine/load/ozmloadscene.h"

#include "engine/core/ozmframe.h"
#include "engine/core/ozmmorph.h"
#include "engine/core/ozmparticles.h"
#include "engine/render/material/ozmmaterial.h"

#include <cmath>
#include <variant>
#include <vector>

namespace {

void CopyColour(float* to, const float* from)
{
    for (int i = 0; i < 4; ++i)
        to[i] = from[i];
}

ozmVector3 Vec(const float* v)
{
    return ozmVector3(v[0], v[1], v[2]);
}

// Some emitter fields are integers where the file holds a float, and the reverse; values are
// converted, out-of-range floats clamped.
int32_t ToInt(float value)
{
    // Only NaN compares unequal to itself, so NaN becomes 0.
    if (!(value == value))
        return 0;
    // 2147483647.0f rounds to 2^31 as a float, so every float that an int32_t cannot hold is
    // clamped here and never cast, since an out-of-range cast is undefined behaviour.
    if (value >= 2147483647.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

using ParamField = std::variant<float*, int32_t*, bool*>;

// The emitter parameters in file order.
std::vector<ParamField> ParamFields(ozmEmitterParams& p)
{
    // The order must match kOzmParticleLayout slot for slot, because ozmMakeRecordParticles
    // indexes both with the same i. Inserting or moving a field shifts every later parameter.
    std::vector<ParamField> f;
    f.push_back(&p.count);
    for (float& v : p.rates)
        f.push_back(&v);
    f.push_back(&p.rateGroupSwitch);
    for (float& v : p.shape)
        f.push_back(&v);
    f.push_back(&p.shapeGroupSwitch);
    for (float& v : p.colour)
        f.push_back(&v);
    for (int32_t& v : p.colourGroupWords)
        f.push_back(&v);
    f.push_back(&p.colourGroupSwitch);
    for (int32_t& v : p.linkGroupWords)
        f.push_back(&v);
    f.push_back(&p.link);
    f.push_back(&p.linkGroupWord);
    f.push_back(&p.scale);
    f.push_back(&p.linkGroupSwitch);
    f.push_back(&p.lastSwitch);
    return f;
}

} // namespace

ozmWinMaterial* ozmMakeRecordMaterial(const ozmMaterialData& data)
{
    auto* m = new ozmWinMaterial;
    CopyColour(m->diffuse, data.diffuse);
    CopyColour(m->ambient, data.ambient);
    CopyColour(m->specular, data.specular);
    CopyColour(m->emissive, data.emissive);
    m->SetPower(data.power);
    // The float after the power is the material's opacity.
    m->SetOpacity(data.factor);
    m->SetDiffuseTextureName(data.textures[0].c_str());
    m->SetBumpTextureName(data.textures[1].c_str());
    m->SetEnvironmentTextureName(data.textures[2].c_str());
    // Only channels that both the record and the material have are copied; any extra ones on
    // either side are dropped.
    for (int c = 0; c < kOzmMaterialChannels && c < ozmMaterial::kTrackCount; ++c)
        for (const ozmTimeValue& key : data.channels[static_cast<size_t>(c)])
            m->tracks[c].AddKey(key.time, key.value);
    m->SetEffectName(data.effect.c_str());
    return m;
}

ozmMorph* ozmMakeRecordMorph(const ozmMorphRecord& record)
{
    auto* morph = new ozmMorph;
    for (const ozmVertexSetRecord* target : record.targets) {
        const ozmVertexSetData* set = target ? &target->data : nullptr;
        const int floats = set ? ozmVertexFloatCount(set->format) : 0;
        // A bad target still gets an empty slot, so channel indices stay aligned with
        // record.targets. A target is bad when it is null, has no vertices, or its value count is
        // not vertexCount times the floats per vertex. For example, format 0x103 has 3+3+2 = 8
        // floats, so 10 vertices need exactly 80 values.
        if (!set || set->vertexCount <= 0 ||
            set->values.size() != static_cast<size_t>(set->vertexCount) * floats) {
            morph->AddTarget(nullptr, nullptr, 0);
            continue;
        }
        const auto n = static_cast<size_t>(set->vertexCount);
        std::vector<float> positions(n * 3), normals;
        if (set->format & OZM_VF_NORMAL)
            normals.resize(n * 3);
        // Each vertex's floats begin with the position, then the normal when OZM_VF_NORMAL is set.
        // Texture coordinates after them are skipped.
        for (size_t v = 0; v < n; ++v) {
            const float* in = set->values.data() + v * floats;
            for (int i = 0; i < 3; ++i) {
                positions[v * 3 + i] = in[i];
                if (!normals.empty())
                    normals[v * 3 + i] = in[3 + i];
            }
        }
        morph->AddTarget(positions.data(), normals.empty() ? nullptr : normals.data(), set->vertexCount);
    }
    const auto targets = static_cast<int32_t>(morph->targets.size());
    for (const ozmMorphChannelData& channel : record.data.channels) {
        // Mismatched index and weight arrays, or an index outside the targets added above, fail
        // the whole morph. The partly built morph is deleted and null is returned.
        if (channel.indices.size() != channel.weights.size()) {
            delete morph;
            return nullptr;
        }
        for (size_t k = 0; k < channel.indices.size(); ++k) {
            if (channel.indices[k] < 0 || channel.indices[k] >= targets) {
                delete morph;
                return nullptr;
            }
            morph->AddChannelWeight(channel.key, channel.indices[k], channel.weights[k]);
        }
    }
    return morph;
}

ozmCameraSettings ozmMakeRecordCamera(const ozmCameraData& data, const ozmFrameLookup& frames)
{
    ozmCameraSettings s;
    s.eye = Vec(data.eye);
    s.target = Vec(data.target);
    s.mode = data.mode;
    // Frames are looked up only for type 1. lookAlongEyeFrame is taken from the lookup results,
    // not from data.lookAlongEye, so an eye frame that is found without its target frame looks
    // along the eye.
    if (data.type == 1) {
        s.eyeFrame = data.eyeNode.empty() ? nullptr : frames(data.eyeNode);
        s.targetFrame = data.targetNode.empty() ? nullptr : frames(data.targetNode);
        s.lookAlongEyeFrame = s.eyeFrame && !s.targetFrame;
    }
    s.zNear = data.nearPlane;
    s.zFar = data.farPlane;
    s.fovA = data.fovA;
    s.fovB = data.fovB;
    for (const ozmTimeValue& key : data.trackA)
        s.trackA.AddKey(key.time, key.value);
    for (const ozmTimeValue& key : data.trackB)
        s.trackB.AddKey(key.time, key.value);
    return s;
}

ozmLightDesc ozmMakeRecordLight(const std::string& name, const ozmLightData& data)
{
    ozmLightDesc d;
    d.name = name;
    d.type = data.type;
    d.position = Vec(data.position);
    d.direction = Vec(data.direction);
    // The file holds only three diffuse components. Specular is always white and diffuse alpha is
    // 0.
    for (int i = 0; i < 3; ++i) {
        d.diffuse[i] = data.diffuse[i];
        d.specular[i] = 1.0f;
    }
    d.diffuse[3] = 0.0f;
    d.attenuation0 = data.attenuation[0];
    d.attenuation1 = data.attenuation[1];
    d.attenuation2 = data.attenuation[2];
    d.theta = data.theta;
    d.phi = data.phi;
    d.extra[0] = data.extra[0];
    d.extra[1] = data.extra[1];
    // flags[0] sets the light active; the other two flags are passed through as file flags.
    d.active = data.flags[0] != 0;
    d.fileFlags[0] = data.flags[1] != 0;
    d.fileFlags[1] = data.flags[2] != 0;
    d.bulbTextureName = data.bulbTexture;
    return d;
}

ozmParticleSystem* ozmMakeRecordParticles(const std::string& name, const ozmParticleData& data)
{
    auto* node = new ozmParticleSystem;
    node->SetName(name.c_str());
    std::vector<ParamField> fields = ParamFields(node->params);
    // The loop stops at the shorter of the field list and the layout.
    for (size_t i = 0; i < fields.size() && i < static_cast<size_t>(kOzmParticleParams); ++i) {
        const bool isFloat = kOzmParticleLayout[i] == 'f';
        // Both conversions are made so that either field type gets a value. An 'f' slot feeding an
        // integer field goes through ToInt, so 3.7 becomes 3. An integer slot feeding a float
        // field is cast.
        const float f = isFloat ? data.floats[i] : static_cast<float>(data.ints[i]);
        const int32_t n = isFloat ? ToInt(data.floats[i]) : data.ints[i];
        std::visit(
            [&](auto* field) {
                using T = std::remove_pointer_t<decltype(field)>;
                // A bool field is true for any nonzero value.
                if constexpr (std::is_same_v<T, float>)
                    *field = f;
                else if constexpr (std::is_same_v<T, bool>)
                    *field = n != 0;
                else
                    *field = n;
            },
            fields[i]);
    }
    return node;
}
