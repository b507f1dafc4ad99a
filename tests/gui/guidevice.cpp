#include "guidevice.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/gldevice.h"
#include "platform/devicefixture.h"

using namespace gfx;

namespace zmtest {

bool GuiDevice::Open(int width, int height)
{
    width_ = width;
    height_ = height;
    window_ = platform::Window::Create("gui test", width, height);
    EXPECT_NE(window_, nullptr) << "the offscreen display must be available";
    if (!window_)
        return false;
    D3DPRESENT_PARAMETERS pp;
    pp.BackBufferWidth = static_cast<uint32_t>(width);
    pp.BackBufferHeight = static_cast<uint32_t>(height);
    EXPECT_EQ(CreateGLDevice(window_->Handle(), pp, &device_), S_OK);
    return device_ != nullptr;
}

GuiDevice::~GuiDevice()
{
    delete device_;
}

void GuiDevice::Clear(uint32_t argb)
{
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, argb, 1.0f, 0), S_OK);
}

std::vector<uint8_t> GuiDevice::Read()
{
    std::vector<uint8_t> px(static_cast<size_t>(width_) * height_ * 4);
    RECT r{0, 0, width_, height_};
    EXPECT_EQ(device_->ReadPixels(r, px.data(), width_ * 4), S_OK);
    return px;
}

void GuiDevice::Save(const std::string& name)
{
    const std::vector<uint8_t> px = Read();
    EXPECT_TRUE(WritePng(OutputPath(name), px.data(), width_, height_));
}

int GuiDevice::Brightness(const std::vector<uint8_t>& bgra, int x, int y) const
{
    const uint8_t* p = bgra.data() + (static_cast<size_t>(y) * width_ + x) * 4;
    return std::max({p[0], p[1], p[2]});
}

int GuiDevice::CountLit(const std::vector<uint8_t>& bgra, int x0, int y0, int x1, int y1, int threshold) const
{
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(y1, height_); ++y)
        for (int x = std::max(0, x0); x < std::min(x1, width_); ++x)
            n += Brightness(bgra, x, y) > threshold;
    return n;
}

DeviceFontDrawer::~DeviceFontDrawer()
{
    if (texture_)
        texture_->Release();
}

void DeviceFontDrawer::DrawFontBatch(const ozmFont& font, const ozmFontVertex* vertices, int count)
{
    const ozmImage* picture = font.GetPicture();
    ASSERT_NE(picture, nullptr);
    if (picture != uploaded_) {
        if (texture_)
            texture_->Release();
        ASSERT_EQ(device_->CreateTexture(static_cast<uint32_t>(picture->width[0]),
                                         static_cast<uint32_t>(picture->height[0]), 1, 0, D3DFMT_A8R8G8B8,
                                         D3DPOOL_MANAGED, &texture_),
                  S_OK);
        D3DLOCKED_RECT lr;
        ASSERT_EQ(texture_->LockRect(0, &lr, nullptr, 0), S_OK);
        for (int y = 0; y < picture->height[0]; ++y)
            std::memcpy(static_cast<uint8_t*>(lr.pBits) + static_cast<size_t>(y) * lr.Pitch,
                        picture->pixels + static_cast<size_t>(y) * picture->pitch[0],
                        static_cast<size_t>(picture->width[0]) * 4);
        ASSERT_EQ(texture_->UnlockRect(0), S_OK);
        uploaded_ = picture;
    }
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_LIGHTING, 0);
    device_->SetTexture(0, texture_);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<uint32_t>(count / 3), vertices,
                                       sizeof(ozmFontVertex)),
              S_OK);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
}

}  // namespace zmtest
