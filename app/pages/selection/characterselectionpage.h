// The dancers of the hub's selected scene: a row of up to four characters for each cast member
// whose catalogue group offers more than one (at most four rows), with a portrait of each row's
// chosen character. A click picks a character for its row; a character is never chosen for two
// rows (the row that had it takes the one given up). Accept exchanges the cast members' loaded
// characters as picked, without loading anything, and places cast and cameras again; back
// forgets the picks. Both return to the hub. The input pass does not read Escape here.
#pragma once

#include "app/pages/selection/hubchoicepage.h"

#include <string>
#include <vector>

struct CatalogGroup;

constexpr int kSelectionGrid = 4;

class CharacterSelectionPage : public HubChoicePage {
public:
    explicit CharacterSelectionPage(int cameraSlots);

    bool Init() override;
    void Release() override;
    void CreateButtons() override;
    bool Update() override;
    void HandleInput() override;
    void OnAccept() override;
    void OnBack() override;
    bool ShowsAccept() const override;

    CatalogGroup* RowGroup(int row) const;

    int selectedScene = 0;
    // Per row: the group's index in the actors catalogue.
    std::vector<int> rows;
    ImageWidget portraits[kSelectionGrid * kSelectionGrid];
    // Row r, column c is entry kSelectionGrid x r + c.
    ImageButton choiceButtons[kSelectionGrid * kSelectionGrid];
    std::string choiceNames[kSelectionGrid * kSelectionGrid];
    // The portrait region of each row.
    int portraitOrder[kSelectionGrid] = {3, 1, 2, 0};

private:
    void Pick(int row, int column);
    int ChosenColumn(int row) const;
};
