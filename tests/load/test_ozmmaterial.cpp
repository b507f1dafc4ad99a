/*
 * Tests ozmWinMaterial against a texture manager that makes FakeTextures instead of device
 * textures. The technique and the environment coordinate set must follow which stages are set and
 * the device abilities in the global material services. Stage textures must follow the material's
 * references, textures loaded by name must be shared, and texture lists must become timed
 * sequences, without a long list of missing names asking the file system more. Equals and Clone
 * are checked last. The fixture saves the global texture environment and services in SetUp and
 * restores them in TearDown, since every test changes them.
 */
#include "engine/core/ozmenginecore.h"
#include "engine/load/ozmbmpwriter.h"
#include "engine/load/ozmimagefile.h"
#include "engine/render/material/ozmmaterial.h"
#include "engine/render/material/ozmmaterialtextures.h"
#include "engine/render/material/ozmtexturemanager.h"
#include "imagetestutil.h"
#include "platform/system/pathresolve.h"
#include "testsupport/reportwatcher.h"
#include "testsupport/testsupport.h"
#include "texturetestutil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class Material : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Readers must be registered before any .bmp can be loaded. Six small BMPs are written
        // into the temp folder, and the texture folder is pointed at it so bare names resolve
        // there.
        ozmRegisterStandardImageReaders();
        savedEnv = ozmGetTextureEnvironment();
        savedServices = ozmGetMaterialServices();
        for (const char* name : {"wall.bmp", "env.bmp", "detail.bmp", "a.bmp", "b.bmp", "c.bmp"})
            WriteBmp((dir / name));
        ozmGetTextureEnvironment().textureFolder = dir.Path().string();
        manager.SetTextureFactory(&FakeTexture::Make);
        ozmGetMaterialServices().hasEngine = true;
        ozmGetMaterialServices().multitexture = true;
        ozmGetMaterialServices().bumpSupport = false;
    }
    void TearDown() override
    {
        ozmGetTextureEnvironment() = savedEnv;
        ozmGetMaterialServices() = savedServices;
    }
    void WriteBmp(const std::string& path, int width = 2)
    {
        // A 24-bit BMP, two pixels high, whose width can be chosen so frames can be told apart
        // later by width alone.
        auto img = imgtest::MakeImage(width, 2, imgtest::Busy);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ozmWriteBmp(*img, {24, false, false}, bytes));
        zmtest::WriteBytes(path, bytes.data(), bytes.size());
    }
    // A texture object held only by the caller.
    static ozmTextureBase* Loose(const char* name)
    {
        // Made straight from the factory, not through the manager, so the manager never shares it.
        ozmTextureBase* t = FakeTexture::Make();
        t->SetName(name);
        return t;
    }

    zmtest::ReportWatcher watcher;
    zmtest::TempDir dir;
    ozmTextureEnvironment savedEnv;
    ozmMaterialServices savedServices;
    ozmTextureManager manager;
};

// Names set with the Set...Name calls are not loaded here; "bump.bmp" is not even on disk. 'E'
// assigns a texture object. From the table: "dbe" without bump support gives the same technique 2
// and set 1 as "dE", while with bump support "db" gives 5 and "dbe" 6. Without multitexture, "dE",
// "d3e" and "d3E" switch to techniques 7, 8 and 9, with set 0.
TEST_F(Material, TechniqueFromStagesAndDeviceAbilities)
{
    // Stages: d diffuse name, b bump name, 3 detail name, e environment name, E environment object.
    struct Case {
        const char* stages;
        bool multi;
        bool bumpSupport;
        int technique;
        int envSet;
    } cases[] = {
        {"", true, false, 10, 0},    {"e", true, false, 1, 0},   {"d", true, false, 0, 0},
        {"dE", true, false, 2, 1},   {"dE", false, false, 7, 0}, {"d3e", true, false, 3, 0},
        {"d3e", false, false, 8, 0}, {"d3E", true, false, 4, 2}, {"d3E", false, false, 9, 0},
        {"dbe", true, false, 2, 1},  {"db", true, true, 5, 0},   {"dbe", true, true, 6, 1},
        {"d", false, false, 0, 0},   {"e", false, false, 1, 0},  {"", false, false, 10, 0},
        {"d3", true, false, 3, 0},
    };
    for (const Case& c : cases) {
        ozmGetMaterialServices().multitexture = c.multi;
        ozmGetMaterialServices().bumpSupport = c.bumpSupport;
        auto* m = new ozmWinMaterial;
        const std::string s = c.stages;
        if (s.find('d') != std::string::npos)
            m->SetDiffuseTextureName("wall.bmp");
        if (s.find('b') != std::string::npos)
            m->SetBumpTextureName("bump.bmp");
        if (s.find('3') != std::string::npos)
            m->SetStage3TextureName("detail.bmp");
        if (s.find('e') != std::string::npos)
            m->SetEnvironmentTextureName("env.bmp");
        if (s.find('E') != std::string::npos)
            m->AssignStageTexture(OZM_STAGE_ENVIRONMENT, Loose("env.bmp"));
        EXPECT_EQ(m->technique, c.technique) << c.stages << " multi " << c.multi << " bump " << c.bumpSupport;
        EXPECT_EQ(m->texCoordSets[OZM_STAGE_ENVIRONMENT], c.envSet) << c.stages;
        // Release(true) ends the single reference taken by new.
        m->Release(true);
    }
}

TEST_F(Material, WithoutAnEngineTheTechniqueStays)
{
    ozmGetMaterialServices().hasEngine = false;
    auto* m = new ozmWinMaterial;
    m->SetDiffuseTextureName("wall.bmp");
    // Without an engine the name is stored, but the technique keeps its no-texture value.
    EXPECT_EQ(m->technique, kOzmNoTextureTechnique);
    m->Release(true);
}

TEST_F(Material, StageTexturesFollowTheMaterialsReferences)
{
    auto* m = new ozmWinMaterial;
    m->AddRef(2); // held three times
    ozmTextureBase* t = Loose("a.bmp");
    t->AddRef(1); // the test keeps one of its own
    m->AssignDiffuseTexture(t);
    // One reference on the texture for each reference on the material.
    EXPECT_EQ(t->refCount, 4); // test + three for the material
    t->AddRef(1);
    m->AssignDiffuseTexture(t); // the same again: the extra reference is dropped
    EXPECT_EQ(t->refCount, 4);
    m->Release(true);
    // Each release or AddRef on the material moves the texture's count by one, until the final
    // release leaves only the test's own reference.
    EXPECT_EQ(t->refCount, 3);
    m->AddRef(1);
    EXPECT_EQ(t->refCount, 4);
    m->Release(true);
    m->Release(true);
    m->Release(true); // gone
    EXPECT_EQ(t->refCount, 1);
    t->Release(true);
}

TEST_F(Material, LoadsStageTexturesThroughTheManager)
{
    auto* m = new ozmWinMaterial;
    EXPECT_TRUE(m->SetDiffuseTexture("wall.bmp", false, 0));
    ASSERT_NE(m->GetStageTexture(OZM_STAGE_DIFFUSE), nullptr);
    EXPECT_EQ(m->technique, 0);
    // Another material asking for the same name shares the texture.
    auto* other = new ozmWinMaterial;
    // Name lookup ignores case, so "WALL.bmp" finds the texture loaded for "wall.bmp" and adds a
    // reference instead of loading it again.
    EXPECT_TRUE(other->SetDiffuseTexture("WALL.bmp", false, 0));
    EXPECT_EQ(other->GetStageTexture(OZM_STAGE_DIFFUSE), m->GetStageTexture(OZM_STAGE_DIFFUSE));
    EXPECT_EQ(m->GetStageTexture(OZM_STAGE_DIFFUSE)->refCount, 2);

    // A missing file fails and leaves the stage empty.
    EXPECT_FALSE(m->SetEnvironmentTexture("missing.bmp", false, 0));
    EXPECT_EQ(m->GetStageTexture(OZM_STAGE_ENVIRONMENT), nullptr);
    // nullptr clears the stage and drops this material's reference, so the other material is left
    // as sole holder.
    EXPECT_TRUE(m->SetDiffuseTexture(nullptr, false, 0));
    EXPECT_EQ(m->GetStageTexture(OZM_STAGE_DIFFUSE), nullptr);
    EXPECT_EQ(other->GetStageTexture(OZM_STAGE_DIFFUSE)->refCount, 1);
    m->Release(true);
    other->Release(true);
}

TEST_F(Material, TextureListsMakeAThreeFrameSequence)
{
    // Tabs, line ends and leading spaces all separate names, giving three frames of 1/30 s each.
    zmtest::WriteText(dir / "anim.ifl", "a.bmp\tb.bmp\n  c.bmp\n");
    auto* m = new ozmWinMaterial;
    EXPECT_TRUE(m->SetDiffuseTexture("anim.ifl", false, 0));
    EXPECT_EQ(watcher.Count("Could Not Load Texture"), 0);
    ozmTextureSequence* seq = manager.Sequences().head;
    ASSERT_NE(seq, nullptr);
    ASSERT_EQ(seq->frames.size(), 3u);
    for (const auto& f : seq->frames)
        EXPECT_NEAR(f.duration, 1.0f / 30.0f, 1e-6f);
    // The sequence is tied to the material, and its first frame is put on the diffuse stage at
    // once.
    EXPECT_EQ(seq->material, m);
    ASSERT_NE(m->GetStageTexture(OZM_STAGE_DIFFUSE), nullptr);
    EXPECT_EQ(m->GetStageTexture(OZM_STAGE_DIFFUSE), seq->frames[0].texture);
    EXPECT_EQ(m->technique, 0);

    // Frames change after their 1/30 s of frame time.
    watcher.Engine().GetTimer().delta = 0.02f;
    manager.UpdateSequences();
    EXPECT_EQ(m->GetStageTexture(OZM_STAGE_DIFFUSE), seq->frames[0].texture);
    manager.UpdateSequences();
    EXPECT_EQ(m->GetStageTexture(OZM_STAGE_DIFFUSE), seq->frames[1].texture);

    auto* missing = new ozmWinMaterial;
    // A missing list fails even with an upper-case extension, and leaves no stage name behind.
    EXPECT_FALSE(missing->SetDiffuseTexture("nothere.IFL", false, 0));
    EXPECT_TRUE(missing->GetStageName(OZM_STAGE_DIFFUSE).empty());
    missing->Release(true);
    manager.Clear();
    m->Release(true);
}

TEST_F(Material, ALongListOfMostlyMissingPicturesAsksTheFileSystemNoMoreThanAShortOne)
{
    // The pictures lie in "Fire", each as wide as its number; the list writes their folder and
    // names in other cases and with either slash. Two files differ only in case: the one that
    // sorts first is taken.
    std::filesystem::create_directories(dir.Path() / "Fire");
    for (int k = 1; k <= 4; ++k)
        WriteBmp((dir / ("Fire/Flame0" + std::to_string(k) + ".bmp")), k);
    WriteBmp((dir / "Fire/spark.bmp"), 7);
    // Only the case differs between these two, so whether width 7 or 8 is read back shows which
    // one the lookup chose.
    WriteBmp((dir / "Fire/SPARK.bmp"), 8);
    const char* const spellings[] = {"FIRE/flame0%d.BMP", "fire\\FLAME0%d.bmp", "Fire/Flame0%d.bmp"};

    // Loads a list of that many entries, nine in ten of them missing; the questions it asked.
    const auto load = [&](int entries) -> uint64_t {
        std::string list;
        std::vector<int> widths; // of the frames the list should make, in order
        for (int i = 0; i < entries; ++i) {
            char word[64];
            // Every tenth entry is a flame: k runs 1 to 4 and the spelling cycles through the
            // three forms. For example, i = 10 gives "fire\FLAME02.bmp", expected width 2, and i =
            // 20 gives "Fire/Flame03.bmp", width 3. Entries ending in 5 name the spark, expected
            // width 8; all others name files that do not exist.
            if (i % 10 == 0) {
                const int k = i / 10 % 4 + 1;
                std::snprintf(word, sizeof word, spellings[i / 10 % 3], k);
                widths.push_back(k);
            } else if (i % 10 == 5) {
                std::snprintf(word, sizeof word, "fire/Spark.bmp");
                widths.push_back(8);
            } else {
                std::snprintf(word, sizeof word, i % 2 ? "fire/gone%d.bmp" : "Gone\\GONE%d.TGA", i);
            }
            list += word;
            // Every seventh entry ends a line, so both separators appear throughout.
            list += i % 7 ? " " : "\n";
        }
        zmtest::WriteText(dir / "long.ifl", list);
        auto* m = new ozmWinMaterial;
        // Counts the file-system questions asked by this load alone.
        const uint64_t before = platform::PathQuestionsAsked();
        EXPECT_TRUE(m->SetDiffuseTexture("long.ifl", false, 0));
        const uint64_t asked = platform::PathQuestionsAsked() - before;
        const ozmTextureSequence* seq = manager.Sequences().head;
        EXPECT_NE(seq, nullptr);
        // Missing names make no frame, so the sequence holds exactly the found entries, in list
        // order.
        EXPECT_EQ(seq ? seq->frames.size() : 0u, widths.size());
        for (size_t i = 0; seq && i < widths.size() && i < seq->frames.size(); ++i) {
            const ozmImage* image = seq->frames[i].texture ? seq->frames[i].texture->GetImage() : nullptr;
            EXPECT_EQ(image ? image->width[0] : 0, widths[i]) << "frame " << i;
        }
        manager.Clear();
        m->Release(true);
        return asked;
    };
    const uint64_t shortList = load(300);
    // Ten times the entries, with the same folder and the same found files, must ask exactly as
    // many questions as the short list.
    EXPECT_EQ(load(3000), shortList) << "every missing name asked the file system again";
}

TEST_F(Material, EqualsComparesNamesExactly)
{
    auto* a = new ozmWinMaterial;
    auto* b = new ozmWinMaterial;
    a->SetDiffuseTextureName("Wall.bmp");
    b->SetDiffuseTextureName("Wall.bmp");
    EXPECT_TRUE(a->Equals(b));
    b->SetDiffuseTextureName("wall.bmp");
    // Texture names compare with case, unlike the manager's lookup. A null material never equals,
    // and one differing diffuse component is enough to differ.
    EXPECT_FALSE(a->Equals(b));
    EXPECT_FALSE(a->Equals(nullptr));
    b->SetDiffuseTextureName("Wall.bmp");
    b->diffuse[3] = 0.5f;
    EXPECT_FALSE(a->Equals(b));
    a->Release(true);
    b->Release(true);
}

TEST_F(Material, CopiesWithAndWithoutTextures)
{
    auto* a = new ozmWinMaterial;
    a->SetDiffuse(1, 0, 0);
    a->SetOpacity(0.5f);
    ASSERT_TRUE(a->SetDiffuseTexture("wall.bmp", false, 0));
    a->tracks[12].AddKey(0, 0.25f);
    // Without textures the copy has no stage name or texture, yet keeps the colour and the added
    // animation key.
    ozmMaterial* bare = a->Clone(false);
    EXPECT_EQ(bare->technique, 0);
    EXPECT_TRUE(bare->GetStageName(OZM_STAGE_DIFFUSE).empty());
    EXPECT_EQ(bare->GetStageTexture(OZM_STAGE_DIFFUSE), nullptr);
    EXPECT_EQ(bare->diffuse[0], 1.0f);
    EXPECT_EQ(bare->tracks[12].KeyCount(), 1);
    ozmMaterial* full = a->Clone(true);
    // With textures the copy holds the same texture object, not a reloaded one.
    EXPECT_EQ(full->GetStageTexture(OZM_STAGE_DIFFUSE), a->GetStageTexture(OZM_STAGE_DIFFUSE));
    EXPECT_EQ(full->opacity, 0.5f);
    bare->Release(true);
    full->Release(true);
    a->Release(true);
}

} // namespace
