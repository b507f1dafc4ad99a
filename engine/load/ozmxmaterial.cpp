/*
 * Makes a new engine material from one read .X material, copying its colours, power and texture
 * name; a referenced material returns at once with the engine's defaults untouched.
 */
#include "engine/load/ozmxmaterial.h"

ozmWinMaterial* MakeXMaterial(const ozmXMaterial& source)
{
    auto* material = new ozmWinMaterial();
    if (source.isReference)
        return material;
    for (int i = 0; i < 4; ++i)
        material->diffuse[i] = source.diffuse[i];
    material->SetPower(source.power);
    material->SetSpecular(source.specular[0], source.specular[1], source.specular[2]);
    material->SetEmissive(source.emissive[0], source.emissive[1], source.emissive[2]);
    material->SetAmbientLevel(0.0f);
    if (!source.textureName.empty())
        material->SetDiffuseTexture(source.textureName.c_str(), true, 0);
    return material;
}
