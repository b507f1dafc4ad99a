// The loader's record reading: kind by name and content, the second attempt, reports, the key
// step and key thinning.
#include "load/modeltestsupport.h"
#include "testsupport/reportwatcher.h"
#include "testsupport/testsupport.h"

#include "engine/load/ozmloader.h"

#include <gtest/gtest.h>

using namespace zmtest;

namespace {

// The extension is matched without regard to case. A name only counts as an X model when there is
// something before ".x": ".x" alone, "a.xx", other extensions and names without a dot all give the
// engine kind.
TEST(ModelKind, ByName)
{
    struct Case {
        const char* name;
        int kind;
    };
    for (Case c : {Case{"a.ozm", OZM_MODEL_ENGINE}, Case{"A.OZM", OZM_MODEL_ENGINE},
                   Case{"man.x", OZM_MODEL_X}, Case{"MAN.X", OZM_MODEL_X}, Case{"noext", OZM_MODEL_ENGINE},
                   Case{"notes.txt", OZM_MODEL_ENGINE}, Case{".x", OZM_MODEL_ENGINE},
                   Case{"a.x", OZM_MODEL_X}, Case{".ozm", OZM_MODEL_ENGINE}, Case{"a.xx", OZM_MODEL_ENGINE}})
        EXPECT_EQ(ozmModelKindForName(c.name), c.kind) << c.name;
}

class LoaderTest : public ::testing::Test {
protected:
    // The key step is global and some tests change it, so each test ends by restoring step 1.
    void TearDown() override { ozmSetKeyStep(1); }
    // Collects the loader's reports, so a test can count a given message.
    ReportWatcher watch;
    TempDir dir;
    ozmLoader loader;
};

// Both files are written from the same description, one as text and one as binary, so the records
// read from each must describe the same model. lastBinary shows which reader the first byte chose,
// and progress ends at 1.0 after a successful read.
TEST_F(LoaderTest, ReadsTextAndBinaryByTheFirstByte)
{
    std::string text;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ozmWriteModelText(MakeCharacterDesc(), text));
    ASSERT_TRUE(ozmWriteModelBinary(MakeCharacterDesc(), bytes));
    WriteText(dir / "man.ozm", text);
    WriteBytes(dir / "man_b.ozm", bytes.data(), bytes.size());

    ASSERT_TRUE(loader.ReadModelRecords((dir / "man.ozm").c_str()));
    EXPECT_FALSE(loader.lastBinary);
    EXPECT_EQ(loader.records.progress, 1.0f);
    ozmModelDesc fromText = ozmDescribeRecords(loader.records);
    ASSERT_TRUE(loader.ReadModelRecords((dir / "man_b.ozm").c_str()));
    EXPECT_TRUE(loader.lastBinary);
    EXPECT_TRUE(fromText == ozmDescribeRecords(loader.records));
    EXPECT_EQ(watch.Count("File Loading Aborted"), 0);
}

// The ".X" name sends the file to the X reader first; after that fails, the engine reader reads
// it, and lastKind records the reader that succeeded.
TEST_F(LoaderTest, EngineFileNamedXIsReadOnTheSecondAttempt)
{
    std::string text;
    ASSERT_TRUE(ozmWriteModelText(MakeCharacterDesc(), text));
    WriteText(dir / "man.X", text);
    ASSERT_TRUE(loader.ReadModelRecords((dir / "man.X").c_str()));
    EXPECT_EQ(loader.lastKind, OZM_MODEL_ENGINE);
    EXPECT_EQ(loader.records.nodes.head != nullptr, true);
}

// A name that is not found is joined to the model path, and currentFileName keeps that full path
// even when the file is missing. Missing is reported once as not found, never as aborted, and
// progress still ends at 1.0.
TEST_F(LoaderTest, MissingFileIsReportedOnceWithoutAbort)
{
    loader.SetModelPath(dir.Path().string());
    EXPECT_FALSE(loader.ReadModelRecords("nowhere.ozm"));
    EXPECT_EQ(loader.currentFileName, dir / "nowhere.ozm");
    EXPECT_EQ(watch.Count("File Not Found :< " + (dir / "nowhere.ozm") + " >"), 1);
    EXPECT_EQ(watch.Count("File Loading Aborted"), 0);
    EXPECT_EQ(loader.records.progress, 1.0f);
}

// "place.ozm" is not found under that bare name, so the model path is tried and the recorded file
// name is the joined path.
TEST_F(LoaderTest, ModelFolderIsTriedForNamesNotFound)
{
    std::string text;
    ASSERT_TRUE(ozmWriteModelText(MakeLocationDesc(), text));
    WriteText(dir / "place.ozm", text);
    loader.SetModelPath(dir.Path().string());
    ASSERT_TRUE(loader.ReadModelRecords("place.ozm"));
    EXPECT_EQ(loader.currentFileName, dir / "place.ozm");
}

TEST_F(LoaderTest, UnreadableFilesAbortAndLeaveNoRecords)
{
    struct Case {
        const char* name;
        std::string content;
    };
    std::string good;
    ASSERT_TRUE(ozmWriteModelText(MakeLocationDesc(), good));
    std::string spoilt = good;
    // Twelve characters replaced: "house_Vertex" becomes "nowhere_Vtx" and the line end stays, so
    // this one use of the name no longer matches its others.
    spoilt.replace(spoilt.find("house_Vertex\n"), 12, "nowhere_Vtx");
    for (const Case& c :
         {Case{"empty.ozm", ""}, Case{"spoilt.ozm", spoilt},
          Case{"junk.ozm", std::string("\x01\x00\x06\x00", 4)}, Case{"short.ozm", std::string("\x01", 1)}}) {
        // Clears the reports so each case must give exactly one abort of its own.
        watch.Clear();
        WriteBytes(dir / c.name, c.content.data(), c.content.size());
        EXPECT_FALSE(loader.ReadModelRecords((dir / c.name).c_str())) << c.name;
        EXPECT_EQ(watch.Count("File Loading Aborted"), 1) << c.name;
        // A failed read leaves no partial node or vertex-set records behind.
        EXPECT_EQ(loader.records.nodes.head, nullptr) << c.name;
        EXPECT_EQ(loader.records.vertexSets.head, nullptr) << c.name;
        EXPECT_EQ(loader.records.progress, 1.0f);
    }
}

TEST(KeyStep, FileAndFloor)
{
    TempDir dir;
    struct Case {
        const char* content;
        int32_t step;
    };
    // Leading spaces and a trailing line end are accepted. Zero, negatives, text and an empty file
    // all give the floor of 1, and so does a missing file.
    for (Case c : {Case{"3", 3}, Case{"0", 1}, Case{"-4", 1}, Case{"  2\n", 2}, Case{"x", 1}, Case{"", 1}}) {
        WriteText(dir / "AnimsSteps.txt", c.content);
        EXPECT_EQ(ozmReadKeyStepFile((dir / "AnimsSteps.txt").c_str()), c.step) << c.content;
    }
    EXPECT_EQ(ozmReadKeyStepFile((dir / "missing.txt").c_str()), 1);
    // Setting is floored too: 0 and -7 both leave the step at 1.
    ozmSetKeyStep(0);
    EXPECT_EQ(ozmGetKeyStep(), 1);
    ozmSetKeyStep(-7);
    EXPECT_EQ(ozmGetKeyStep(), 1);
    ozmSetKeyStep(1);
}

// Times of the keys kept from one list, read in both forms with the given step.
std::vector<float> KeptTimes(const std::vector<float>& times, int32_t step, bool binary)
{
    ozmModelDesc d;
    ozmNamed<ozmKeyListData> list{"k", {}};
    for (float t : times) {
        ozmKeyData key;
        key.time = t;
        list.data.keys.push_back(key);
    }
    d.keyLists[OZM_KEYS_ROT_SPLINE].push_back(list);
    ozmNamed<ozmKeyListData> morph{"m", list.data};
    d.keyLists[OZM_KEYS_MORPH].push_back(morph);
    ozmLoadRecords records;
    // The step is set on the records before reading, so thinning happens while the file is read.
    records.keyStep = step;
    bool ok = false;
    if (binary) {
        std::vector<uint8_t> bytes;
        ok = ozmWriteModelBinary(d, bytes) && ReadModelBytes(bytes, records);
    } else {
        std::string text;
        ok = ozmWriteModelText(d, text) && ReadModelText(text, records);
    }
    EXPECT_TRUE(ok);
    std::vector<float> kept, keptMorph;
    ozmModelDesc back = ozmDescribeRecords(records);
    for (auto& k : back.keyLists[OZM_KEYS_ROT_SPLINE].at(0).data.keys)
        kept.push_back(k.time);
    for (auto& k : back.keyLists[OZM_KEYS_MORPH].at(0).data.keys)
        keptMorph.push_back(k.time);
    EXPECT_EQ(kept, keptMorph) << "morph keys are thinned alike";
    return kept;
}

TEST(KeyThinning, StepsOneTwoThree)
{
    struct Case {
        std::vector<float> times;
        int32_t step;
        std::vector<float> kept;
    };
    const std::vector<float> many = {0, 2, 4, 6, 7, 8, 9, 10, 11, 12};
    // Each row gives the key times, the step and the times that must survive; step 1 keeps every
    // key. Both the text and the binary reader must give the same result.
    for (const Case& c :
         {Case{{1, 4, 6, 7, 8, 9}, 2, {1, 4, 7, 9}}, Case{many, 1, many}, Case{many, 2, {0, 2, 4, 7, 9, 11}},
          Case{many, 3, {0, 2, 4, 8, 11}}, Case{{6, 7, 8}, 3, {8}}, Case{{5, 5.5f, 6, 7}, 2, {5, 6}}}) {
        for (bool binary : {false, true})
            EXPECT_EQ(KeptTimes(c.times, c.step, binary), c.kept)
                << "step " << c.step << (binary ? " binary" : " text");
    }
}

} // namespace
