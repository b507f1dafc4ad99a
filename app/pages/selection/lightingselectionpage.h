// The lighting of the hub's selected scene: two lighting categories on the selection strip, the
// scene shown at the start of its play window while the song is open. Picking a category
// lights the scene with it at once; accept keeps it, back (or Escape) puts back the lighting
// the scene had on entry. The choice is saved with the take.
#pragma once

#include "app/pages/selectionpage.h"

class VideoScene;

class LightingSelectionPage : public SelectionPage {
public:
    enum Button { kBack = kHubBack, kAccept = kHubAccept };

    explicit LightingSelectionPage(int cameraSlots);

    bool Init() override;
    void HandleInput() override;
    void OnEscape() override;

    // The hub's selected scene; none when the project lacks it.
    static VideoScene* SelectedVideoScene();

    // The lighting option picked on this entry and the one the scene had on entry.
    int chosen = 0;
    int saved = 0;

protected:
    // Back puts the lighting of the entry back; both return to the hub.
    void OnButton(int id) override;

private:
    void SetLighting(int option);
};
