// The cast: actors stand on their marks on the ground and follow a moving mark, characters are
// chosen from the catalogue (and from a saved take), failed changes keep the character, texture
// sets switch, and names that would leave their folder are refused.
#include "app/videoscenefixture.h"

#include "app/project/takefileio.h"
#include "engine/core/ozmfile.h"
#include "engine/core/ozmframe.h"
#include "engine/render/mesh/ozmmesh.h"
#include "engine/render/texture/ozmtexture.h"
#include "engine/shell/ozmengine.h"

#include <cstring>

#include <filesystem>

using namespace zmtest;

namespace {

// Reads elements 12 to 14, where these matrices hold the translation.
ozmVector3 Translation(const ozmMatrix& m)
{
    return {m.m[12], m.m[13], m.m[14]};
}

} // namespace

TEST_F(VideoSceneTest, EveryActorStandsOnItsMarkAndFollowsItWhenItMoves)
{
    LocationSpec spec;
    spec.marks = {
        {"kv_left", {-250, 0, 0}}, {"kv_right", {200, 0, 300}, 150.0f}, {"kv_dancer2_wh2", {0, 0, 500}}};
    WriteLocation("stage", spec);
    for (const char* name : {"kv_left", "kv_right", "kv_dancer2_wh2"})
        WriteActor(name);
    VideoScene scene;
    ASSERT_TRUE(scene.Load("stage"));
    ASSERT_EQ(scene.ActorCount(), 3);
    struct Case {
        float seconds;
        float rightX; // the moving mark goes from 200 to 350 over frames 1 to 60
    };
    // At 1 s the moving mark has covered 30 of its 59 frame steps, so x = 200 + 150 * 30 / 59,
    // about 276.3.
    for (const Case& c : {Case{0.0f, 200.0f}, Case{1.0f, 200.0f + 150.0f * 30.0f / 59.0f}}) {
        SCOPED_TRACE(c.seconds);
        scene.SetAnimationTime(c.seconds);
        // Rendering updates the world matrices that the checks below read.
        ASSERT_TRUE(scene.Render(nullptr, nullptr));
        const ozmVector3 marks[3] = {{-250, 0, 0}, {c.rightX, 0, 300}, {0, 0, 500}};
        for (int i = 0; i < 3; ++i) {
            const ozmVector3 at = Translation(scene.GetActor(i)->GetTopFrame()->worldMatrix);
            EXPECT_NEAR((at - marks[i]).Length(), 0.0f, 0.05f) << scene.cast[static_cast<size_t>(i)].key;
            EXPECT_NEAR(at.y, 0.0f, 1e-3f) << "on the ground";
        }
    }
    app.engine.renderer.FreeLists();
    // The quarter-turned key faces along x: its forward row is the world's x axis (or -x).
    const ozmMatrix& turned = scene.GetActor(2)->GetTopFrame()->worldMatrix;
    // m[8] is the x part of the third row; ±1 means that row lies along x. The unturned first
    // actor instead has m[10] at ±1, along z.
    EXPECT_NEAR(std::fabs(turned.m[8]), 1.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(scene.GetActor(0)->GetTopFrame()->worldMatrix.m[10]), 1.0f, 1e-4f);
}

TEST_F(VideoSceneTest, CharactersComeFromTheCatalogueAndASavedTakeKeepsThem)
{
    LocationSpec spec;
    spec.marks = {{"kv_a", {-100, 0, 0}}, {"kv_b", {100, 0, 0}}};
    WriteLocation("club", spec);
    for (const char* name : {"kv_a", "kv_a_alt", "kv_b"})
        WriteActor(name);
    // Two groups, each closed by ".": kv_a and kv_a_alt under key _i_attach_kv_a, and kv_b under
    // _i_attach_kv_b.
    SetCatalogue("Actors kv_a kv_a_alt $_i_attach_kv_a . kv_b $_i_attach_kv_b .");

    {
        VideoScene scene;
        scene.project.actors = &actors;
        ASSERT_TRUE(scene.Load("club"));
        EXPECT_EQ(scene.cast[0].lookName, "kv_a") << "the group's first item";
        EXPECT_NE(std::string(scene.GetActor(0)->model->GetName()).find("actors/kv_a/"), std::string::npos);
    }

    // A take whose actor file names the group's second item loads that item.
    const std::string saved = dir / "saved";
    std::filesystem::create_directories(saved);
    TakePlace place{saved, 3, 2, "korvane"};
    // A count of 2, then one line per mark: key and look, with "(1)" giving the variant.
    ASSERT_TRUE(WriteTakeFile(GetTakeFilePath(place, "actor", "club"), "2\nkv_a kv_a_alt(1)\nkv_b kv_b\n"));
    VideoScene scene;
    scene.project.actors = &actors;
    scene.project.take = place;
    ASSERT_TRUE(scene.Load("club"));
    EXPECT_EQ(scene.cast[0].lookName, "kv_a_alt");
    EXPECT_EQ(scene.cast[0].variant, 1);
    EXPECT_NE(std::string(scene.GetActor(0)->model->GetName()).find("actors/kv_a_alt/"), std::string::npos);
    // The catalogue group also records index 1, the item the take chose.
    EXPECT_EQ(actors.FindGroupByKey("_i_attach_kv_a")->chosen, 1);
}

TEST_F(VideoSceneTest, AFailedCharacterChangeKeepsTheCharacter)
{
    LocationSpec spec;
    spec.marks = {{"kv_a", {0, 0, 0}}, {"kv_none", {200, 0, 0}}};
    WriteLocation("club", spec);
    WriteActor("kv_a");
    WriteActor("kv_other");
    VideoScene scene;
    ASSERT_TRUE(scene.Load("club"));
    ASSERT_NE(scene.GetActor(0), nullptr);
    // kv_none has no actor file, so the second cast place loads no actor.
    ASSERT_EQ(scene.GetActor(1), nullptr);
    const ozmFile* before = scene.GetActor(0)->model;

    struct Case {
        int index;
        const char* name;
        bool result;
        const char* look0;
        const char* look1;
    };
    // The cases run in order on one scene, so each starts from the state the one before left. A
    // failed change keeps an existing look but leaves "-" where no actor was loaded. Names with
    // ".." or a backslash, and indexes outside the cast, are refused.
    const Case cases[] = {
        {0, "kv_missing", false, "kv_a", "kv_none"}, // kept, not "-"
        {1, "kv_missing", false, "kv_a", "-"},       // nothing there before
        {0, "../kv_other", false, "kv_a", "-"},      // refused before any folder is made
        {0, "kv\\other", false, "kv_a", "-"},
        {2, "kv_other", false, "kv_a", "-"}, // no such cast place
        {-1, "kv_other", false, "kv_a", "-"},
        {1, "kv_other", true, "kv_a", "kv_other"},
    };
    // Set by hand, so the first case can show that a failure keeps the look already named.
    scene.cast[1].lookName = "kv_none";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scene.AddActor(c.index, c.name), c.result);
        EXPECT_EQ(scene.cast[0].lookName, c.look0);
        EXPECT_EQ(scene.cast[1].lookName, c.look1);
    }
    EXPECT_EQ(scene.GetActor(0)->model, before) << "the first actor's model stayed";
    EXPECT_NE(scene.GetActor(1), nullptr);
    EXPECT_EQ(app.engine.textureFolder.find(".."), std::string::npos);
}

TEST_F(VideoSceneTest, LookNamesFromTakeFilesNeverReachAFolder)
{
    LocationSpec spec;
    spec.marks = {{"kv_a", {0, 0, 0}}};
    WriteLocation("club", spec);
    WriteActor("kv_a");
    const std::string saved = dir / "saved";
    std::filesystem::create_directories(saved);
    TakePlace place{saved, 3, 1, "korvane"};
    // Each word is written as kv_a's look in the take file. Every one is refused: the scene keeps
    // kv_a, and the texture folder never holds "..".
    for (const char* word : {"../kv_a", "kv_a/../../x", "..", "a\\b"}) {
        SCOPED_TRACE(word);
        ASSERT_TRUE(
            WriteTakeFile(GetTakeFilePath(place, "actor", "club"), std::string("1\nkv_a ") + word + "\n"));
        VideoScene scene;
        scene.project.take = place;
        ASSERT_TRUE(scene.Load("club"));
        EXPECT_EQ(scene.cast[0].lookName, "kv_a");
        EXPECT_EQ(app.engine.textureFolder.find(".."), std::string::npos);
    }
}

TEST_F(VideoSceneTest, TextureSetsSwitchTheLoadedActorsTextures)
{
    LocationSpec spec;
    spec.marks = {{"kv_a", {0, 0, 0}}};
    WriteLocation("club", spec);
    // Two texture sets for the body; the first texel of each is checked below.
    WriteActor("kv_a", {0xFFE02020, 0xFF2020E0, {}, 200.0f});
    VideoScene scene;
    ASSERT_TRUE(scene.Load("club"));
    struct Case {
        const char* key;
        int set;
        bool result;
    };
    // The key matches case-insensitively, so "KV_A" succeeds. An unknown key or one containing
    // ".." fails and leaves the textures as they were.
    const Case cases[] = {{"kv_a", 2, true}, {"KV_A", 1, true}, {"kv_b", 2, false}, {"../kv_a", 2, false}};
    auto bodyColour = [&]() -> uint32_t {
        auto* mesh = dynamic_cast<ozmMeshBase*>(scene.GetActor(0)->FindFrame("body")->GetMesh(0));
        auto* texture = dynamic_cast<ozmTexture*>(mesh->GetMaterial()->GetStageTexture(0));
        // 0 when there is no texture or its pixels cannot be read back.
        if (!texture || !texture->ReadBack())
            return 0;
        uint32_t texel = 0;
        std::memcpy(&texel, texture->GetImage()->pixels, 4);
        // Masks off the top byte, so only the low 24 bits are compared.
        return texel & 0xFFFFFF;
    };
    EXPECT_EQ(bodyColour(), 0xE02020u);
    // After each case in turn: set 2, set 1, then unchanged twice.
    const uint32_t colours[] = {0x2020E0, 0xE02020, 0xE02020, 0xE02020};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(scene.SetActorTextureSet(c.key, c.set), c.result);
        if (c.result) {
            // A successful switch points the texture folder at the key as given and the set
            // number, e.g. ".../KV_A/set1".
            EXPECT_NE(app.engine.textureFolder.find(std::string("art/textures/actors/") + c.key + "/set" +
                                                    std::to_string(c.set)),
                      std::string::npos);
        }
        EXPECT_EQ(bodyColour(), colours[n++]);
    }
}
