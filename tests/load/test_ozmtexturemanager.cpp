/*
 * Tests for the texture manager: loads are shared by name when case and slash kind differ,
 * registered names are made unique, device textures are restored past failures, failed loads are
 * reported, sequences step through frames, and changes of modulation mark the stage cache. The
 * fixture writes six 2 x 2 BMPs into folders a and b, points the texture folder at a and has the
 * manager make FakeTexture objects, whose counters the tests read. Reports gathers the engine's
 * report lines into one string for the tests to search, and TearDown puts the texture environment
 * back.
 */
#include "engine/core/ozmenginecore.h"
#include "engine/load/ozmbmpwriter.h"
#include "engine/load/ozmimagefile.h"
#include "engine/render/draw/ozmstagecache.h"
#include "engine/render/material/ozmmaterial.h"
#include "engine/render/material/ozmtexturemanager.h"
#include "imagetestutil.h"
#include "testsupport/testsupport.h"
#include "texturetestutil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Collects report lines instead of printing them.
class Reports : public ozmEngineErrorHandler {
public:
    // Each line given to DebugOutput is appended with no separator, so tests search or count
    // phrases in this one string.
    std::string text;
    void DebugOutput(const char* line) override { text += line; }

protected:
    // Left empty so a failure report never opens a dialog while the tests run.
    void ShowMessageBox(const char*) override {}
};

class TextureManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        ozmRegisterStandardImageReaders();
        saved = ozmGetTextureEnvironment();
        // The engine is handed this handler; the fixture keeps only the raw pointer so it can read
        // the gathered text.
        reports = new Reports;
        engine.SetErrorHandler(reports);
        std::filesystem::create_directories(dir.Path() / "a");
        std::filesystem::create_directories(dir.Path() / "b");
        // wall.bmp exists in both a and b so a folder change gives a different file under the same
        // name; f0 to f2 are the sequence frames.
        for (const char* name :
             {"a/wall.bmp", "a/floor.bmp", "b/wall.bmp", "a/f0.bmp", "a/f1.bmp", "a/f2.bmp"})
            WriteBmp(dir / name);
        ozmGetTextureEnvironment().textureFolder = dir / "a";
        manager.SetTextureFactory(&FakeTexture::Make);
    }
    void TearDown() override { ozmGetTextureEnvironment() = saved; }

    void WriteBmp(const std::string& path)
    {
        auto img = imgtest::MakeImage(2, 2, imgtest::Busy);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ozmWriteBmp(*img, {24, false, false}, bytes));
        zmtest::WriteBytes(path, bytes.data(), bytes.size());
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        // Walks the manager's linked entries from head; the expected vectors in these tests list
        // the entries in the order they were registered.
        for (ozmTextureEntry* e = manager.Entries().head; e; e = e->next)
            names.push_back(e->name);
        return names;
    }

    ozmEngineCore engine;
    Reports* reports = nullptr;
    zmtest::TempDir dir;
    ozmTextureEnvironment saved;
    ozmTextureManager manager;
};

TEST_F(TextureManager, NamesEqualIgnoresCaseAndSlashKind)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"maps/Wall.bmp", "MAPS\\wall.BMP", true},
        {"", "", true},
        {"a/b", "a/bc", false},
        {"a_b", "a-b", false},
        {"A/B", "a\\b", true},
        {"wall", "w@ll", false},
    };
    // Equal when only case or slash kind differ; a longer name, '_' against '-', and any other
    // differing character make them unequal.
    for (const Case& c : cases)
        EXPECT_EQ(ozmTextureManager::NamesEqual(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST_F(TextureManager, SharesTexturesByName)
{
    // The second spelling differs only in case and slash kind, so it finds this entry and adds a
    // reference; the entry keeps the name as first given.
    ozmTextureBase* first = manager.Load("Sub/../wall.bmp", 0, 0, false, false);
    ASSERT_NE(first, nullptr);
    ozmTextureBase* again = manager.Load("sub\\..\\WALL.BMP", 0, 0, false, false);
    EXPECT_EQ(again, first);
    EXPECT_EQ(first->refCount, 2);
    EXPECT_EQ(Names(), std::vector<std::string>{"Sub/../wall.bmp"});

    ozmTextureBase* other = manager.Load("floor.bmp", 0, 0, false, false);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    // Two distinct textures have been added, so the counter is 2.
    EXPECT_EQ(manager.loadCounter, 2);

    // Bit 0x200 loads the file again, and the registered texture of that file is returned.
    const int before = FakeTexture::created;
    ozmTextureBase* forced = manager.Load("wall.bmp", 0, OZM_TEXMGR_ALWAYS_LOAD, false, false);
    EXPECT_EQ(forced, first);
    EXPECT_EQ(FakeTexture::created, before + 1) << "a new copy was loaded and let go";
    EXPECT_EQ(first->refCount, 3);

    // Three releases match the three loads that returned first; after other's release the list
    // must be empty.
    for (int i = 0; i < 3; ++i)
        first->Release(true);
    other->Release(true);
    EXPECT_TRUE(Names().empty()) << "destroyed textures leave the list";
}

TEST_F(TextureManager, ManagerHintsNeverReachTheTexture)
{
    // The image widget's 0x10 and the display-depth hints must not flip rows or make a render
    // target; colour keys still pass.
    ozmTextureBase* t = manager.Load("wall.bmp", 0, 0x10 | 0x100 | OZM_TEX_KEY_WHITE, false, false);
    ASSERT_NE(t, nullptr);
    // Of 0x10 | 0x100 | OZM_TEX_KEY_WHITE only the colour key bit is left on the texture.
    EXPECT_EQ(t->GetFlags(), static_cast<uint32_t>(OZM_TEX_KEY_WHITE));
    t->Release(true);
}

TEST_F(TextureManager, FolderChangeFindsTheSameFileAgain)
{
    // The fourth argument true has the texture made on the device at once, as the next assertion
    // checks.
    ozmTextureBase* a = manager.Load("wall.bmp", 0, 0, true, false);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->HasDeviceTexture()) << "made on the device with restore";
    ozmGetTextureEnvironment().textureFolder = dir / "b";
    // With folder b set, the bare name no longer finds the texture read from a.
    EXPECT_EQ(manager.FindByName("wall.bmp"), nullptr);
    // Another folder, another file: a new texture.
    ozmTextureBase* b = manager.Load("wall.bmp", 0, 0, false, false);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    // The first file by its full name under the new folder: found by file, not loaded twice.
    a->ReleaseDevice();
    ozmTextureBase* again = manager.Load((dir / "a/wall.bmp").c_str(), 0, 0, false, false);
    EXPECT_EQ(again, a);
    EXPECT_TRUE(a->HasDeviceTexture()) << "reloaded and made again when it had no device texture";
    // Two releases, one for the load above and one for the load by full name.
    a->Release(true);
    a->Release(true);
    b->Release(true);
}

TEST_F(TextureManager, UniqueNamesAndTwoEntriesForOneTexture)
{
    FakeTexture* t1 = new FakeTexture;
    FakeTexture* t2 = new FakeTexture;
    FakeTexture* t3 = new FakeTexture;
    // Three textures under one name become shadow, shadow_0 and shadow_1; a null name gives
    // "unnamed" and renames t1, which then has two entries, so loadCounter reaches 4.
    manager.Register(t1, "shadow", 0, false);
    manager.Register(t2, "shadow", 0, false);
    manager.Register(t3, "shadow", 0, false);
    manager.Register(t1, nullptr, 0, false);
    EXPECT_EQ(Names(), (std::vector<std::string>{"shadow", "shadow_0", "shadow_1", "unnamed"}));
    EXPECT_EQ(t1->GetName(), "unnamed");
    EXPECT_EQ(manager.loadCounter, 4);
    t1->Release(true); // registered twice: both entries go
    EXPECT_EQ(Names(), (std::vector<std::string>{"shadow_0", "shadow_1"}));
    t2->Release(true);
    t3->Release(true);
}

TEST_F(TextureManager, RestoreAllGoesOnPastFailures)
{
    std::vector<ozmTextureBase*> held;
    for (const char* name : {"wall.bmp", "floor.bmp", "f0.bmp"})
        held.push_back(manager.Load(name, 0, 0, true, false));
    manager.ReleaseDeviceTextures();
    for (ozmTextureBase* t : held)
        EXPECT_FALSE(t->HasDeviceTexture());
    // Zeroed so the test can see RestoreAll set the cache to kOzmStageCacheInvalid.
    gOzmStageCache = 0;
    // With every create failing, RestoreAll still returns true and tries all three; creates is 2
    // for each, one from the load and one from this restore, and each failure adds one report.
    FakeTexture::failCreate = true;
    EXPECT_TRUE(manager.RestoreAll());
    FakeTexture::failCreate = false;
    EXPECT_EQ(gOzmStageCache, kOzmStageCacheInvalid);
    for (ozmTextureBase* t : held)
        EXPECT_EQ(static_cast<FakeTexture*>(t)->creates, 2) << "every texture was tried";
    size_t count = 0;
    // Counts every match by starting the next search one byte past the last one.
    for (size_t at = 0; (at = reports->text.find("Problem restoring a texture", at)) != std::string::npos;
         ++at)
        ++count;
    EXPECT_EQ(count, 3u);
    EXPECT_TRUE(manager.RestoreAll());
    for (size_t i = 0; i < held.size(); ++i) {
        EXPECT_TRUE(held[i]->HasDeviceTexture());
        EXPECT_EQ(held[i]->GetId(), static_cast<int32_t>(i));
    }
    for (ozmTextureBase* t : held)
        t->Release(true);
}

TEST_F(TextureManager, FailedLoadsAreReportedOnlyAfterReset)
{
    // Before Reset a failed load writes no report; after Reset the same load writes one naming the
    // file between "< " and " >". A null name also returns null.
    EXPECT_EQ(manager.Load("missing.bmp", 0, 0, false, false), nullptr);
    EXPECT_EQ(reports->text.find("Could Not Load"), std::string::npos);
    ASSERT_TRUE(manager.Reset());
    EXPECT_EQ(manager.Load("missing.bmp", 0, 0, false, false), nullptr);
    EXPECT_NE(reports->text.find("Could Not Load Texture :< missing.bmp >"), std::string::npos)
        << reports->text;
    EXPECT_EQ(manager.Load(nullptr, 0, 0, false, false), nullptr);
}

TEST_F(TextureManager, SequenceTimingWithAndWithoutLoop)
{
    // Runs once looping and once not, each time with a new sequence and a new material.
    for (bool loop : {true, false}) {
        SCOPED_TRACE(loop ? "loop" : "no loop");
        auto* seq = manager.AddSequence(new ozmTextureSequence);
        seq->flags = loop ? OZM_SEQ_LOOP : 0;
        std::vector<ozmTextureBase*> frames;
        for (const char* name : {"f0.bmp", "f1.bmp", "f2.bmp"}) {
            ASSERT_TRUE(seq->AddFrame(name, 0.1f, false));
            frames.push_back(seq->frames.back().texture);
        }
        auto* material = new ozmMaterial;
        seq->SetMaterial(material);
        material->Release(true); // the sequence holds the one reference now
        // With 0.05 s per update, the first update stays on frame 0 and the second reaches 0.1 s
        // and moves to frame 1; without the loop flag the frames stop at 2, the last one.
        engine.GetTimer().delta = 0.05f;
        std::vector<int> shown;
        for (int step = 0; step < 14; ++step) {
            manager.UpdateSequences();
            // Each update puts the current frame's texture into the material's diffuse stage.
            ASSERT_EQ(material->GetStageTexture(OZM_STAGE_DIFFUSE),
                      frames[static_cast<size_t>(seq->current)]);
            shown.push_back(seq->current);
        }
        // Two updates of 0.05 s make a frame of 0.1 s.
        const std::vector<int> looping = {0, 1, 1, 2, 2, 0, 0, 1, 1, 2, 2, 0, 0, 1};
        const std::vector<int> staying = {0, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
        EXPECT_EQ(shown, loop ? looping : staying);
        // With OZM_SEQ_STOPPED set an update leaves current where it was.
        seq->flags |= OZM_SEQ_STOPPED;
        manager.UpdateSequences();
        EXPECT_EQ(seq->current, shown.back());
    }
    // Clear releases the materials and frames; the textures go with their last reference.
    const int destroyedBefore = FakeTexture::destroyed;
    manager.Clear();
    EXPECT_EQ(FakeTexture::destroyed - destroyedBefore, 3) << "f0, f1, f2 each loaded once and shared";
    EXPECT_EQ(manager.Sequences().count, 0);
    EXPECT_TRUE(Names().empty());
}

TEST_F(TextureManager, ModulationMarksTheStageCache)
{
    // Both setters invalidate the stage cache, each checked after zeroing it.
    gOzmStageCache = 0;
    manager.SetModulate2X();
    EXPECT_FALSE(manager.IsPlainModulate());
    EXPECT_EQ(gOzmStageCache, kOzmStageCacheInvalid);
    gOzmStageCache = 0;
    manager.SetPlainModulate();
    EXPECT_TRUE(manager.IsPlainModulate());
    EXPECT_EQ(gOzmStageCache, kOzmStageCacheInvalid);
}

} // namespace
