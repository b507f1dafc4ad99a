// The program's screens by their place in the application's page table (MakerApp::pages). Which
// screen leads to which is the flow table's (pageflow.cpp).
#pragma once

enum PageId : int {
    kMainMenuPage = 0,
    kPlayVideoPage = 1,
    kScreenOptionsPage = 2,
    kLoadVideoPage = 3,
    kEditVideoPage = 4,
    kSaveVideoPage = 5,
    kRemakeVideoPage = 6,
    kPropsSelectionPage = 7,
    kLightingSelectionPage = 8,
    kExportVideoPage = 9,
    kCharacterSelectionPage = 10,
    kDancerWardrobePage = 11,
    kSetOptionsPenthousePage = 12,
    kSetOptionsTubesPage = 13,
    kSetOptionsCarsPage = 14,
    kCastingPage = 15,
    kCastingLocationPage = 16,
    kPerformerWardrobePage = 17,
    kFireOptionsPage = 18,
    kSetUpPage = 19,
    kPageCount = 20,
};
