// The hub of a take: four scene tabs with their icons (the current one framed in green), the
// characters and fire screens of the selected scene, back to the main menu and on to the edit
// screen. Picking a tab makes its scene the project's current scene and the selected scene that
// the sub-screens edit.
//
// The tabs are always built from the strip's first row (the only row that names them) and the
// tab of the selected scene shows selected; tabs beyond the project's scene count are left out.
// Escape, the camera controls and the project's per-frame update do not run here.
#pragma once

#include "app/pages/selectionpage.h"
#include "app/project/modulecatalog.h"

#include <array>

constexpr int kHubTabs = 4;

class RemakeVideoPage : public SelectionPage {
public:
    enum Button { kCharacters, kFire, kBack, kNext, kButtonCount };

    explicit RemakeVideoPage(int cameraSlots);

    bool Init() override;
    void Release() override;
    void CreateButtons() override;
    bool Update() override;
    void HandleInput() override;
    bool RenderViewport(const ozmViewport& viewport) override;
    void OnEscape() override;
    virtual void ApplyChoice();

    // The scene the hub and its sub-screens work on (the application's, shared by the screens).
    static int& SelectedScene();

    // Per tab: the plain icon and the selected one.
    ImageWidget icons[kHubTabs][2];
    // The location group of each scene, in scene order (none when the catalogue lacks it).
    std::array<CatalogGroup*, kHubTabs> sceneGroups{};
    int currentCategory = 0;
    // The selected scene's play window within the song, in seconds.
    float playWindowStart = 0.0f;
    float playWindowEnd = 0.0f;

protected:
    void OnButton(int id) override;

private:
    void SelectTab(int tab);
};
