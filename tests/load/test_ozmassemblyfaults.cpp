// Models whose records do not fit together: each fails the whole load with its report, leaves
// nothing behind (the sanitizer run checks for leaks) and never returns a half-built model.
#include "load/assemblytestsupport.h"
#include "load/modeltestsupport.h"
#include "testsupport/reportwatcher.h"

#include "engine/load/ozmloader.h"
#include "engine/load/ozmmodelwriter.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zmtest;

namespace {

// Builds the assembled character description (or, in one test, the location), spoils one link
// through a Fault's lambda, saves it as a text or binary model as the test parameter says, and
// loads it with ozmLoader. Each faulty load must return null, make exactly one "File Loading
// Aborted" report and, where given, the fault's own report once, and must leave no node records
// and no cached files. Named finds a record by name so the lambdas can change it in place. A last
// test loads every shorter prefix of a binary model and expects each one to fail while the whole
// file loads.
template <class T> T& Named(std::vector<ozmNamed<T>>& list, const std::string& name)
{
    for (auto& item : list)
        if (item.name == name)
            return item.data;
    ADD_FAILURE() << "no record " << name;
    // After the failure is recorded, the first record is returned so the lambda still has
    // something to write to; the list must not be empty.
    return list.front().data;
}

struct Fault {
    const char* name;
    std::function<void(ozmModelDesc&)> spoil;
    const char* report; // the message that names the fault, or null for the abort alone
};

class AssemblyFaults : public ::testing::TestWithParam<bool> {
protected:
    // Runs after all members are built, so the loader exists when it is made the engine's model
    // cache for every load in the test.
    AssemblyFaults() { watch.Engine().modelCache = &loader; }
    ReportWatcher watch;
    TempDir dir;
    ozmLoader loader;
};

TEST_P(AssemblyFaults, RecordsThatDoNotFitFailTheLoad)
{
    const bool binary = GetParam();
    const Fault faults[] = {
        {"parent missing", [](ozmModelDesc& d) { Named(d.nodes, "Hips").parent = "Nobody"; },
         "Parent frame not found"},
        {"child missing", [](ozmModelDesc& d) { Named(d.nodes, "Character").child = "Nobody"; },
         "Child frame not found"},
        {"sister missing", [](ozmModelDesc& d) { Named(d.nodes, "Bone01").sister = "Nobody"; },
         "Sister frame not found"},
        {"two top frames",
         [](ozmModelDesc& d) {
             // A frame with no parent is a second top frame beside Character.
             d.nodes.push_back({"Stray", {}});
         },
         "Two top frames found"},
        {"parent loop", [](ozmModelDesc& d) { Named(d.nodes, "Character").parent = "Head"; }, nullptr},
        {"own parent", [](ozmModelDesc& d) { Named(d.nodes, "Head").parent = "Head"; }, nullptr},
        {"index past the vertices", [](ozmModelDesc& d) { Named(d.indexLists, "body_Index").indices[5] = 8; },
         nullptr},
        {"index before its piece", [](ozmModelDesc& d) { Named(d.indexLists, "body_Index").indices[7] = 1; },
         "Multi material mesh has unaligned vertices"},
        {"pieces past the indices",
         [](ozmModelDesc& d) { Named(d.materialGroups, "bodyGroup").entries[1].count = 3; }, nullptr},
        {"negative triangle count",
         [](ozmModelDesc& d) { Named(d.materialGroups, "armGroup").entries[0].count = -1; }, nullptr},
        {"strip of one index",
         [](ozmModelDesc& d) {
             // A strip index list holding the single index 0, attached to a new frame under
             // Character.
             d.indexLists.push_back({"dot_Strip", {{0}, true}});
             ozmNamed<ozmNodeData> n{"Dot", {}};
             n.data.parent = "Character";
             n.data.vertexSet = "arms_Vertex";
             n.data.indexList = "dot_Strip";
             d.nodes.push_back(n);
         },
         nullptr},
        {"bone index past the names",
         [](ozmModelDesc& d) { Named(d.skinnings, "bodySkin").records[0].boneIndices[2] = 3; }, nullptr},
        {"skin longer than the vertices",
         [](ozmModelDesc& d) {
             ozmSkinRecord& r = Named(d.skinnings, "bodySkin").records[0];
             r.vertexCount = 9;
             r.influenceCounts.push_back(1);
             r.boneIndices.push_back(0);
             r.weights.push_back(1.0f);
         },
         nullptr},
        {"formatted skin longer than its piece",
         [](ozmModelDesc& d) {
             ozmSkinRecord& r = Named(d.skinnings, "armSkin").records[1];
             r.vertexCount = 3;
             r.influenceCounts.push_back(1);
             r.boneIndices.push_back(0);
             r.weights.push_back(1.0f);
         },
         nullptr},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        ozmModelDesc desc = MakeAssembledCharacterDesc();
        fault.spoil(desc);
        const std::string path = SaveModel(dir, "bad.ozm", desc, binary);
        // Clearing the watcher lets each fault's reports be counted on their own.
        watch.Clear();
        // OZM_LOAD_NO_CACHE is passed here; MorphChannelNamingNoTargetFails and
        // TwoTopFramesNameBoth load with flags 0 and must fail as well.
        EXPECT_EQ(loader.Load(path.c_str(), OZM_LOAD_NO_CACHE), nullptr);
        EXPECT_EQ(watch.Count("File Loading Aborted"), 1);
        if (fault.report) {
            EXPECT_EQ(watch.Count(fault.report), 1);
        }
        // A failed load must leave no node records in the loader and nothing in its cache.
        EXPECT_EQ(loader.records.nodes.head, nullptr);
        EXPECT_EQ(loader.GetCacheSize(), 0);
    }
}

TEST_P(AssemblyFaults, MorphChannelNamingNoTargetFails)
{
    ozmModelDesc desc = MakeLocationDesc();
    // The second channel's second index becomes 2, which names no target of faceMorph.
    Named(desc.morphings, "faceMorph").channels[1].indices[1] = 2;
    const std::string path = SaveModel(dir, "face.ozm", desc, GetParam());
    EXPECT_EQ(loader.Load(path.c_str(), 0), nullptr);
    EXPECT_EQ(watch.Count("File Loading Aborted"), 1);
}

TEST_P(AssemblyFaults, TwoTopFramesNameBoth)
{
    ozmModelDesc desc = MakeAssembledCharacterDesc();
    desc.nodes.push_back({"Stray", {}});
    const std::string path = SaveModel(dir, "two.ozm", desc, GetParam());
    EXPECT_EQ(loader.Load(path.c_str(), 0), nullptr);
    const auto& m = watch.Messages();
    // rfind(..., 0) == 0 tests that a message starts with "Two top frames"; the two frame names
    // must follow as the next two messages, in the order of the description.
    auto at = std::find_if(m.begin(), m.end(),
                           [](const std::string& s) { return s.rfind("Two top frames", 0) == 0; });
    ASSERT_NE(at, m.end());
    ASSERT_GE(m.end() - at, 3);
    EXPECT_EQ(at[1], "Character");
    EXPECT_EQ(at[2], "Stray");
}

INSTANTIATE_TEST_SUITE_P(TextAndBinary, AssemblyFaults, ::testing::Bool());

TEST(ModelLoadTruncation, EveryCutOfABinaryModelFailsCleanly)
{
    ReportWatcher watch;
    TempDir dir;
    ozmLoader loader;
    watch.Engine().modelCache = &loader;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ozmWriteModelBinary(MakeAssembledCharacterDesc(), bytes));
    const std::string path = dir / "cut.ozm";
    // n runs from 0 to one byte short of the whole file, so the empty file and every shorter
    // prefix are tried.
    for (size_t n = 0; n < bytes.size(); ++n) {
        WriteBytes(path, bytes.data(), n);
        ozmFile* file = loader.Load(path.c_str(), OZM_LOAD_NO_CACHE);
        ASSERT_EQ(file, nullptr) << "cut at " << n << " of " << bytes.size();
    }
    WriteBytes(path, bytes.data(), bytes.size());
    ozmFile* whole = loader.Load(path.c_str(), OZM_LOAD_NO_CACHE);
    ASSERT_NE(whole, nullptr);
    // The complete file loads, and it is released so that nothing stays loaded.
    whole->Release(true);
}

} // namespace
