/*
 * Keeps a material's stage textures, reference counts and render technique in step. Each
 * Set*Texture call records the stage name, then LoadStageTexture releases the old texture, gets
 * the new one from the texture manager and raises it to the material's own count. ChooseTechnique
 * runs after every stage change, so technique and texCoordSets follow the filled stages. AddRef
 * and Release pass straight on to every stage texture, and Equals, CopyTo and
 * ozmWinMaterial::Clone compare or copy colours, names and tracks.
 */
#include "engine/render/material/ozmmaterial.h"

#include "engine/render/material/ozmmaterialtextures.h"
#include "engine/render/texture/ozmtexture.h"

#include <strings.h>

ozmMaterialServices& ozmGetMaterialServices()
{
    // A function-local static, so it is made on the first call and every caller shares the same
    // record.
    static ozmMaterialServices services;
    return services;
}

namespace {

bool EndsWithIfl(const char* name)
{
    const size_t n = std::char_traits<char>::length(name);
    // The length check keeps name + n - 4 inside the string, and strcasecmp ignores case, so
    // "anim.IFL" also matches.
    return n >= 4 && strcasecmp(name + n - 4, ".ifl") == 0;
}

} // namespace

ozmMaterial::~ozmMaterial() = default;

int ozmMaterial::AddRef(int n)
{
    // The same n goes to every present texture so each stays held as often as the material: a
    // material and texture both at 1 are both at 3 after AddRef(2).
    refCount += n;
    for (ozmTextureBase* texture : textures)
        if (texture)
            texture->AddRef(n);
    return refCount;
}

int ozmMaterial::Release(bool destroy)
{
    const int left = --refCount;
    for (ozmTextureBase*& texture : textures)
        ozmReleasePart(texture, true);
    // Deletion needs both a zero count and destroy; with destroy false the object stays alive at
    // zero.
    if (left == 0 && destroy)
        delete this;
    return left;
}

void ozmMaterial::SetDefaultColours()
{
    // A freshly built material supplies the defaults from the member initialisers (0.5 grey
    // diffuse and ambient, black specular and emissive); power, opacity, names and textures are
    // left alone.
    const ozmMaterial defaults;
    for (int i = 0; i < 4; ++i) {
        diffuse[i] = defaults.diffuse[i];
        ambient[i] = defaults.ambient[i];
        specular[i] = defaults.specular[i];
        emissive[i] = defaults.emissive[i];
    }
}

void ozmMaterial::SetStageName(int32_t stage, const char* name)
{
    // A null name is stored as empty; stage is not range-checked here, so callers must pass 0..3.
    names[stage] = name ? name : "";
    ChooseTechnique();
}

void ozmMaterial::ReleaseStage(int32_t stage)
{
    ozmTextureBase*& texture = textures[stage];
    // One reference per material reference; stop when the texture is gone.
    for (int i = 0; texture && i < refCount; ++i)
        if (texture->Release(true) == 0)
            texture = nullptr;
    // The slot is cleared even if references held elsewhere keep the texture alive.
    texture = nullptr;
}

bool ozmMaterial::LoadStageTexture(int32_t stage, const char* name, int32_t texCoordSet, uint32_t flags,
                                   bool recreate)
{
    if (stage < 0 || stage >= OZM_STAGE_COUNT)
        return false;
    // The old texture goes first even when name is empty, which is how an empty or null name
    // clears the stage and still returns true.
    ReleaseStage(stage);
    bool obtained = true;
    if (name && *name) {
        ozmTextureBase* texture = ozmLoadMaterialTexture(name, texCoordSet, flags, recreate);
        obtained = texture != nullptr;
        if (texture) {
            textures[stage] = texture;
            // With a material count of 3 the texture ends up with 1 + 2 = 3 references from this
            // material.
            texture->AddRef(refCount - 1); // the manager's reference is the first
        }
    }
    // Runs even after a failed load; the stage is then empty, but its recorded name still counts
    // as present.
    ChooseTechnique();
    return obtained;
}

bool ozmMaterial::SetDiffuseTexture(const char* name, bool recreate, uint32_t flags)
{
    if (name && EndsWithIfl(name)) {
        // A list that cannot be opened changes nothing. A loaded list puts its first frame into
        // stage 0 itself; the list's own name is no picture and is only kept as the name.
        if (!ozmLoadMaterialTextureList(this, name))
            return false;
        names[OZM_STAGE_DIFFUSE] = name;
        ChooseTechnique();
        return true;
    }
    // The name is stored before loading, so a failed load keeps the name for ChooseTechnique and
    // for a later ReloadTextures.
    names[OZM_STAGE_DIFFUSE] = name ? name : "";
    return LoadStageTexture(OZM_STAGE_DIFFUSE, name, texCoordSets[OZM_STAGE_DIFFUSE], flags, recreate);
}

bool ozmMaterial::SetBumpTexture(const char* name, bool recreate, uint32_t flags)
{
    names[OZM_STAGE_BUMP] = name ? name : "";
    // The caller's flags gain OZM_TEXLOAD_BUMP, so a bump stage always asks the manager for bump
    // conversion.
    return LoadStageTexture(OZM_STAGE_BUMP, name, texCoordSets[OZM_STAGE_BUMP], flags | OZM_TEXLOAD_BUMP,
                            recreate);
}

bool ozmMaterial::SetEnvironmentTexture(const char* name, bool recreate, uint32_t flags)
{
    names[OZM_STAGE_ENVIRONMENT] = name ? name : "";
    return LoadStageTexture(OZM_STAGE_ENVIRONMENT, name, texCoordSets[OZM_STAGE_ENVIRONMENT], flags,
                            recreate);
}

bool ozmMaterial::SetStage3Texture(const char* name, bool recreate, uint32_t flags)
{
    names[OZM_STAGE_DETAIL] = name ? name : "";
    return LoadStageTexture(OZM_STAGE_DETAIL, name, texCoordSets[OZM_STAGE_DETAIL], flags, recreate);
}

bool ozmMaterial::AssignStageTexture(int32_t stage, ozmTextureBase* texture)
{
    if (stage < 0 || stage >= OZM_STAGE_COUNT)
        return false;
    // The same texture again: the material's references already exist, so only the one reference
    // handed over by the caller is dropped.
    if (texture == textures[stage]) {
        if (texture)
            texture->Release(true); // the caller's extra reference
    } else {
        // A different texture: the caller's reference counts as the first, and refCount - 1 more
        // match the material's count, as in LoadStageTexture.
        ReleaseStage(stage);
        textures[stage] = texture;
        if (texture)
            texture->AddRef(refCount - 1);
    }
    ChooseTechnique();
    return true;
}

bool ozmMaterial::HasAlpha() const
{
    // Only the diffuse stage decides alpha.
    return textures[OZM_STAGE_DIFFUSE] && textures[OZM_STAGE_DIFFUSE]->HasAlpha();
}

bool ozmMaterial::UnloadTextures()
{
    // Only Unload is called, so stage pointers, names and references stay in place.
    for (ozmTextureBase* texture : textures)
        if (texture)
            texture->Unload();
    return true;
}

bool ozmMaterial::ReloadTextures()
{
    // Copies are needed because each Set*Texture assigns names[stage] from its argument; passing
    // names[i].c_str() would hand in a pointer into the string being overwritten.
    const std::string copy[OZM_STAGE_COUNT] = {names[0], names[1], names[2], names[3]};
    // && stops at the first failure, so later stages keep their current textures.
    return SetDiffuseTexture(copy[0].c_str(), true, OZM_TEXLOAD_ANEW) &&
           SetBumpTexture(copy[1].c_str(), true, OZM_TEXLOAD_ANEW) &&
           SetEnvironmentTexture(copy[2].c_str(), true, OZM_TEXLOAD_ANEW) &&
           SetStage3Texture(copy[3].c_str(), true, OZM_TEXLOAD_ANEW);
}

void ozmMaterial::ChooseTechnique()
{
    const ozmMaterialServices& services = ozmGetMaterialServices();
    // Coordinate sets drop to 0 before anything else; without an engine they stay 0 and technique
    // keeps its old value.
    for (int32_t& set : texCoordSets)
        set = 0;
    if (!services.hasEngine)
        return;
    // A stage counts as present with a texture or only a name, so a named stage whose load failed
    // still shapes the technique.
    auto present = [this](int32_t s) { return textures[s] != nullptr || !names[s].empty(); };
    const bool diffusePresent = present(OZM_STAGE_DIFFUSE);
    const bool bump = present(OZM_STAGE_BUMP) && services.bumpSupport;
    const bool detail = present(OZM_STAGE_DETAIL);
    const bool env = present(OZM_STAGE_ENVIRONMENT);
    // Unlike env, this needs an environment texture actually loaded.
    const bool envObject = textures[OZM_STAGE_ENVIRONMENT] != nullptr;
    int32_t& envSet = texCoordSets[OZM_STAGE_ENVIRONMENT];

    if (!diffusePresent) {
        technique = env ? 1 : kOzmNoTextureTechnique;
        return;
    }
    // Multitexture examples: diffuse plus bump and environment gives 6 with environment
    // coordinates on set 1; diffuse plus detail and a loaded environment gives 4 on set 2; diffuse
    // plus detail with no environment texture gives 3.
    if (services.multitexture) {
        if (bump) {
            technique = env ? 6 : 5;
            envSet = env ? 1 : 0;
        } else if (!detail) {
            technique = env ? 2 : 0;
            envSet = env ? 1 : 0;
        } else if (!envObject) {
            technique = 3;
        } else {
            technique = 4;
            envSet = 2;
        }
        return;
    }
    // Without multitexture the bump test looks at the loaded texture, not at bumpSupport: diffuse
    // plus detail and no bump texture gives 9 with a loaded environment texture or 8 without one;
    // any other case gives 7 with environment or 0.
    if (!textures[OZM_STAGE_BUMP] && detail)
        technique = envObject ? 9 : 8;
    else
        technique = env ? 7 : 0;
}

bool ozmMaterial::Equals(const ozmMaterial* other) const
{
    if (!other)
        return false;
    for (int i = 0; i < 4; ++i)
        if (diffuse[i] != other->diffuse[i] || ambient[i] != other->ambient[i] ||
            specular[i] != other->specular[i] || emissive[i] != other->emissive[i])
            return false;
    // Textures, coordinate sets and tracks are not compared, so materials with equal names but
    // different loaded textures count as equal.
    if (power != other->power || opacity != other->opacity || technique != other->technique)
        return false;
    for (int s = 0; s < OZM_STAGE_COUNT; ++s)
        if (names[s] != other->names[s])
            return false;
    return true;
}

void ozmMaterial::CopyTo(ozmMaterial* target, bool withTextures) const
{
    if (!target || target == this)
        return;
    for (int i = 0; i < 4; ++i) {
        target->diffuse[i] = diffuse[i];
        target->ambient[i] = ambient[i];
        target->specular[i] = specular[i];
        target->emissive[i] = emissive[i];
    }
    target->power = power;
    target->opacity = opacity;
    // With withTextures the name setters below call ChooseTechnique, so the copied technique is
    // then recomputed for the target.
    target->technique = technique;
    if (withTextures) {
        // Names go first so stages that have a name but no texture still carry it; each stage that
        // has a texture is then reloaded by the texture's own name, which also becomes the
        // target's stage name.
        target->SetDiffuseTextureName(names[0].c_str());
        target->SetBumpTextureName(names[1].c_str());
        target->SetEnvironmentTextureName(names[2].c_str());
        target->SetStage3TextureName(names[3].c_str());
        if (textures[0])
            target->SetDiffuseTexture(textures[0]->GetName().c_str(), true, 0);
        if (textures[1])
            target->SetBumpTexture(textures[1]->GetName().c_str(), true, 0);
        if (textures[2])
            target->SetEnvironmentTexture(textures[2]->GetName().c_str(), true, 0);
        if (textures[3])
            target->SetStage3Texture(textures[3]->GetName().c_str(), true, 0);
    }
    // Tracks are copied whether or not textures are, including each cachedIndex.
    for (int t = 0; t < kTrackCount; ++t) {
        target->tracks[t].times = tracks[t].times;
        target->tracks[t].values = tracks[t].values;
        target->tracks[t].cachedIndex = tracks[t].cachedIndex;
    }
}

ozmWinMaterial::~ozmWinMaterial()
{
    OZM_CHECK_REFS();
}

ozmMaterial* ozmWinMaterial::Clone(bool withTextures) const
{
    // With withTextures the copy gets its textures by loading names through CopyTo, not by sharing
    // the source's pointers.
    auto* copy = new ozmWinMaterial;
    CopyTo(copy, withTextures);
    return copy;
}
