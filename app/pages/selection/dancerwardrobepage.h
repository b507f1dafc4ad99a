// The dancers' wardrobe for the hub's selected scene: a row for each cast member whose character
// comes in more than one texture set, the row's sets as buttons (at most 3 rows of 4). A click
// picks the set for its row; accept puts the picked sets on the dancers, back forgets the picks;
// both return to the hub. A scene with no such cast member shows the no-option picture and only
// back.
//
// A character's set in use is its catalogue item's look index; the picks stay on the page until
// accept or back. The input pass does not read Escape here.
#pragma once

#include "app/pages/selection/hubchoicepage.h"

#include <string>
#include <vector>

struct CatalogItem;

constexpr int kWardrobeGrid = 4;

class DancerWardrobePage : public HubChoicePage {
public:
    explicit DancerWardrobePage(int cameraSlots);

    bool Init() override;
    void Release() override;
    void CreateButtons() override;
    bool Update() override;
    void HandleInput() override;
    void OnAccept() override;
    void OnBack() override;
    bool ShowsAccept() const override;

    // The character shown on row r, or none.
    CatalogItem* RowItem(int row) const;
    // The grid in use, within the buttons the page has.
    int Rows() const;
    int Columns() const;

    int selectedScene = 0;
    // Per row: the dancer's group in the actors catalogue, and the set picked for it.
    std::vector<int> dancerSlots;
    std::vector<int> pendingSets;
    int rowCount = 3;
    int columnCount = 4;
    // Row r, column c is entry kWardrobeGrid x r + c.
    ImageButton choiceButtons[kWardrobeGrid * kWardrobeGrid];
    std::string choiceNames[kWardrobeGrid * kWardrobeGrid];
};
