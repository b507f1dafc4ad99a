// Colour-keyed layout tables: screen layouts drawn as bitmaps.
//
// A layout bitmap is black with one-pixel rectangle outlines in key colours. Load traces every
// outline (scanning rows from the top, each left to right), scales it from the bitmap's size,
// or a given reference size, to the back buffer, and files the rectangle under its colour.
// Entries keep the order their colours were first met; an entry's rectangles keep the order
// they were traced, so within a colour they are numbered by their top-left corners, top to
// bottom, then left to right. Colours match to two decimal places (alpha never compared).
//
// The table owns its entries; each Load clears it first, Clear and the destructor free it.
// Rectangles are in the back-buffer size of the time of loading.
#pragma once

#include "engine/gui/imagewidget.h"
#include "engine/render/texture/ozmimage.h"
#include "engine/shell/ozmviewport.h"

#include <string>
#include <vector>

// Inclusive on all four sides: columns left..right, rows top..bottom.
using ozmLayoutRect = ozmWidgetRect;

struct ozmLayoutColour {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
};

struct ozmLayoutEntry {
    std::vector<ozmLayoutRect> rects;
    ozmLayoutColour colour;

    // Rectangle n (from 0), or null.
    const ozmLayoutRect* RectAt(int n) const;
};

class ImageButton;
class SliderWidget;

// The slider arguments the layout passes through (the rectangle and layer come from it).
struct ozmLayoutSliderParams {
    int layer = 0;
    const char* trackPicture = nullptr;
    const char* thumbPicture = nullptr;
    const char* caption = nullptr;
    float fraction = 0.1f;
    int minimum = 0;
    int maximum = 100;
    bool hasStepButtons = false;
};

class LayoutTable {
public:
    // Reads layoutFolder + name with the BMP reader and traces it to the current back buffer.
    // A reference width or height of 0 means the bitmap's own. False when the bitmap cannot
    // be read or an outline is not closed (the rectangles traced so far stay).
    bool Load(const char* name, int referenceWidth, int referenceHeight);
    // Traces a picture (which is painted black as it is traced) to a target of the given size.
    bool Trace(ozmImage& picture, int referenceWidth, int referenceHeight, int targetWidth, int targetHeight);
    void Clear() { entries.clear(); }

    // The first entry whose colour matches to two decimal places, or null.
    const ozmLayoutEntry* FindEntry(float r, float g, float b, float a) const;
    const ozmLayoutEntry* FindEntry(const ozmLayoutColour& c) const { return FindEntry(c.r, c.g, c.b, c.a); }
    const ozmLayoutRect* GetRect(const ozmLayoutColour& colour, int n) const;

    bool BuildViewport(ozmViewport& out, int camera, const ozmLayoutColour& colour, int n, int offsetX,
                       int offsetY) const;
    // BuildViewport, then the record goes into the engine's viewport set at index with camera
    // selection.
    bool SetupLayer(int viewportIndex, int camera, const ozmLayoutColour& colour, int n, int offsetX,
                    int offsetY) const;
    bool GetRectXYWH(int& x, int& y, int& width, int& height, const ozmLayoutColour& colour, int n,
                     int offsetX, int offsetY) const;

    // Widgets on rectangle n of a colour, shrunk by margin on every side; nothing (false) when
    // the rectangle is missing.
    void CreateImage(ImageWidget& widget, const char* file, const ozmLayoutColour& colour, int n, int margin,
                     int offsetX, int offsetY) const;
    void CreateButton(ImageButton& button, const char* name, const ozmLayoutColour& colour, int n, int margin,
                      int offsetX, int offsetY) const;
    bool CreateSlider(SliderWidget& slider, const ozmLayoutSliderParams& params,
                      const ozmLayoutColour& colour, int n, int offsetX, int offsetY) const;
    bool CreateThinSlider(SliderWidget& slider, const ozmLayoutSliderParams& params,
                          const ozmLayoutColour& colour, int n, int offsetX, int offsetY) const;

    std::vector<ozmLayoutEntry> entries;
    std::string buttonFolder;
    std::string imageFolder;
    std::string layoutFolder;

private:
    ozmLayoutEntry& EntryFor(const ozmLayoutColour& colour);
};

// Whether two colour channels agree to two decimal places: trunc(a x 100) = trunc(b x 100),
// computed in single precision so borderline values give the same answer on every machine.
bool ozmLayoutChannelsMatch(float a, float b);
