// Load picks the reader by the name and falls back to the other kind: engine files named .X,
// DirectX files named .ozm, DirectX files without a frame and missing files.
#include "load/assemblytestsupport.h"
#include "load/modeltestsupport.h"
#include "testsupport/reportwatcher.h"
#include "xtestsupport.h"

#include "engine/load/ozmloader.h"
#include "engine/load/ozmmodelwriter.h"
#include "engine/load/ozmxwriter.h"

#include <gtest/gtest.h>

using namespace zmtest;

namespace {

class LoaderKinds : public ::testing::Test {
protected:
    LoaderKinds() { watch.Engine().modelCache = &loader; }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir / name;
        WriteText(path, bytes);
        return path;
    }

    ReportWatcher watch;
    TempDir dir;
    ozmLoader loader;
};

TEST_F(LoaderKinds, EitherKindLoadsUnderEitherName)
{
    std::string engineText;
    ASSERT_TRUE(ozmWriteModelText(MakeAssembledCharacterDesc(), engineText));
    const std::string xText = WriteXText(xtest::MakeTestModel());
    struct Case {
        const char* name;
        const std::string* content;
        const char* frame; // a frame only that content has
    };
    const Case cases[] = {
        {"man.X", &xText, "Hand"},
        {"man.ozm", &xText, "Hand"},     // the engine reader first, then .X
        {"man2.x", &engineText, "Hips"}, // the .X reader first, then the engine's
        {"man3", &engineText, "Hips"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        watch.Clear();
        ozmFile* file = loader.Load(Write(c.name, *c.content).c_str(), 0);
        ASSERT_NE(file, nullptr);
        ASSERT_NE(file->topFrame, nullptr);
        EXPECT_NE(file->FindFrame(c.frame), nullptr);
        EXPECT_EQ(watch.Count("File Loading Aborted"), 0);
        file->Release(true);
    }
}

TEST_F(LoaderKinds, DirectXFileWithoutAFrameIsNoModel)
{
    const std::string path =
        Write("empty.x", "xof 0303txt 0032\nMaterial M { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; }\n");
    EXPECT_EQ(loader.Load(path.c_str(), 0), nullptr);
    EXPECT_EQ(watch.Count("File Loading Aborted"), 1);
    EXPECT_EQ(loader.GetCacheSize(), 0);
}

TEST_F(LoaderKinds, EmptyAndMissingFiles)
{
    const std::string empty = Write("empty.ozm", "");
    EXPECT_EQ(loader.Load(empty.c_str(), 0), nullptr);
    EXPECT_EQ(watch.Count("File Loading Aborted"), 1);

    watch.Clear();
    const std::string missing = dir / "missing.ozm";
    EXPECT_EQ(loader.Load(missing.c_str(), 0), nullptr);
    EXPECT_EQ(watch.Count("File Not Found :< " + missing + " >"), 1);
    EXPECT_EQ(watch.Count("File Loading Aborted"), 0);
    EXPECT_EQ(loader.records.progress, 1.0f);
}

} // namespace
