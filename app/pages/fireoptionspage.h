// The fire screen of the hub's selected scene: one slider for the strength of the scene's fire
// and a flame preview whose height follows it.
//
// Only the first and the fourth scene have fire options; the others show the no-options
// background and no slider, and accepting there changes nothing. The scene's fire value runs
// from 0.0 to 2.0 and the slider (0 to 1000) shows half of it; accept stores twice the slider's
// fraction as the scene's fire value, back leaves it. Both return to the hub. The preview plays
// the small fire's picture list in the layout's red region 0 (none when the layout lacks it).
// Escape, the camera controls and the project's per-frame update do not run here.
#pragma once

#include "app/pages/menupage.h"
#include "engine/gui/sliderwidget.h"

class ozmMaterial;
struct ozmTextureSequence;

class FireOptionsPage : public MenuPage {
public:
    enum Button { kBack, kAccept };

    explicit FireOptionsPage(int cameraSlots);
    ~FireOptionsPage() override;

    bool Init() override;
    void Release() override;
    void SetUpViewports() override;
    void CreateButtons() override;
    bool Update() override;
    void HandleInput() override;
    // The flame preview plays whenever it is shown.
    bool Still() const override { return !preview.HasSprite() && MenuPage::Still(); }
    virtual void OnAccept();
    virtual void OnBack() {}

    // Whether the scene of that index has fire options.
    static bool HasFireOptions(int scene);
    // The slider's fraction: value / (maximum - minimum), 0 when they are equal.
    float SliderFraction() const;
    // The preview's rectangle for the fraction within the region: its lower edge rises from
    // the region's bottom by a seventh of the height as the fraction falls, and it is the
    // fraction of the height tall. False when the layout has no preview region.
    bool PreviewRect(float fraction, ozmWidgetRect& out) const;

    ImageWidget preview;
    SliderWidget strength;
    bool sliderCreated = false;
    int sliderValue = 0;
    int sliderMinimum = 0;
    int sliderMaximum = 1000;

protected:
    // Accept (then OnAccept) or back (then OnBack), and the hub.
    void OnButton(int id) override;

private:
    void StartFlames();
    ozmTextureSequence* FlameSequence() const;

    // The preview's material, driven by the fire's picture list (one reference held).
    ozmMaterial* flames_ = nullptr;
};
