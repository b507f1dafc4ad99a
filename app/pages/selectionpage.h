// The base of the screens that choose among named buttons laid out as a two-level strip: up
// to five categories in a row (the strip keeps five rows of names), each category with up to
// five options, and left and right arrows that page through the categories and through the
// options of the selected category when there are more than fit. The timeline of the base is
// switched off.
//
// Selections are the buttons' selected states; the strip is built from the name tables at
// every entry and its paging starts at the first category and option each time.
#pragma once

#include "app/pages/timelinepage.h"

#include <string>

constexpr int kStripRows = 5;
constexpr int kStripSlots = 5;
constexpr int kStripOptions = 5;

class SelectionPage : public TimelinePage {
public:
    explicit SelectionPage(int cameraSlots);

    bool Init() override;
    void SetUpViewports() override;
    void CreateButtons() override;
    void Release() override;
    bool RenderViewport(const ozmViewport& viewport) override;

    // Reads the strip's arrows and buttons. True when a category or an option was picked:
    // category is the picked category's index in the row, option the picked (or already
    // selected) option's index, or -1.
    virtual bool PickFromStrip(int& category, int& option);

    // The row whose names the strip shows, clamped to the rows that exist.
    int StripRow() const;
    // Moves the visible category (or option) buttons to the regions of their visible slots.
    void PlaceCategories();
    void PlaceOptions(int slot);

    std::string categoryNames[kStripRows][kStripSlots];
    std::string optionNames[kStripRows][kStripSlots][kStripOptions];
    ImageButton categoryButtons[kStripSlots];
    ImageButton optionButtons[kStripSlots * kStripOptions];
    int categoryMap[kStripSlots] = {};
    int optionMap[kStripSlots * kStripOptions] = {};
    ImageButton categoryLeft;
    ImageButton categoryRight;
    ImageButton optionLeft;
    ImageButton optionRight;
    int currentRow = 0;
    int categoryCount = 0;
    int optionCount[kStripSlots] = {};
    int categoryEnd = 0;
    int optionEnd = 0;
    int firstCategory = 0;
    int firstOption[kStripSlots] = {};
    int visibleCategories = kStripSlots;
    int visibleOptions = kStripOptions;
    ozmLayoutColour categoryColour{0.5f, 0.5f, 0.5f, 1.0f};
    ozmLayoutColour optionColour{0.0f, 1.0f, 0.0f, 1.0f};
    bool rowFromCurrentScene = true;
    bool drawCategoriesAlways = true;

protected:
    // The strip goes under the screen's buttons.
    bool UpdateUnderButtons() override;

private:
    // The first visible category slot whose button shows selected, or -1.
    int SelectedSlot() const;
    void Scroll(int& first, int& end, int count, int visible, int step);
};
