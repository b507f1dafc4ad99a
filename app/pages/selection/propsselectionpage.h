// The props of the hub's selected scene: its first cast member that the props catalogue
// lists becomes the strip's "car" category, with one option per item of its props group (up
// to four). A pick only marks the choice; accept dresses the member's model in the texture set
// of the chosen option, back forgets the choice. Both return to the hub.
//
// With nothing to offer the screen shows the no-options picture. The input pass reads only
// the strip, back and accept: Escape does nothing here.
#pragma once

#include "app/pages/selectionpage.h"
#include "engine/gui/imagewidget.h"

#include <vector>

struct CatalogGroup;

class PropsSelectionPage : public SelectionPage {
public:
    enum Button { kBack = kHubBack, kAccept = kHubAccept };

    explicit PropsSelectionPage(int cameraSlots);

    bool Init() override;
    void Release() override;
    void CreateButtons() override;
    bool Update() override;
    void HandleInput() override;
    void OnEscape() override;

    // Every listed group whose pending item differs from its selected one dresses its model in
    // the pending item's texture set; then the pending items are the selected ones.
    void ApplyChoice();
    // The pending items go back to the selected ones.
    void RestoreChoice();

    int selectedScene = 0;
    // The props groups offered, in category order; the group of each category of the row.
    std::vector<CatalogGroup*> groups;
    CatalogGroup* categoryGroups[kStripSlots] = {};
    ImageWidget noOptions;

protected:
    // Accept applies the choice, back forgets it; both return to the hub.
    void OnButton(int id) override;

private:
    void ResetNames();
    void ListGroups();
};
