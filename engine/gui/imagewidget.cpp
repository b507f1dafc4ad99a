/*
 * Turns a rectangle in a layer's coordinates into a textured sprite that the render queue can
 * draw, and tracks the mouse over it. MakeSprite creates the sprite on demand. The load functions
 * fill its texture. Place and SetRect both end in SetRect, which stores the rectangle and writes
 * the four back-buffer vertex positions using the layer origin at that moment. Update refreshes
 * hover and pressed from the engine's mouse, then queues the sprite or draws it at once. Release
 * and the sprite destructor take it out of the queue and drop its texture reference.
 */
#include "engine/gui/imagewidget.h"

#include "engine/gui/ozmscene.h"
#include "engine/render/draw/ozmstagecache.h"
#include "engine/render/material/ozmtexturemanager.h"
#include "engine/render/queue/ozmrenderqueue.h"
#include "engine/shell/ozmengine.h"

#include <algorithm>

ozmWidgetSprite::ozmWidgetSprite()
{
    // Default bucket 1; SetOnTop switches it to 6.
    renderType = 10;
    renderBucket = 1;
}

// Every queued copy must go before the sprite is freed, or the queue would keep a dangling
// pointer.
ozmWidgetSprite::~ozmWidgetSprite()
{
    // The queue holds plain pointers: a sprite queued more than once leaves every place.
    if (ozmRendererDX9* queue = ozmScene::Queue())
        while (queue->Remove(this)) {
        }
    // Drops the single reference the sprite holds.
    if (texture)
        texture->Release(true);
}

bool ozmWidgetSprite::Draw(int)
{
    ozmScreenVertex v[4];
    // Opacity replaces each vertex's own alpha byte: 0.5 gives 127 << 24, which is 0x7F000000.
    const uint32_t alpha = static_cast<uint32_t>(opacity * 255.0f) << 24;
    for (int i = 0; i < 4; ++i) {
        // Works on copies, so the stored vertex colours keep their own alpha for the next draw.
        v[i] = vertices[i];
        v[i].colour = (v[i].colour & 0x00FFFFFFu) | alpha;
    }
    ozmDrawScreenVertices(texture, v, 4, ozmScreenPrimitive::TriangleStrip, ozmScreenDepth::ListTest);
    // The stages were set here, not by a material: the next material sets them all again.
    gOzmStageCache = kOzmStageCacheInvalid;
    return true;
}

void ozmLayerOrigin(int layer, int& x, int& y)
{
    // Zeroed first, so every early return yields (0, 0).
    x = y = 0;
    if (!gRenderEngine || layer < 0 || layer >= kViewportCount)
        return;
    x = gRenderEngine->viewportSet.viewports[layer].x;
    y = gRenderEngine->viewportSet.viewports[layer].y;
}

bool ImageWidget::MakeSprite()
{
    // Safe to call repeatedly; an existing sprite keeps its vertices.
    if (sprite)
        return true;
    sprite = std::make_unique<ozmWidgetSprite>();
    // In vertex order bottom-left, top-left, bottom-right, top-right, v is 0 at the top edge.
    // Positions stay 0 until SetRect.
    const float uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i)
        sprite->vertices[i] = {0, 0, 0.0f, 1.0f, 0xFFFFFFFFu, uv[i][0], uv[i][1]};
    return true;
}

bool ImageWidget::Load(const char* file, int x, int y, int width, int height, int layerIndex,
                       bool centredPlace, bool translucent, bool top)
{
    // Texture first: a failed load returns before the widget is placed.
    if (!LoadTexture(file, 0))
        return false;
    return Place(x, y, width, height, layerIndex, centredPlace, translucent, top);
}

bool ImageWidget::LoadAt(const char* file, const ozmWidgetRect& rect, int layerIndex, bool centredPlace,
                         bool translucent, bool top)
{
    if (!LoadTexture(file, 0))
        return false;
    return SetRect(rect, layerIndex, centredPlace, translucent, top);
}

bool ImageWidget::LoadTexture(const char* file, uint32_t flags)
{
    // The old texture goes before the new one is tried, so a failed load leaves the widget
    // untextured.
    ClearTexture();
    if (!MakeSprite())
        return false;
    ozmTextureManager* manager = ozmGetTextureManager();
    if (!manager || !file)
        return false;
    // The returned texture is kept without AddRef and later dropped by ClearTexture, so this
    // result counts as the sprite's reference.
    ozmTextureBase* texture = manager->Load(file, 0, flags | (keepTexture ? 0x10u : 0u), true, false);
    if (!texture)
        return false;
    sprite->texture = texture;
    return true;
}

bool ImageWidget::SetTexture(ozmTextureBase* texture, bool create)
{
    // Without a sprite, only create lets one be made; otherwise the call does nothing and returns
    // false.
    if (!sprite && !(create && MakeSprite()))
        return false;
    // AddRef comes before Release so that setting the texture already held never drops it to zero
    // in between.
    if (texture)
        texture->AddRef(1);
    if (sprite->texture)
        sprite->texture->Release(true);
    sprite->texture = texture;
    return true;
}

bool ImageWidget::Place(int x, int y, int width, int height, int layerIndex, bool centredPlace,
                        bool translucent, bool top)
{
    ozmWidgetRect r;
    // Centred x 100 with width 40 gives left 80 and right 120; right is left + width.
    r.left = centredPlace ? x - width / 2 : x;
    r.top = centredPlace ? y - height / 2 : y;
    r.right = r.left + width;
    r.bottom = r.top + height;
    return SetRect(r, layerIndex, centredPlace, translucent, top);
}

bool ImageWidget::SetRect(const ozmWidgetRect& rect, int layerIndex, bool centredPlace, bool translucent,
                          bool top)
{
    // The fields are stored even if the sprite cannot be made.
    centred = centredPlace;
    left = rect.left;
    right = rect.right;
    this->top = rect.top;
    bottom = rect.bottom;
    layer = layerIndex;
    if (!MakeSprite())
        return false;
    int ox, oy;
    // The origin is read now, so a viewport moved later needs another SetRect to move the
    // vertices.
    ozmLayerOrigin(layer, ox, oy);
    const float l = static_cast<float>(ox + left), r = static_cast<float>(ox + right);
    const float t = static_cast<float>(oy + this->top), b = static_cast<float>(oy + bottom);
    const float xy[4][2] = {{l, b}, {l, t}, {r, b}, {r, t}};
    for (int i = 0; i < 4; ++i) {
        sprite->vertices[i].x = xy[i][0];
        sprite->vertices[i].y = xy[i][1];
    }
    // Integer halves, so 10 and 41 give 25.
    centreX = (left + right) / 2;
    centreY = (this->top + bottom) / 2;
    sprite->opacity = translucent ? 0.5f : 1.0f;
    onTop = top;
    sprite->SetOnTop(top);
    valid = 1;
    // A placed widget starts with no hover or press until its next Update.
    hover = pressed = 0;
    return true;
}

void ImageWidget::MoveTo(int x, int y, bool centredPlace)
{
    // Keeps the current size and translucency.
    Place(x, y, right - left, bottom - top, layer, centredPlace, IsTranslucent(), false);
}

void ImageWidget::MoveToScreen(int x, int y, bool centredPlace)
{
    int ox, oy;
    ozmLayerOrigin(layer, ox, oy);
    // Turns back-buffer coordinates into layer coordinates by taking off the layer origin.
    MoveTo(x - ox, y - oy, centredPlace);
}

void ImageWidget::Resize(int width, int height, bool centredPlace)
{
    // The centred form keeps the centre stored by the last SetRect; the other keeps the top-left
    // corner.
    if (centredPlace)
        Place(centreX, centreY, width, height, layer, true, IsTranslucent(), onTop);
    else
        Place(left, top, width, height, layer, false, IsTranslucent(), onTop);
}

void ImageWidget::SetRectKeepAlpha(const ozmWidgetRect& rect, bool centredPlace)
{
    SetRect(rect, layer, centredPlace, IsTranslucent(), onTop);
}

void ImageWidget::GetPosition(bool centre, float& x, float& y) const
{
    // Integer half-size, so left 10 and right 41 give a centre of 25.
    x = static_cast<float>(centre ? left + (right - left) / 2 : left);
    y = static_cast<float>(centre ? top + (bottom - top) / 2 : top);
}

void ImageWidget::GetScreenPosition(bool centre, float& x, float& y) const
{
    GetPosition(centre, x, y);
    int ox, oy;
    ozmLayerOrigin(layer, ox, oy);
    x += static_cast<float>(ox);
    y += static_cast<float>(oy);
}

void ImageWidget::GetSize(float& width, float& height) const
{
    width = static_cast<float>(right - left);
    height = static_cast<float>(bottom - top);
}

bool ImageWidget::HitTest(int x, int y) const
{
    // Inclusive on all four edges.
    return x >= left && x <= right && y >= top && y <= bottom;
}

void ImageWidget::SetTexCoords(float s0, float t0, float s1, float t1)
{
    if (!sprite)
        return;
    // Same vertex order as MakeSprite, so t0 is the top edge and t1 the bottom.
    const float uv[4][2] = {{s0, t1}, {s0, t0}, {s1, t1}, {s1, t0}};
    for (int i = 0; i < 4; ++i) {
        sprite->vertices[i].u = uv[i][0];
        sprite->vertices[i].v = uv[i][1];
    }
}

void ImageWidget::SetColour(uint32_t colour)
{
    if (!sprite)
        return;
    for (ozmScreenVertex& v : sprite->vertices)
        v.colour = colour;
}

void ImageWidget::SetBrightness(float f)
{
    // f is scaled to a byte and multiplied by 65793 (0x010101) to copy it into red, green and
    // blue: 0.8 gives 204, then 0x00CCCCCC. The zero alpha byte is replaced by the opacity in
    // Draw.
    const uint32_t c = static_cast<uint32_t>(static_cast<int>(f * 255.0f)) & 0xFFu;
    SetColour(c * 65793u);
}

void ImageWidget::SetDepth(float z)
{
    if (!sprite)
        return;
    for (ozmScreenVertex& v : sprite->vertices)
        v.z = z;
}

bool ImageWidget::Update(bool drawNow)
{
    if (!valid)
        return true;
    // Cleared each call, so a press counts only in the update that saw it.
    hover = pressed = 0;
    if (gRenderEngine) {
        const ozmMouseState& mouse = gRenderEngine->input.mouse;
        int ox, oy;
        ozmLayerOrigin(layer, ox, oy);
        const int mx = mouse.x - ox, my = mouse.y - oy;
        if (HitTest(mx, my)) {
            hover = 1;
            if (mouse.leftPressed) {
                pressed = 1;
                // relX and relY are fractions of the inclusive size: left 0, right 99 and a press
                // at x 50 give 50 / 100 = 0.5.
                relX = std::clamp(static_cast<float>(mx - left) / static_cast<float>(right - left + 1), 0.0f,
                                  1.0f);
                relY = std::clamp(static_cast<float>(my - top) / static_cast<float>(bottom - top + 1), 0.0f,
                                  1.0f);
            }
        }
    }
    if (!sprite)
        return true;
    ozmRendererDX9* queue = ozmScene::Queue();
    // Without a queue the sprite is drawn immediately, whatever drawNow says.
    if (!queue) {
        // Nothing collects queued drawing (a tool or a single widget): draw now.
        sprite->Draw(0);
    } else if (drawNow) {
        queue->DrawNow(sprite.get());
    } else {
        queue->Queue(sprite.get());
    }
    return true;
}

void ImageWidget::ClearTexture()
{
    if (sprite && sprite->texture) {
        sprite->texture->Release(true);
        // Nulled so the sprite's destructor does not release it a second time.
        sprite->texture = nullptr;
    }
}

void ImageWidget::Release()
{
    ClearTexture();
    // Destroying the sprite takes it out of the render queue.
    sprite.reset();
    valid = 0;
}
