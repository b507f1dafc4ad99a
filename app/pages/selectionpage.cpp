/*
 * Runs a strip of category buttons, each with its own option buttons, built from one row of the
 * name tables. CreateButtons packs the non-empty names into slots, and categoryMap and optionMap
 * point back to the table columns. UpdateUnderButtons draws the visible window of categories and
 * the options of the selected one. PickFromStrip handles the arrows by scrolling and moving
 * buttons, and it reports picks. categoryEnd and optionEnd are shared between drawing and input.
 */
#include "app/pages/selectionpage.h"

#include "app/project/videoproject.h"

#include <algorithm>

namespace {

const ozmLayoutColour kCyan{0.5f, 1.0f, 1.0f, 1.0f};
// Cyan regions of the arrows.
constexpr int kCategoryLeftRegion = 0, kCategoryRightRegion = 1, kOptionLeftRegion = 2,
              kOptionRightRegion = 3;

void MoveButton(ImageButton& button, const LayoutTable& layout, const ozmLayoutColour& colour, int n)
{
    const ozmLayoutRect* r = layout.GetRect(colour, n);
    if (!r || !button.valid)
        return;
    // Layout rects have exclusive right and bottom edges, and widget rects inclusive ones, hence
    // the -1. A missing region or invalid button leaves the button where it is.
    const ozmWidgetRect rect{r->left, r->right - 1, r->top, r->bottom - 1};
    for (ImageWidget& state : button.states)
        state.SetRect(rect, button.layer, false, false, false);
}

} // namespace

SelectionPage::SelectionPage(int cameraSlots) : TimelinePage(cameraSlots) {}

int SelectionPage::StripRow() const
{
    // Rows outside 0 to kStripRows - 1 fall back to row 0.
    return currentRow >= 0 && currentRow < kStripRows ? currentRow : 0;
}

bool SelectionPage::Init()
{
    currentRow = rowFromCurrentScene && gVideoProject ? gVideoProject->currentScene : 0;
    // Scenes beyond the strip's rows use the first row.
    currentRow = StripRow();
    categoryEnd = optionEnd = 0;
    const bool result = TimelinePage::Init();
    // Set after the base Init so the timeline and play/stop controls stay hidden.
    showTimeline = false;
    showPlayAndStop = false;
    return result;
}

void SelectionPage::SetUpViewports()
{
    TimelinePage::SetUpViewports();
    LoadLayout(layoutName.c_str());
}

void SelectionPage::CreateButtons()
{
    MenuPage::CreateButtons();
    // Counts and scroll offsets restart at zero on every rebuild.
    categoryCount = categoryEnd = optionEnd = firstCategory = 0;
    std::fill(std::begin(optionCount), std::end(optionCount), 0);
    std::fill(std::begin(firstOption), std::end(firstOption), 0);
    const int row = StripRow();
    for (int c = 0; c < kStripSlots && categoryCount < kStripSlots; ++c) {
        if (categoryNames[row][c].empty())
            continue;
        const int slot = categoryCount;
        categoryButtons[slot].Release();
        layout.CreateButton(categoryButtons[slot], categoryNames[row][c].c_str(), categoryColour,
                            std::min(slot, visibleCategories - 1), 0, 0, 0);
        categoryMap[slot] = c;
        ++categoryCount;
        for (int o = 0; o < kStripOptions; ++o) {
            if (optionNames[row][c][o].empty())
                continue;
            // An option's button index packs the slot and its packed position: the third option of
            // slot 1 is kStripOptions + 2.
            const int k = slot * kStripOptions + optionCount[slot];
            optionButtons[k].Release();
            layout.CreateButton(optionButtons[k], optionNames[row][c][o].c_str(), optionColour,
                                std::min(optionCount[slot], visibleOptions - 1), 0, 0, 0);
            // optionMap keeps the table column, so empty names in between do not shift the
            // reported option.
            optionMap[k] = o;
            ++optionCount[slot];
        }
    }
    layout.CreateButton(categoryLeft, "y_left", kCyan, kCategoryLeftRegion, 0, 0, 0);
    layout.CreateButton(categoryRight, "y_right", kCyan, kCategoryRightRegion, 0, 0, 0);
    layout.CreateButton(optionLeft, "y_left", kCyan, kOptionLeftRegion, 0, 0, 0);
    layout.CreateButton(optionRight, "y_right", kCyan, kOptionRightRegion, 0, 0, 0);
}

bool SelectionPage::UpdateUnderButtons()
{
    const bool result = TimelinePage::UpdateUnderButtons();
    if (currentViewport != 0)
        return result;
    // Recomputed each frame: first 2, four visible and five categories give end 5.
    categoryEnd = std::min(firstCategory + visibleCategories, categoryCount);
    if (drawCategoriesAlways || categoryEnd > firstCategory)
        for (int s = firstCategory; s < categoryEnd; ++s) {
            categoryButtons[s].Update(true);
            if (!categoryButtons[s].selected)
                continue;
            // optionEnd ends up describing the last selected category drawn.
            optionEnd = std::min(firstOption[s] + visibleOptions, optionCount[s]);
            for (int o = firstOption[s]; o < optionEnd; ++o)
                optionButtons[s * kStripOptions + o].Update(true);
            if (firstOption[s] > 0)
                optionLeft.Update(true);
            if (optionEnd < optionCount[s])
                optionRight.Update(true);
        }
    // An arrow shows only when categories lie beyond that side of the window.
    if (firstCategory > 0)
        categoryLeft.Update(true);
    if (categoryEnd < categoryCount)
        categoryRight.Update(true);
    return result;
}

void SelectionPage::Release()
{
    TimelinePage::Release();
    for (ImageButton& b : categoryButtons)
        b.Release();
    for (ImageButton& b : optionButtons)
        b.Release();
    for (ImageButton* b : {&categoryLeft, &categoryRight, &optionLeft, &optionRight})
        b->Release();
}

bool SelectionPage::RenderViewport(const ozmViewport& viewport)
{
    return TimelinePage::RenderViewport(viewport);
}

int SelectionPage::SelectedSlot() const
{
    // Only the visible window is searched, so a selected category scrolled out of view gives -1.
    for (int s = firstCategory; s < categoryEnd && s < kStripSlots; ++s)
        if (categoryButtons[s].selected)
            return s;
    return -1;
}

void SelectionPage::Scroll(int& first, int& end, int count, int visible, int step)
{
    // Nothing scrolls when all items fit. Otherwise the window moves by one: count 6, visible 4,
    // first 0 and end 4 become 1 and 5, and at 2 and 6 a right step does nothing.
    if (count <= visible)
        return;
    if (step < 0 ? first > 0 : end < count) {
        first += step;
        end += step;
    }
}

void SelectionPage::PlaceCategories()
{
    // Visible slots move into regions 0, 1 and so on, in order.
    for (int s = firstCategory; s < categoryEnd; ++s)
        MoveButton(categoryButtons[s], layout, categoryColour, s - firstCategory);
}

void SelectionPage::PlaceOptions(int slot)
{
    const int end = std::min(firstOption[slot] + visibleOptions, optionCount[slot]);
    for (int o = firstOption[slot]; o < end; ++o)
        MoveButton(optionButtons[slot * kStripOptions + o], layout, optionColour, o - firstOption[slot]);
}

bool SelectionPage::PickFromStrip(int& category, int& option)
{
    category = option = -1;
    // Refreshed here because input can run before the next draw sets it.
    categoryEnd = std::min(firstCategory + visibleCategories, categoryCount);
    for (const int step : {-1, 1}) {
        // A category arrow click scrolls and ends the pass; scrolling never counts as a pick.
        if (!(step < 0 ? categoryLeft : categoryRight).TakeClick())
            continue;
        Scroll(firstCategory, categoryEnd, categoryCount, visibleCategories, step);
        PlaceCategories();
        return false;
    }
    const bool left = optionLeft.TakeClick();
    // At most one option arrow is taken per pass, left first.
    const bool right = !left && optionRight.TakeClick();
    if (left || right) {
        const int s = SelectedSlot();
        if (s >= 0) {
            int end = std::min(firstOption[s] + visibleOptions, optionCount[s]);
            Scroll(firstOption[s], end, optionCount[s], visibleOptions, left ? -1 : 1);
            optionEnd = end;
            PlaceOptions(s);
        }
        return false;
    }
    for (int s = firstCategory; s < categoryEnd; ++s) {
        ImageButton& button = categoryButtons[s];
        const bool clicked = button.TakeClick();
        // A click on an unselected category selects only that one and reports its column, plus its
        // selected option or -1.
        if (clicked && !button.selected) {
            for (ImageButton& b : categoryButtons)
                b.selected = 0;
            button.selected = 1;
            category = categoryMap[s];
            for (int o = 0; o < optionCount[s]; ++o)
                if (optionButtons[s * kStripOptions + o].selected) {
                    option = optionMap[s * kStripOptions + o];
                    break;
                }
            return true;
        }
        // Options are checked only under a category that is selected or was just clicked.
        if (!clicked && !button.selected)
            continue;
        const int end = std::min(firstOption[s] + visibleOptions, optionCount[s]);
        for (int o = firstOption[s]; o < end; ++o) {
            ImageButton& optionButton = optionButtons[s * kStripOptions + o];
            // Clicking the option that is already selected is not a pick.
            if (!optionButton.TakeClick() || optionButton.selected)
                continue;
            for (int k = 0; k < optionCount[s]; ++k)
                optionButtons[s * kStripOptions + k].selected = 0;
            optionButton.selected = 1;
            category = categoryMap[s];
            option = optionMap[s * kStripOptions + o];
            return true;
        }
    }
    return false;
}
