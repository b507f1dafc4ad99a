// The lead performer's wardrobe for the hub's selected scene: one of two looks, three kinds of
// glasses and colour or black and white, with a preview of the current choice. Only the look
// reaches the scene: accept puts the performer in the look's character when he wears the other
// one. The performer is the cast member whose catalogue group is marked "#korvane"; a scene
// without him shows only back. Both buttons return to the hub.
//
// The look buttons pair with the catalogue's characters the other way round: "w_KV1" (look 0)
// stands for "w_korvane2" and "w_KV2" (look 1) for "w_korvane1". Escape does nothing here.
#pragma once

#include "app/pages/menupage.h"

#include <initializer_list>
#include <string>

struct CatalogGroup;

constexpr int kWardrobePreviews = 12;

class PerformerWardrobePage : public MenuPage {
public:
    enum Button {
        kLook1,
        kAviator,
        kSmoke,
        kLook2,
        kNoGlasses,
        kColour,
        kBlackAndWhite,
        kBack = kHubBack,
        kAccept = kHubAccept,
        kButtonCount
    };

    explicit PerformerWardrobePage(int cameraSlots);

    bool Init() override;
    void Release() override;
    void SetUpViewports() override;
    bool Update() override;
    void HandleInput() override;
    virtual void OnAccept();

    // The preview of the current choice: (look + 2 x colour mode) x 3 + glasses.
    int PreviewIndex() const;
    // The preview picture of a choice.
    static std::string PreviewName(int look, int colourMode, int glasses);

    // Set when the selected scene has no lead performer (shared by the program).
    static bool noPerformer;

    ImageWidget previews[kWardrobePreviews];
    int glasses = 0;    // 0 none, 1 aviator, 2 smoke
    int look = 0;       // 0 or 1
    int colourMode = 0; // 0 colour, 1 black and white

protected:
    // Without a performer only back is made.
    bool ButtonMade(int id) const override;
    // Back, or accept (then OnAccept), return to the hub; the others choose.
    void OnButton(int id) override;

private:
    // The performer's cast entry in the current scene and its group, or -1.
    int FindPerformer(CatalogGroup*& group) const;
    void Choose(std::initializer_list<Button> group, Button picked);
};
