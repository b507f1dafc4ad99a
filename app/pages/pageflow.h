// The program's screens: how many there are and which comes after which.
//
// Every screen (page) is an ozmSceneBase made by MakerApp::CreatePages and kept in
// MakerApp::pages; the page ids and the order the program moves through them are written
// here, in this one file, as the screens arrive. Today the program has no screens of its own
// and shows the empty page (emptypage.h).
#pragma once

// Slots of MakerApp::pages.
constexpr int kPageCount = 20;
