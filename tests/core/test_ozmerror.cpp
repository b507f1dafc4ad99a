#include "engine/core/ozmenginecore.h"
#include "engine/core/ozmerror.h"
#include "platform/gfx/gfxresult.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A reporter that records what would go out instead of writing it.
class RecordingHandler : public ozmEngineErrorHandler {
public:
    // Holds every piece of debug text in order, so one test can check the whole line a report
    // produced.
    std::string debug;
    std::vector<std::string> boxes;
    // These two feed the protected queries below, so the decision table can set window mode and
    // engine presence per case.
    bool fullScreen = false;
    bool engineExists = true;

    void DebugOutput(const char* text) override { debug += text; }

protected:
    void ShowMessageBox(const char* text) override { boxes.emplace_back(text); }
    bool EngineIsFullScreen() const override { return fullScreen; }
    bool EngineExists() const override { return engineExists; }
};

// Unknown engine codes are formatted with their number, not rejected. Examples are 20, 21 and 62,
// which fall between or after known codes, and also 0 and negative values.
TEST(ErrorText, EngineCodes)
{
    struct Case {
        int code;
        const char* text;
    } cases[] = {
        {1, "Default device not supported, force to last valid"},
        {9, "Not found in list"},
        {20, "UNKNOWN ozm ERROR = (20)"},
        {21, "UNKNOWN ozm ERROR = (21)"},
        {0, "UNKNOWN ozm ERROR = (0)"},
        {61, "Multi material mesh has unaligned vertices"},
        {62, "UNKNOWN ozm ERROR = (62)"},
        {-3, "UNKNOWN ozm ERROR = (-3)"},
    };
    for (const auto& c : cases) {
        char buffer[kErrorBufferSize];
        ozmErrorHandler::GetErrorText(c.code, buffer);
        EXPECT_STREQ(buffer, c.text) << "code " << c.code;
    }
}

// Device results are looked up separately from engine codes, and an unmatched one such as -5 gets
// its own "UNKNOWN D3D ERROR" text.
TEST(ErrorText, DeviceResults)
{
    ozmEngineErrorHandler handler;
    char buffer[kErrorBufferSize];
    handler.ErrorText(gfx::D3DERR_INVALIDCALL, buffer);
    EXPECT_STREQ(buffer, "D3DERR_INVALIDCALL");
    handler.ErrorText(gfx::E_OUTOFMEMORY, buffer);
    EXPECT_STREQ(buffer, "E_OUTOFMEMORY");
    handler.ErrorText(-5, buffer);
    EXPECT_STREQ(buffer, "UNKNOWN D3D ERROR = (-5)");
}

TEST(Report, DebugOutputCarriesPrefixPositionAndEnd)
{
    RecordingHandler h;
    h.Report(9, OZM_WARNING, "code/ozmlist", 373);
    EXPECT_EQ(h.debug, "3DEngine: Not found in list<code/ozmlist,373>.\n");
    EXPECT_STREQ(h.LastMessage(), "Not found in list<code/ozmlist,373>");
}

// Reading the table: a critical report shows a box only while messageBoxes is on and the engine is
// windowed or absent. A warning needs warningBoxes. OZM_ERR_CRITICAL alone lacks the box bit, and
// flags of 0 never show a box.
TEST(Report, MessageBoxDecisionTable)
{
    struct Case {
        uint32_t flags;
        bool warningBoxes, messageBoxes, fullScreen, engineExists;
        bool boxShown;
    } cases[] = {
        {OZM_WARNING, false, true, false, true, false},        // warnings: no box by default
        {OZM_DEVICE_FAILURE, false, true, false, true, false}, // failed device call, default
        {OZM_CRITICAL, false, true, false, true, true},        // critical in a window: box
        {OZM_CRITICAL, false, true, true, true, false},        // critical full screen: none
        {OZM_CRITICAL, false, true, true, false, true},        // no engine object: box
        {OZM_CRITICAL, false, false, false, true, false},      // boxes switched off
        {OZM_WARNING, true, true, false, true, true},          // warning boxes on
        {OZM_ERR_CRITICAL, false, true, false, true, false},   // critical without the box bit
        {0, true, true, false, true, false},
    };
    for (const auto& c : cases) {
        RecordingHandler h;
        h.warningBoxes = c.warningBoxes;
        h.messageBoxes = c.messageBoxes;
        h.fullScreen = c.fullScreen;
        h.engineExists = c.engineExists;
        h.Report(5, c.flags, "f", 1);
        EXPECT_EQ(h.boxes.size(), c.boxShown ? 1u : 0u)
            << "flags " << c.flags << " warningBoxes " << c.warningBoxes << " messageBoxes " << c.messageBoxes
            << " fullScreen " << c.fullScreen << " engine " << c.engineExists;
        // Whatever the box decision, every report still reaches debug output.
        EXPECT_FALSE(h.debug.empty());
    }
}

TEST(Report, ReportTextClearsBoxUnlessWarningBoxesEvenWhenCritical)
{
    RecordingHandler h;
    // Even with the critical flag, ReportText shows no box while warningBoxes is off. The text
    // gets the framing but no position.
    h.ReportText("Buffer Overload while reading !!!", OZM_CRITICAL);
    EXPECT_TRUE(h.boxes.empty());
    EXPECT_EQ(h.debug, "3DEngine: Buffer Overload while reading !!!.\n");
}

TEST(Report, NumbersOnly)
{
    RecordingHandler h;
    // With numbersOnly set, the message is only a severity word and the code, and the file and
    // line are dropped.
    h.numbersOnly = true;
    h.Report(46, OZM_CRITICAL, "code/ozmenum", 12);
    EXPECT_STREQ(h.LastMessage(), "Critical Error: 46");
    h.Report(12, OZM_WARNING, "code/ozmmesh", 12);
    EXPECT_STREQ(h.LastMessage(), "Warning: 12");
}

TEST(Report, LongTextsAreCutAndLongFileNamesDropThePosition)
{
    RecordingHandler h;
    std::string text(300, 'x');
    // A 300-character text is cut to 259 characters, both in LastMessage and in the debug line.
    h.ReportText(text.c_str(), OZM_WARNING);
    EXPECT_EQ(std::string(h.LastMessage()), std::string(259, 'x'));
    EXPECT_EQ(h.debug, "3DEngine: " + std::string(259, 'x') + ".\n");

    // "Not found in list" is 17 characters: a file name of 231 still fits (231 + 10 < 242),
    // one of 232 does not, and the message then goes out without a position.
    std::string fits(231, 'f');
    h.Report(9, OZM_WARNING, fits.c_str(), 7);
    EXPECT_EQ(std::string(h.LastMessage()), "Not found in list<" + fits + ",7>");
    std::string tooLong(232, 'f');
    h.debug.clear();
    h.Report(9, OZM_WARNING, tooLong.c_str(), 7);
    EXPECT_STREQ(h.LastMessage(), "Not found in list");
    EXPECT_EQ(h.debug, "3DEngine: Not found in list.\n");
}

// The callback lambda captures nothing, so it records into this global. It is cleared before use
// because the vector lives across tests.
std::vector<std::string> gCallbackTexts;

TEST(Report, LogFileAndCallback)
{
    zmtest::TempDir dir;
    RecordingHandler h;
    h.SetLogFile(dir / "engine.log");
    gCallbackTexts.clear();
    h.SetCallback([](const char* text) { gCallbackTexts.emplace_back(text); });
    // The log gets one line per report, holding only the message text. The callback gets the same
    // text without the newline, so its second entry is code 8's text.
    h.Report(24, OZM_WARNING, nullptr, 0);
    h.Report(8, OZM_WARNING, nullptr, 0);
    EXPECT_EQ(zmtest::ReadText(dir / "engine.log"), "Unknown file type\nFile Loading Aborted\n");
    ASSERT_EQ(gCallbackTexts.size(), 2u);
    EXPECT_EQ(gCallbackTexts[1], "File Loading Aborted");

    // A log file that cannot be opened is skipped; the report still goes out.
    h.SetLogFile(dir / "missing-folder/engine.log");
    h.debug.clear();
    h.Report(24, OZM_WARNING, nullptr, 0);
    EXPECT_EQ(h.debug, "3DEngine: Unknown file type.\n");
}

// Building ozmEngineCore makes it gEngine. OZM_REPORT then goes through that object's handler and
// stamps the report with this source file's path and line.
TEST(Report, GoesThroughTheEngineObject)
{
    ozmEngineCore engine;
    ASSERT_EQ(gEngine, &engine);
    auto* h = new RecordingHandler;
    engine.SetErrorHandler(h);
    OZM_REPORT(35, OZM_WARNING);
    EXPECT_NE(h->debug.find("Parent frame not found<tests/core/test_ozmerror.cpp,"), std::string::npos)
        << h->debug;
}

} // namespace
