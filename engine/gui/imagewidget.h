// Image widget: a textured screen rectangle in a layer.
//
// The widget owns a sprite (four pre-transformed vertices in strip order bottom-left,
// top-left, bottom-right, top-right, a texture reference and an opacity), which is a render
// queue item: Update queues it (bucket 1, or 6 when on top; GUI priorities 10-12 order it
// within the bucket) or has the queue draw it at once. Its rectangle is in the coordinates of
// its layer, a viewport of the engine's viewport set whose position offsets it on screen;
// the vertices are in back-buffer pixels. Update refreshes `hover` and `pressed` from the
// engine's mouse. Invalid until placed; Release (and destruction) drop the sprite, which
// leaves the render queue first.
#pragma once

#include "engine/gui/ozmscreendraw.h"
#include "engine/render/draw/ozmrenderitem.h"

#include <cstdint>
#include <memory>

class ozmTextureBase;

struct ozmWidgetRect {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

class ozmWidgetSprite : public ozmRenderItem {
public:
    ozmWidgetSprite();
    ~ozmWidgetSprite() override;
    ozmWidgetSprite(const ozmWidgetSprite&) = delete;
    ozmWidgetSprite& operator=(const ozmWidgetSprite&) = delete;

    // Blended by the vertex colour and the opacity, without writing depth; depth is tested as
    // the bucket's list sets it (widgets lie at depth 0, in front of the scene).
    bool Draw(int flags) override;
    void SetOnTop(bool top) { renderBucket = top ? 6 : 1; }

    ozmScreenVertex vertices[4] = {};
    ozmTextureBase* texture = nullptr; // one reference held
    float opacity = 1.0f;
};

// The position of a layer (viewport) on the back buffer; (0, 0) without an engine or for an
// index outside the viewport set.
void ozmLayerOrigin(int layer, int& x, int& y);

class ImageWidget {
public:
    ImageWidget() = default;
    ~ImageWidget() { Release(); }
    ImageWidget(const ImageWidget&) = delete;
    ImageWidget& operator=(const ImageWidget&) = delete;

    bool Load(const char* file, int x, int y, int width, int height, int layer, bool centred,
              bool translucent, bool onTop);
    bool LoadAt(const char* file, const ozmWidgetRect& rect, int layer, bool centred, bool translucent,
                bool onTop);
    // The file through the texture manager (flag 0x10 with keepTexture); false without a
    // manager or when it does not load.
    bool LoadTexture(const char* file, uint32_t flags);
    // Puts a texture into the sprite, taking one more reference of it.
    bool SetTexture(ozmTextureBase* texture, bool create);
    bool Place(int x, int y, int width, int height, int layer, bool centred, bool translucent, bool onTop);
    bool SetRect(const ozmWidgetRect& rect, int layer, bool centred, bool translucent, bool onTop);
    void MoveTo(int x, int y, bool centred);
    void MoveToScreen(int x, int y, bool centred);
    void Resize(int width, int height, bool centred);
    void SetRectKeepAlpha(const ozmWidgetRect& rect, bool centred);
    void GetPosition(bool centre, float& x, float& y) const;
    void GetScreenPosition(bool centre, float& x, float& y) const;
    void GetSize(float& width, float& height) const;
    bool HitTest(int x, int y) const;
    void SetTexCoords(float s0, float t0, float s1, float t1);
    void SetColour(uint32_t colour);
    void SetBrightness(float f);
    void SetPriority(int priority)
    {
        if (sprite)
            sprite->priority = priority;
    }
    // Depth of the four vertices (0 in front of everything, 1 behind the scene's geometry).
    void SetDepth(float z);
    bool Update(bool drawNow);
    void ClearTexture();
    void Release();

    bool HasSprite() const { return sprite != nullptr; }
    ozmTextureBase* GetTexture() const { return sprite ? sprite->texture : nullptr; }
    bool IsTranslucent() const { return sprite && sprite->opacity != 1.0f; }

    uint8_t valid = 0;
    uint8_t onTop = 0;
    uint8_t keepTexture = 0;
    int centred = 0;
    uint8_t hover = 0;
    uint8_t pressed = 0;
    float relX = 0.0f;
    float relY = 0.0f;
    int centreX = 0;
    int centreY = 0;
    int layer = 0;
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    std::unique_ptr<ozmWidgetSprite> sprite;

private:
    bool MakeSprite();
};
