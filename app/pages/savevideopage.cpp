/*
 * Runs the save screen. A table places each slot's save, empty and clear buttons and the four page
 * buttons. ButtonShown shows, per slot, either the empty button or save and clear, by whether a
 * take exists. OnButton follows a page button, or saves or deletes a take. Save records when and
 * how the last save went, and Update draws the saved notice or the failure line for kNoticeMs
 * after it; Init clears that record on every entry.
 */
#include "app/pages/savevideopage.h"

#include "app/files/datapaths.h"
#include "app/pages/camefrom.h"
#include "app/pages/pagehost.h"
#include "app/pages/timelinepage.h"
#include "app/project/videoproject.h"
#include "engine/gui/ozmscreenqueue.h"

namespace {

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const ozmLayoutColour kYellow{1.0f, 1.0f, 0.0f, 1.0f};
const ozmLayoutColour kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr const char* kLayoutName = "savevideo";
using Page = SaveVideoPage;
// Per slot k: "y_save<k>" or "y_empty" in grey region k - 1 and "y_clear" in yellow region k - 1;
// then the page buttons in grey regions 7 to 10.
const PageButton kButtons[] = {
    {Page::kFirstSave + 0, "y_save1", kGrey, 0},      {Page::kFirstEmpty + 0, "y_empty", kGrey, 0},
    {Page::kFirstClear + 0, "y_clear", kYellow, 0},   {Page::kFirstSave + 1, "y_save2", kGrey, 1},
    {Page::kFirstEmpty + 1, "y_empty", kGrey, 1},     {Page::kFirstClear + 1, "y_clear", kYellow, 1},
    {Page::kFirstSave + 2, "y_save3", kGrey, 2},      {Page::kFirstEmpty + 2, "y_empty", kGrey, 2},
    {Page::kFirstClear + 2, "y_clear", kYellow, 2},   {Page::kFirstSave + 3, "y_save4", kGrey, 3},
    {Page::kFirstEmpty + 3, "y_empty", kGrey, 3},     {Page::kFirstClear + 3, "y_clear", kYellow, 3},
    {Page::kFirstSave + 4, "y_save5", kGrey, 4},      {Page::kFirstEmpty + 4, "y_empty", kGrey, 4},
    {Page::kFirstClear + 4, "y_clear", kYellow, 4},   {Page::kFirstSave + 5, "y_save6", kGrey, 5},
    {Page::kFirstEmpty + 5, "y_empty", kGrey, 5},     {Page::kFirstClear + 5, "y_clear", kYellow, 5},
    {Page::kFirstSave + 6, "y_save7", kGrey, 6},      {Page::kFirstEmpty + 6, "y_empty", kGrey, 6},
    {Page::kFirstClear + 6, "y_clear", kYellow, 6},   {Page::kExport, "y_exportmyvideo", kGrey, 7},
    {Page::kPlay, "y_playmyvideo", kGrey, 8},         {Page::kBack, "y_back", kGrey, 9},
    {Page::kMainMenu, "y_backtomainmenu", kGrey, 10},
};
// Grey region 7 holds the export button; the failure line is drawn just past its bottom edge.
constexpr int kFirstPageButtonRegion = 7;
constexpr int kNoticeRegion = 0;

} // namespace

SaveVideoPage::SaveVideoPage(int cameraSlots) : MenuPage(cameraSlots)
{
    layoutName = kLayoutName;
    backgroundName = datapaths::kSaveVideoBackground;
    SetButtonTable(kButtons);
}

bool SaveVideoPage::Init()
{
    savedTime = 0;
    saveDone = false;
    lastSaveOk = false;
    failureText = kFailedText;
    return MenuPage::Init();
}

void SaveVideoPage::Release()
{
    MenuPage::Release();
    savedNotice.Release();
}

void SaveVideoPage::SetUpViewports()
{
    LoadLayoutViewports();
}

void SaveVideoPage::CreateButtons()
{
    MenuPage::CreateButtons();
    // Released first so each call starts the notice image afresh.
    savedNotice.Release();
    layout.CreateImage(savedNotice, datapaths::kSavedNotice, kRed, kNoticeRegion, 0, 0, 0);
    savedNotice.SetPriority(kPicturePriority);
}

bool SaveVideoPage::NoticeShown() const
{
    // Shown while fewer than kNoticeMs have passed since the save: saved at 10000 ms, it shows up
    // to 13999 and not at 14000.
    return saveDone && TimelinePage::NowMs() - savedTime < kNoticeMs;
}

bool SaveVideoPage::Update()
{
    const bool result = MenuPage::Update();
    // Only the main viewport draws the notice and the failure line.
    if (currentViewport != 0)
        return result;
    if (SavedNoticeShown())
        savedNotice.Update(false);
    // The failure line stands in the free band under the export and play buttons.
    if (FailureShown())
        if (const ozmLayoutRect* r = layout.GetRect(kGrey, kFirstPageButtonRegion))
            ozmQueueText(ozmText2D(r->left, r->bottom + 10, failureText, 1.0f, 0.3f, 0.3f, 1.0f, 12, 14, 0));
    return result;
}

void SaveVideoPage::Save(int slot)
{
    savedTime = TimelinePage::NowMs();
    ChangeAt(savedTime + kNoticeMs);
    saveDone = true;
    lastSaveOk = gVideoProject && gVideoProject->SaveTake(slot);
    // The no-folder text is used only when the save failed and the project reports no take folder,
    // or there is no project; any other failure gets the general text.
    failureText =
        lastSaveOk || (gVideoProject && gVideoProject->HasTakeFolder()) ? kFailedText : kNoFolderText;
}

bool SaveVideoPage::ButtonShown(int id) const
{
    if (id < kFirstSave)
        return true;
    // The save, empty and clear ids of one slot share an index: with 7 slots, kFirstEmpty + 2
    // gives (7 + 2) % 7 = 2, which is slot 3.
    const int index = (id - kFirstSave) % kSaveSlots;
    const bool taken = gVideoProject && gVideoProject->TakeExists(index + 1);
    // Empty shows for a free slot, save and clear for a taken one; without a project every slot
    // counts as free.
    return id >= kFirstEmpty && id < kFirstClear ? !taken : taken;
}

void SaveVideoPage::HandleInput()
{
    if (TakeButtonClick())
        return;
    MenuPage::HandleInput();
}

void SaveVideoPage::OnButton(int id)
{
    if (id < kFirstSave) {
        Follow(id);
        return;
    }
    // Both the save and the empty button of a slot save into it, and only ids from kFirstClear up
    // delete. Example: kFirstEmpty + 3 gives slot 4, which is saved.
    const int slot = (id - kFirstSave) % kSaveSlots + 1;
    if (id >= kFirstClear)
        gVideoProject->DeleteTake(slot);
    else
        Save(slot);
}

void SaveVideoPage::OnEscape()
{
    Follow(kEscapeKey);
}
