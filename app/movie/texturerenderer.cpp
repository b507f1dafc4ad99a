/*
 * Checks the decode chain's media type, creates a texture at its size, and copies each decoded
 * picture into that texture through an image view that borrows the sample's pixels, turning
 * bottom-up pictures over during the copy.
 */
#include "app/movie/texturerenderer.h"

#include "engine/render/texture/ozmimage.h"
#include "engine/render/texture/ozmtexture.h"

#include <cstdlib>

TextureRenderer::~TextureRenderer()
{
    if (texture_)
        texture_->Release(true);
}

int32_t TextureRenderer::CheckMediaType(const platform::MovieMediaType& type) const
{
    if (type.formatType != platform::MovieFormatType::VideoInfo)
        return kMovieInvalidArgument;
    if (type.majorType != platform::MovieMajorType::Video)
        return kMovieFailed;
    if (type.subtype != platform::MovieSubtype::Rgb24)
        return kMovieFailed;
    return kMovieOk;
}

int32_t TextureRenderer::SetMediaType(const platform::MovieMediaType& type)
{
    width_ = type.width;
    height_ = std::abs(type.height);
    // Each row is padded to a multiple of four bytes: a width of 5 gives 3*5+3 = 18, masked down
    // to 16.
    pitch_ = (3 * width_ + 3) & ~3;
    // A positive height marks a bottom-up picture, which DoRenderSample copies with OZM_TEX_FLIP.
    bottomUp_ = type.height > 0;
    if (!texture_)
        texture_ = new ozmTexture;
    return texture_->Create(width_, height_, 0, 0, false, nullptr) ? kMovieOk : kMovieTypeNotAccepted;
}

int32_t TextureRenderer::DoRenderSample(const platform::MovieSample& sample)
{
    // A sample must cover pitch times height bytes; a shorter one fails before any pixel is read.
    if (!texture_ || !sample.pixels ||
        sample.size < static_cast<size_t>(pitch_) * static_cast<size_t>(height_))
        return kMovieFailed;
    // A view of the picture, not a copy; the texture converts it into its own format.
    ozmImage picture;
    picture.AttachPixels(width_, height_, 24, pitch_, const_cast<uint8_t*>(sample.pixels));
    return texture_->CopyImage(&picture, bottomUp_ ? OZM_TEX_FLIP : 0u) ? kMovieOk : kMovieFailed;
}
