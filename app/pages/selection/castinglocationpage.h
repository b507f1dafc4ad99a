// The character choice of the hub's selected scene: one row for each cast member whose look can
// change (its catalogue group has two or more characters), the characters of the current row in
// the blue regions and each row's chosen character in its red region. A click on a character
// chooses it for the current row; a click on a row's red button makes that row current. One
// character is never chosen for two rows: choosing a character another row has gives that row
// the character this row had. Accept loads the characters that changed and places the cast and
// cameras again; back forgets the picks. Both return to the hub.
//
// The choice lives in the catalogue groups (chosen: what the scene shows, second: the pick) until
// accept or back; the page keeps only button states, rebuilt at each entry. Escape, the camera
// controls and the project's per-frame update do not run here.
#pragma once

#include "app/pages/selection/hubchoicepage.h"

#include <string>
#include <vector>

struct CatalogGroup;

constexpr int kCastRows = 6;
constexpr int kCastColumns = 6;
// Button storage per row; the first kCastColumns are used.
constexpr int kCastRowButtons = 12;

class CastingLocationPage : public HubChoicePage {
public:
    explicit CastingLocationPage(int cameraSlots);

    bool Init() override;
    void Release() override;
    void CreateButtons() override;
    bool Update() override;
    void HandleInput() override;
    void OnAccept() override;
    void OnBack() override;

    // The actors-catalogue group shown on row r, or none.
    CatalogGroup* RowGroup(int row) const;
    // The number of rows in use.
    int RowCount() const;
    // The cast entry shown on row r, or -1.
    int RowEntry(int row) const;

    int selectedScene = 0;
    // Per cast entry of the scene: its group's index in the actors catalogue, -1 without a choice.
    std::vector<int> castSlots;
    int columns = kCastColumns;
    int rows = kCastRows;
    int currentRow = 0;
    ImageButton slotButtons[kCastRows][kCastRowButtons];
    ImageButton characterButtons[kCastRows][kCastRowButtons];
    std::string labels[kCastRows][kCastRowButtons];

private:
    void PickCharacter(int column);
    void PickRow(int row);
    // The column of row r whose character button shows selected, or -1.
    int ChosenColumn(int row) const;
};
