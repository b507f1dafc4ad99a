/*
 * Checks the engine configuration dialog's lists and selections against an engine started on two
 * fake adapters. The dialog is built on an engine that has already run Init. Begin fills the
 * driver, device, mode and colour-depth lists from the engine's records. Select and Press change
 * the engine's current adapter, mode and settings at once, so tests read the engine straight after
 * each step, and a cancel puts back the choice the engine had at Begin.
 */
#include "engine/shell/ozmconfigdialog.h"
#include "engine/shell/ozmpcengine.h"

#include "testsupport/fakedisplay.h"

#include <gtest/gtest.h>

namespace {

// Collects the item texts in list order, for comparison with whole expected lists.
std::vector<std::string> Texts(const ozmEngineConfigDialog::List& list)
{
    std::vector<std::string> texts;
    for (const auto& item : list.items)
        texts.push_back(item.text);
    return texts;
}

// Two adapters; the first offers 640x480 at 32 and 16 bits and 800x600 at 32 and 16 bits.
class ConfigDialogTest : public ::testing::Test {
protected:
    ConfigDialogTest()
    {
        engine.SetGraphicsSystem(&gfxSystem);
        engine.configDialog = nullptr;
        engine.SetErrorHandler(new zmtest::RecordingErrorHandler);
        zmtest::FakeAdapter& first = gfxSystem.AddAdapter({{640, 480, 60, gfx::D3DFMT_X8R8G8B8},
                                                           {640, 480, 60, gfx::D3DFMT_R5G6B5},
                                                           {800, 600, 60, gfx::D3DFMT_X8R8G8B8},
                                                           {800, 600, 60, gfx::D3DFMT_R5G6B5}});
        first.name = "First";
        gfxSystem.AddAdapter({{1024, 768, 60, gfx::D3DFMT_X8R8G8B8}}).name = "Second";
    }

    void Start(int mode, bool windowed)
    {
        ozmDisplaySettings s;
        s.showConfigDialog = false;
        s.mode = mode;
        s.windowed = windowed;
        // Preferred index 3 (800x600) and 32 bits are what the dialog uses to pick a full-screen
        // mode when windowed is turned off.
        s.preferredModeIndex = 3;
        s.preferredColourBits = 32;
        ASSERT_TRUE(engine.Init(&s));
    }

    zmtest::FakeGraphicsSystem gfxSystem;
    ozmPCEngine engine;
};

TEST_F(ConfigDialogTest, WindowedListsTheWindowSizes)
{
    Start(-3, true);
    ozmEngineConfigDialog dialog(engine);
    dialog.Begin();
    EXPECT_TRUE(dialog.windowedChecked);
    EXPECT_EQ(Texts(dialog.driver), (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(Texts(dialog.device), (std::vector<std::string>{"HAL"}));
    EXPECT_EQ(Texts(dialog.mode),
              (std::vector<std::string>{"Small Window", "Medium Window", "Large Window"}));
    // The medium window (-3) is the second entry. A window offers only the desktop colour depth.
    EXPECT_EQ(dialog.mode.selected, 1);
    EXPECT_EQ(Texts(dialog.colourDepth), (std::vector<std::string>{"Desktop"}));

    // Index 18 has no table size, so after Fill the small window is no longer offered.
    engine.settings.smallWindowMode = 18;
    dialog.Fill();
    EXPECT_EQ(Texts(dialog.mode), (std::vector<std::string>{"Medium Window", "Large Window"}));
}

TEST_F(ConfigDialogTest, FullScreenListsSizesAndDepths)
{
    // The first adapter's modes are ordered 640x32, 640x16, 800x32, 800x16, so mode 3 is 800x600
    // at 16 bits.
    Start(3, false); // 800x600 at 16 bits
    ozmEngineConfigDialog dialog(engine);
    dialog.Begin();
    EXPECT_FALSE(dialog.windowedChecked);
    EXPECT_EQ(Texts(dialog.mode), (std::vector<std::string>{"640X480", "800X600"}));
    EXPECT_EQ(dialog.mode.selected, 1);
    EXPECT_EQ(Texts(dialog.colourDepth), (std::vector<std::string>{"32 Bits", "16 Bits"}));
    EXPECT_EQ(dialog.colourDepth.selected, 1);

    // A new size keeps the colour depth it offers.
    dialog.Select(ozmEngineConfigDialog::kMode, 0);
    // Picking 640x480 keeps 16 bits and lands on mode 1. Picking 32 bits afterwards lands on mode
    // 0.
    EXPECT_EQ(engine.currentMode, 1) << "640x480 at 16 bits";
    EXPECT_EQ(engine.settings.mode, 1);
    EXPECT_EQ(dialog.colourDepth.selected, 1);

    dialog.Select(ozmEngineConfigDialog::kColourDepth, 0);
    EXPECT_EQ(engine.currentMode, 0);
}

TEST_F(ConfigDialogTest, CancelAfterChangingTheDriverRestoresTheEntryChoice)
{
    Start(-4, true);
    ozmEngineConfigDialog dialog(engine);
    dialog.Begin();
    // The second driver makes the engine full screen. Cancel then restores adapter 0, device 0,
    // mode -4 and windowed.
    dialog.Select(ozmEngineConfigDialog::kDriver, 1);
    EXPECT_EQ(engine.currentAdapter, 1);
    EXPECT_TRUE(engine.fullScreen);
    EXPECT_EQ(engine.settings.adapter, 1);
    dialog.Press(ozmEngineConfigDialog::kCancel);
    EXPECT_TRUE(dialog.Done());
    EXPECT_FALSE(dialog.Result());
    EXPECT_EQ(engine.currentAdapter, 0);
    EXPECT_EQ(engine.currentDevice, 0);
    EXPECT_EQ(engine.currentMode, -4);
    EXPECT_FALSE(engine.fullScreen);
}

TEST_F(ConfigDialogTest, WindowedBoxSwitchesBothWays)
{
    Start(-4, true);
    ozmEngineConfigDialog dialog(engine);
    dialog.Begin();
    // Unchecking windowed goes full screen at mode 2, from the preferred size and depth. Checking
    // it again restores the -4 window in both currentMode and settings.
    dialog.Press(ozmEngineConfigDialog::kWindowed);
    EXPECT_TRUE(engine.fullScreen);
    EXPECT_FALSE(dialog.windowedChecked);
    EXPECT_EQ(engine.settings.windowed, 0);
    EXPECT_EQ(engine.currentMode, 2) << "800x600 at 32 bits, the preferred mode";
    dialog.Press(ozmEngineConfigDialog::kWindowed);
    EXPECT_FALSE(engine.fullScreen);
    EXPECT_EQ(engine.currentMode, -4);
    EXPECT_EQ(engine.settings.mode, -4);
    dialog.Press(ozmEngineConfigDialog::kValidate);
    EXPECT_TRUE(dialog.Result());
}

TEST_F(ConfigDialogTest, SettingsFlagsCanLockTheWindowedBox)
{
    Start(-4, true);
    // With allowWindowed at 0, Begin forces full screen and disables the box.
    engine.settings.allowWindowed = 0;
    ozmEngineConfigDialog dialog(engine);
    dialog.Begin();
    EXPECT_TRUE(engine.fullScreen);
    EXPECT_FALSE(dialog.windowedEnabled);
}

TEST_F(ConfigDialogTest, WithoutADisplayTheDialogCountsAsCancelled)
{
    Start(-4, true);
    // The test display shows no boxes, so the user can never validate.
    EXPECT_FALSE(ozmEngineConfigDialog::Run(engine));
    // The cancelled dialog leaves the mode as it was.
    EXPECT_EQ(engine.currentMode, -4);
}

} // namespace
