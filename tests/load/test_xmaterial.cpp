// .X materials as the engine's materials.
#include "engine/load/ozmxmaterial.h"
#include "engine/load/ozmxreader.h"
#include "engine/render/material/ozmtexturemanager.h"
#include "xtestsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the texture loads a material asks for; the load itself finds nothing.
class TextureLoadRecorder : public ozmTextureManager {
public:
    // Remembers whichever texture manager was installed before, so the destructor can put it back
    // when the recorder goes out of scope at the end of a test.
    TextureLoadRecorder() : saved_(ozmGetTextureManager())
    {
        // The list is a function-level static that outlives every recorder, so it is emptied here;
        // without this a test would also see the loads of the tests run before it.
        loads().clear();
        ozmSetTextureManager(this);
    }
    ~TextureLoadRecorder() override { ozmSetTextureManager(saved_); }
    // Records the load as the name, then " recreate" when recreate is set, then the flags; for
    // example "wall.bmp" with recreate set and flags 0 gives "wall.bmp recreate flags 0".
    // Returning nullptr means no texture object is ever made.
    ozmTextureBase* Load(const char* name, int32_t, uint32_t flags, bool recreate, bool) override
    {
        loads().push_back(std::string(name) + (recreate ? " recreate" : "") + " flags " +
                          std::to_string(flags));
        return nullptr;
    }
    // One list shared by all recorders, read through the class name after the material is built.
    static std::vector<std::string>& loads()
    {
        static std::vector<std::string> list;
        return list;
    }

private:
    // The manager in place before this recorder, restored by the destructor.
    ozmTextureManager* saved_;
};

// The source sets no ambient colour, so the made material is expected to report zero ambient while
// every colour the source does set, and the power, come through unchanged.
TEST(XMaterial, ColoursPowerAndTextureAsTheFileGivesThem)
{
    TextureLoadRecorder recorder;
    ozmXMaterial source;
    source.diffuse[0] = 0.9f;
    source.diffuse[1] = 0.8f;
    source.diffuse[2] = 0.7f;
    source.diffuse[3] = 0.5f;
    source.power = 12.0f;
    source.specular[0] = 0.1f;
    source.specular[1] = 0.2f;
    source.specular[2] = 0.3f;
    source.emissive[2] = 0.4f;
    source.textureName = "wall.bmp";
    ozmWinMaterial* material = MakeXMaterial(source);
    EXPECT_EQ(material->diffuse[0], 0.9f);
    EXPECT_EQ(material->diffuse[3], 0.5f);
    EXPECT_EQ(material->power, 12.0f);
    EXPECT_EQ(material->specular[2], 0.3f);
    EXPECT_EQ(material->emissive[2], 0.4f);
    EXPECT_EQ(material->ambient[0], 0.0f);
    EXPECT_EQ(material->ambient[2], 0.0f);
    EXPECT_EQ(material->GetStageName(OZM_STAGE_DIFFUSE), "wall.bmp");
    // Exactly one load is asked for, with recreate set and flags 0.
    EXPECT_EQ(TextureLoadRecorder::loads(), std::vector<std::string>{"wall.bmp recreate flags 0"});
    material->Release(true);
}

// A reference material carries only its name, so the made material must equal a
// default-constructed one and ask for no texture.
TEST(XMaterial, ReferenceKeepsTheDefaultsAndLoadsNothing)
{
    TextureLoadRecorder recorder;
    ozmXMaterial source;
    source.name = "Shared";
    source.isReference = true;
    ozmWinMaterial* material = MakeXMaterial(source);
    // A fresh default material made only for the comparison and released right after it.
    auto* defaults = new ozmWinMaterial();
    EXPECT_TRUE(material->Equals(defaults));
    defaults->Release(true);
    EXPECT_TRUE(TextureLoadRecorder::loads().empty());
    material->Release(true);
}

TEST(XMaterial, OnlyTheFirstTextureOfAFileMaterialIsLoaded)
{
    TextureLoadRecorder recorder;
    // A single-triangle mesh whose one material holds two TextureFilename entries; only the first
    // should reach the material and the texture manager.
    const std::string text =
        "xof 0303txt 0032\nFrame F { Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n"
        " MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;;\n"
        "  TextureFilename { \"first.tga\"; } TextureFilename { \"second.tga\"; } } } } }\n";
    ozmXModel model;
    ASSERT_TRUE(ReadXText(reinterpret_cast<const uint8_t*>(text.data()), text.size(), model));
    ozmWinMaterial* material = MakeXMaterial(model.frames[0].meshes[0].materials[0]);
    EXPECT_EQ(material->GetStageName(OZM_STAGE_DIFFUSE), "first.tga");
    EXPECT_EQ(TextureLoadRecorder::loads(), std::vector<std::string>{"first.tga recreate flags 0"});
    material->Release(true);
}

} // namespace
