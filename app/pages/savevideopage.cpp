#include "app/pages/savevideopage.h"

#include "app/files/datapaths.h"
#include "app/pages/camefrom.h"
#include "app/pages/pagehost.h"
#include "app/pages/timelinepage.h"
#include "app/project/videoproject.h"
#include "engine/gui/ozmscreenqueue.h"

#include <string>

namespace {

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const ozmLayoutColour kYellow{1.0f, 1.0f, 0.0f, 1.0f};
const ozmLayoutColour kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr const char* kLayoutName = "savevideo";
// Slot k: "y_save<k>" or "y_empty" in grey region k - 1, "y_clear" in yellow region k - 1.
constexpr const char* kSaveButton = "y_save";
constexpr const char* kEmptyButton = "y_empty";
constexpr const char* kClearButton = "y_clear";
// In the order of SaveVideoPage::Button, grey regions 7 to 10.
constexpr const char* kPageButtons[SaveVideoPage::kButtonCount] = {"y_exportmyvideo", "y_playmyvideo",
                                                                   "y_back", "y_backtomainmenu"};
constexpr int kFirstPageButtonRegion = 7;
constexpr int kNoticeRegion = 0;

} // namespace

SaveVideoPage::SaveVideoPage(int cameraSlots) : MenuPage(cameraSlots)
{
    layoutName = kLayoutName;
    backgroundName = datapaths::kSaveVideoBackground;
}

bool SaveVideoPage::Init()
{
    savedTime = 0;
    saveDone = false;
    lastSaveOk = false;
    return MenuPage::Init();
}

void SaveVideoPage::Release()
{
    MenuPage::Release();
    for (int k = 0; k < kSaveSlots; ++k) {
        saveButtons[k].Release();
        emptyButtons[k].Release();
        clearButtons[k].Release();
    }
    for (ImageButton& button : pageButtons)
        button.Release();
    savedNotice.Release();
}

void SaveVideoPage::SetUpViewports()
{
    LoadLayoutViewports();
}

void SaveVideoPage::CreateButtons()
{
    MenuPage::CreateButtons();
    for (int k = 0; k < kSaveSlots; ++k) {
        saveButtons[k].Release();
        emptyButtons[k].Release();
        clearButtons[k].Release();
        const std::string name = kSaveButton + std::to_string(k + 1);
        layout.CreateButton(saveButtons[k], name.c_str(), kGrey, k, 0, 0, 0);
        layout.CreateButton(emptyButtons[k], kEmptyButton, kGrey, k, 0, 0, 0);
        layout.CreateButton(clearButtons[k], kClearButton, kYellow, k, 0, 0, 0);
    }
    for (int b = 0; b < kButtonCount; ++b) {
        pageButtons[b].Release();
        layout.CreateButton(pageButtons[b], kPageButtons[b], kGrey, kFirstPageButtonRegion + b, 0, 0, 0);
    }
    savedNotice.Release();
    layout.CreateImage(savedNotice, datapaths::kSavedNotice, kRed, kNoticeRegion, 0, 0, 0);
    savedNotice.SetPriority(kPicturePriority);
}

bool SaveVideoPage::NoticeShown() const
{
    return saveDone && TimelinePage::NowMs() - savedTime < kNoticeMs;
}

bool SaveVideoPage::Update()
{
    const bool result = MenuPage::Update();
    if (currentViewport != 0)
        return result;
    for (int k = 0; k < kSaveSlots; ++k) {
        if (gVideoProject && gVideoProject->TakeExists(k + 1)) {
            saveButtons[k].Update(true);
            clearButtons[k].Update(true);
        } else {
            emptyButtons[k].Update(true);
        }
    }
    for (ImageButton& button : pageButtons)
        button.Update(true);
    if (SavedNoticeShown())
        savedNotice.Update(false);
    // The failure line stands in the free band under the export and play buttons.
    if (FailureShown())
        if (const ozmLayoutRect* r = layout.GetRect(kGrey, kFirstPageButtonRegion))
            ozmQueueText(ozmText2D(r->left, r->bottom + 10, kFailedText, 1.0f, 0.3f, 0.3f, 1.0f, 12, 14, 0));
    return result;
}

void SaveVideoPage::Save(int slot)
{
    savedTime = TimelinePage::NowMs();
    saveDone = true;
    lastSaveOk = gVideoProject && gVideoProject->SaveTake(slot);
}

void SaveVideoPage::HandleInput()
{
    VideoProject* project = gVideoProject;
    for (int k = 0; k < kSaveSlots && project; ++k) {
        const bool exists = project->TakeExists(k + 1);
        // Only the shown one of the two slot buttons can have been clicked.
        const bool save = exists ? saveButtons[k].TakeClick() : emptyButtons[k].TakeClick();
        if (save) {
            Save(k + 1);
            return;
        }
        if (exists && clearButtons[k].TakeClick()) {
            project->DeleteTake(k + 1);
            return;
        }
    }
    const auto openPlayer = [this](int page) {
        SetCameFrom(page, kCameFromSave);
        next = GetPage(page);
        finished = 1;
    };
    if (pageButtons[kExport].TakeClick()) {
        openPlayer(kExportVideoPage);
        return;
    }
    if (pageButtons[kPlay].TakeClick()) {
        openPlayer(kPlayVideoPage);
        return;
    }
    if (pageButtons[kBack].TakeClick()) {
        OnEscape();
        return;
    }
    if (pageButtons[kMainMenu].TakeClick()) {
        next = GetPage(kMainMenuPage);
        finished = 1;
        return;
    }
    MenuPage::HandleInput();
}

void SaveVideoPage::OnEscape()
{
    next = GetPage(kEditVideoPage);
    finished = 1;
}
