// The effect description file: line 1 and the binding keywords.
#include "engine/render/draw/ozmeffect.h"
#include "platform/gfx/gfxvertexformat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Parses the text into a fresh effect and returns it, so each case starts with no bindings.
ozmEffect Parse(const std::string& text)
{
    ozmEffect e;
    e.ParseDescription(text.data(), text.size());
    return e;
}

} // namespace

TEST(EffectDescription, FirstLineNamesTheEffectFile)
{
    ozmEffect e;
    // The first line is taken whole as the effect file name, with its space kept and the carriage
    // return dropped. The keyword on the next line gives the one binding.
    const std::string text = "shaders/my tint.fx\r\nview View\n";
    e.ParseDescription(text.data(), text.size());
    EXPECT_EQ(e.EffectFileName(), "shaders/my tint.fx");
    ASSERT_EQ(e.bindings.size(), 1u);
    EXPECT_EQ(e.bindings[0].type, kBindView);
    EXPECT_EQ(e.bindings[0].name, "View");
}

TEST(EffectDescription, KeywordsBindTheirTypes)
{
    const struct {
        const char* line;
        int type;
        const char* name;
    } cases[] = {
        {"view V", kBindView, "V"},
        {"viewdir D", kBindViewDir, "D"},
        {"invview I", kBindInvView, "I"},
        {"proj P", kBindProj, "P"},
        {"viewproj VP", kBindViewProj, "VP"},
        {"modelview MV", kBindModelView, "MV"},
        {"modelviewproj MVP", kBindModelViewProj, "MVP"},
        {"invview_pos Eye", kBindInvViewPos, "Eye"},
        {"lightdir L", kBindLightDir, "L"},
        {"time T", kBindTime, "T"},
        {"ambient A", kBindAmbient, "A"},
        {"texture_inmesh_cube Env environment", kBindTextureInMeshCube, "Env"},
    };
    // Each line is parsed after a dummy first line, since that line is always read as the file
    // name. The texture_inmesh_cube case carries a third word that does not change the binding
    // name.
    for (const auto& c : cases) {
        ozmEffect e = Parse(std::string("x.fx\n") + c.line + "\n");
        ASSERT_EQ(e.bindings.size(), 1u) << c.line;
        EXPECT_EQ(e.bindings[0].type, c.type) << c.line;
        EXPECT_EQ(e.bindings[0].name, c.name) << c.line;
    }
}

TEST(EffectDescription, WorldFormatAndConstants)
{
    // The unknown word bogus is skipped inside the format list, int is not a constant type, and a
    // constant with no name adds nothing, so only Tint and Gain become bindings.
    ozmEffect e = Parse("x.fx\n"
                        "world World 2\n"
                        "format position normal bogus texture1\n"
                        "constant float4 Tint 1 0.5\n"
                        "constant float Gain 3\n"
                        "constant int Nope 3\n"
                        "constant float\n");
    EXPECT_EQ(e.worldName, "World");
    EXPECT_EQ(e.worldCount, 2);
    EXPECT_EQ(e.formatMask, static_cast<uint32_t>(gfx::VF_POSITION | gfx::VF_NORMAL | gfx::VF_TEXTURE1));
    ASSERT_EQ(e.bindings.size(), 2u);
    EXPECT_EQ(e.bindings[0].type, kBindFloat4);
    EXPECT_EQ(e.bindings[0].values[0], 1.0f);
    EXPECT_EQ(e.bindings[0].values[1], 0.5f);
    // Tint gives only two numbers, and the missing components stay 0.
    EXPECT_EQ(e.bindings[0].values[2], 0.0f);
    EXPECT_EQ(e.bindings[0].values[3], 0.0f);
    EXPECT_EQ(e.bindings[1].type, kBindFloat);
    EXPECT_EQ(e.bindings[1].values[0], 3.0f);

    // A world count of 0, or none at all, becomes 1.
    EXPECT_EQ(Parse("x.fx\nworld W 0\n").worldCount, 1);
    EXPECT_EQ(Parse("x.fx\nworld W\n").worldCount, 1);
    // A second format line replaces the first mask rather than adding to it.
    EXPECT_EQ(Parse("x.fx\nformat position\nformat normal\n").formatMask,
              static_cast<uint32_t>(gfx::VF_NORMAL));
}

TEST(EffectDescription, UnknownWordsAreSkippedOneByOne)
{
    // "hello there" are two unknown words; "view" after them on the same line is a keyword.
    ozmEffect e = Parse("x.fx\nhello there view V\nproj\nambient A\n");
    // The parameter is not taken from the next line, so proj stays unbound there and ambient A
    // still binds.
    ASSERT_EQ(e.bindings.size(), 2u) << "proj without a parameter adds nothing";
    EXPECT_EQ(e.bindings[0].type, kBindView);
    EXPECT_EQ(e.bindings[1].type, kBindAmbient);
}

TEST(EffectDescription, TexturesSpotlightsAndStages)
{
    // A texture file name runs to the end of its line. The inner space is kept, while the double
    // space before the name and the trailing space and carriage return are not.
    ozmEffect e = Parse("x.fx\n"
                        "texture Diffuse  textures/brick wall.tga \r\n"
                        "texture_cube Sky sky.dds\n"
                        "texture_inmesh Diffuse shiny\n"
                        "texture_inmesh Bump bump\n"
                        "spotlight_infinite Colour Dir Half\n"
                        "spotlight_infinite Colour2\n");
    ASSERT_EQ(e.bindings.size(), 6u);
    EXPECT_EQ(e.bindings[0].type, kBindTexture);
    EXPECT_EQ(e.bindings[0].textureFile, "textures/brick wall.tga");
    EXPECT_EQ(e.bindings[1].type, kBindTextureCube);
    EXPECT_EQ(e.bindings[1].textureFile, "sky.dds");
    // texture_inmesh stage words map to numbers: bump gives 1, and shiny, being unknown, falls
    // back to 0.
    EXPECT_EQ(e.bindings[2].stage, 0) << "an unknown stage counts as diffuse";
    EXPECT_EQ(e.bindings[3].stage, 1);
    EXPECT_EQ(e.bindings[4].second, "Dir");
    EXPECT_EQ(e.bindings[4].third, "Half");
    EXPECT_TRUE(e.bindings[5].second.empty());
}

TEST(EffectDescription, StringsAreBounded)
{
    const std::string huge(5000, 'a');
    ozmEffect e = Parse(huge + "\nview " + huge + "\ntexture T " + huge + "\n");
    // File names, parameter names and texture files are each cut to 255 characters rather than
    // rejected.
    EXPECT_EQ(e.EffectFileName().size(), 255u);
    ASSERT_EQ(e.bindings.size(), 2u);
    EXPECT_EQ(e.bindings[0].name.size(), 255u);
    EXPECT_EQ(e.bindings[1].textureFile.size(), 255u);
}

TEST(EffectDescription, EmptyAndOddInput)
{
    EXPECT_TRUE(Parse("").bindings.empty());
    EXPECT_EQ(Parse("only.fx").EffectFileName(), "only.fx");
    // The 13 characters put a NUL where the view parameter would be; the test asks only that
    // parsing survives it.
    const std::string nul("a.fx\nview \0X\n", 13);
    EXPECT_NO_FATAL_FAILURE(Parse(nul));
}
