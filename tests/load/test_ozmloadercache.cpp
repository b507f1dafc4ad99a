// The loader's cache and load flags: shared and cloned models, loads past the cache, models
// leaving the cache when they die, purges, frame flags and the kept bone meshes.
#include "load/assemblytestsupport.h"
#include "load/modeltestsupport.h"
#include "testsupport/reportwatcher.h"

#include "engine/load/ozmloader.h"

#include <gtest/gtest.h>

#include <cfloat>

using namespace zmtest;

namespace {

class LoaderCache : public ::testing::Test {
protected:
    // Installing the loader as the engine's model cache before any load lets dying models take
    // themselves out of its cache. The character is saved once, for every test.
    LoaderCache()
    {
        watch.Engine().modelCache = &loader;
        path = SaveModel(dir, "man.ozm", MakeAssembledCharacterDesc(), true);
    }

    ReportWatcher watch;
    TempDir dir;
    ozmLoader loader;
    std::string path;
};

TEST_F(LoaderCache, FlagsOneShareTheCachedModel)
{
    // Flags 1 loads the file and caches it, with one "File Loading" report naming the path.
    ozmFile* first = loader.Load(path.c_str(), 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->refCount, 1);
    EXPECT_EQ(watch.Count("File Loading :< " + path + " >"), 1);
    // Same path and flags 1 returns the cached object itself: no second read, no copy, and one
    // more reference on both the model and its frame tree.
    ozmFile* again = loader.Load(path.c_str(), 1);
    EXPECT_EQ(again, first);
    EXPECT_EQ(first->refCount, 2);
    EXPECT_EQ(first->topFrame->refCount, 2); // the tree is held as often as the model
    EXPECT_EQ(watch.Count("File Loading"), 1);
    EXPECT_EQ(watch.Count("File Copying"), 0);
    first->Release(true);
    first->Release(true);
    // The second Release ends the model, which removes it from the cache.
    EXPECT_EQ(loader.GetCacheSize(), 0);
}

TEST_F(LoaderCache, OtherFlagsCloneTheCachedModel)
{
    ozmFile* first = loader.Load(path.c_str(), 1);
    ASSERT_NE(first, nullptr);
    // Any flags other than 1 on a cached path give a copy, named with "_2", whose description
    // matches the original; the copy is never cached.
    ozmFile* copy = loader.Load(path.c_str(), 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, first);
    EXPECT_EQ(watch.Count("File Copying :< " + path + " >"), 1);
    EXPECT_EQ(std::string(copy->GetName()), path + "_2");
    EXPECT_EQ(DescribeModel(copy), DescribeModel(first));
    EXPECT_EQ(loader.GetCacheSize(), 1); // clones are not cached
    copy->Release(true);
    first->Release(true);
}

TEST_F(LoaderCache, NoCacheFlagReadsAgainAndTheOlderEntryStaysFirst)
{
    ozmFile* first = loader.Load(path.c_str(), 1);
    // The no-cache flag reads the file again, and the new model is still added, making two entries
    // under one path.
    ozmFile* second = loader.Load(path.c_str(), OZM_LOAD_NO_CACHE);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(watch.Count("File Loading"), 2);
    EXPECT_EQ(loader.GetCacheSize(), 2);
    // Lookup by path returns the older entry while it lives.
    ozmFile* shared = loader.Load(path.c_str(), 1);
    EXPECT_EQ(shared, first);
    shared->Release(true);
    // The older model dies: the lookup now finds the newer one.
    first->Release(true);
    EXPECT_EQ(loader.FindCached(path), second);
    second->Release(true);
    EXPECT_EQ(loader.GetCacheSize(), 0);
}

TEST_F(LoaderCache, DestroyedModelIsReadAgain)
{
    ozmFile* first = loader.Load(path.c_str(), 1);
    ASSERT_NE(first, nullptr);
    first->Release(true);
    // A released model is gone from the cache, so the next load reads the file again, giving the
    // second "File Loading".
    EXPECT_EQ(loader.FindCached(path), nullptr);
    ozmFile* again = loader.Load(path.c_str(), 1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(watch.Count("File Loading"), 2);
    again->Release(true);
}

TEST_F(LoaderCache, PurgeForgetsModelsButLeavesThemAlive)
{
    ozmFile* first = loader.Load(path.c_str(), 1);
    ASSERT_NE(first, nullptr);
    // Purge only forgets the entries; the loaded model and its frames stay usable, and the next
    // load makes a new one.
    loader.Purge();
    EXPECT_EQ(loader.GetCacheSize(), 0);
    ASSERT_NE(first->topFrame, nullptr);
    EXPECT_STREQ(first->topFrame->GetName(), "Character");
    ozmFile* again = loader.Load(path.c_str(), 1);
    EXPECT_NE(again, first);
    again->Release(true);
    first->Release(true);
    loader.Reset();
    EXPECT_EQ(loader.GetCacheSize(), 0);
}

TEST_F(LoaderCache, FrameFlagAndKeptBoneMeshes)
{
    ozmModelDesc d = MakeAssembledCharacterDesc();
    // Bone meshes: "Bone02" loses its mesh unless the flags keep it; "bone03" always keeps it.
    for (const char* name : {"Bone02", "bone03"}) {
        ozmNamed<ozmNodeData> n{name, {}};
        n.data.parent = "Character";
        n.data.materialGroup = "armGroup";
        n.data.vertexSet = "arms_Vertex";
        n.data.indexList = "arms_Index";
        d.nodes.push_back(n);
    }
    const std::string bones = SaveModel(dir, "bones.ozm", d, false);
    struct Case {
        uint32_t flags;
        bool boneMeshes;
        bool marked;
    };
    // Every case adds the no-cache flag, so each load reads the file afresh instead of sharing or
    // copying the previous case's model. Bit 0x2000 of a frame's flag word must be set on every
    // checked frame exactly when the frame flag is passed.
    for (Case c : {Case{OZM_LOAD_NO_CACHE, false, false},
                   Case{OZM_LOAD_NO_CACHE | OZM_LOAD_KEEP_BONE_MESHES, true, false},
                   Case{OZM_LOAD_NO_CACHE | OZM_LOAD_FRAME_FLAG, false, true}}) {
        ozmFile* file = loader.Load(bones.c_str(), c.flags);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->FindFrame("Bone02")->GetMesh(0) != nullptr, c.boneMeshes) << c.flags;
        EXPECT_NE(file->FindFrame("bone03")->GetMesh(0), nullptr) << c.flags;
        EXPECT_EQ((file->FindFrame("Head")->flagWord & 0x2000) != 0, c.marked) << c.flags;
        EXPECT_EQ((file->topFrame->flagWord & 0x2000) != 0, c.marked) << c.flags;
        file->Release(true);
    }
}

TEST_F(LoaderCache, FileWithoutClipsGetsTheDefaultClip)
{
    ozmModelDesc d;
    d.nodes.push_back({"Single", {}});
    const std::string single = SaveModel(dir, "single.ozm", d, false);
    ozmFile* file = loader.Load(single.c_str(), 0);
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file->topFrame->GetName(), "Single");
    ASSERT_EQ(file->GetClipCount(), 1);
    // The default clip runs at 30 fps, ends its range at 0, and has a stop time of FLT_MAX.
    EXPECT_EQ(file->GetClip(0)->fps, 30.0f);
    EXPECT_EQ(file->GetClip(0)->rangeEnd, 0.0f);
    EXPECT_EQ(file->GetClip(0)->stopTime, FLT_MAX);
    file->Release(true);
}

TEST_F(LoaderCache, LoaderNotInstalledKeepsNoCache)
{
    // A loader the engine does not know as its model cache could not hear of dying models.
    watch.Engine().modelCache = nullptr;
    ozmFile* first = loader.Load(path.c_str(), 1);
    ASSERT_NE(first, nullptr);
    // Nothing is cached, yet a second load after the release still succeeds.
    EXPECT_EQ(loader.GetCacheSize(), 0);
    first->Release(true);
    ozmFile* again = loader.Load(path.c_str(), 1);
    ASSERT_NE(again, nullptr);
    again->Release(true);
}

} // namespace
