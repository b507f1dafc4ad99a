// The movie's video renderer: takes the decoded pictures of a movie and copies each into an
// engine texture that is drawn like any other.
//
// The player offers the renderer the decode chain's media type; CheckMediaType says whether the
// renderer takes it (a picture header with the size, video, 24-bit RGB, checked in that order),
// SetMediaType takes the size and (re)creates the texture at it, and DoRenderSample copies one
// picture into the texture. Pictures come with either row order: the sign of the media type's
// height says which (negative: top row first), and the copy turns bottom-up pictures over, so
// the texture always shows the picture the right way up.
//
// The renderer owns its texture (made by the first SetMediaType, kept for later ones, released
// on destruction). It is used on the main thread only, the thread that draws the texture.
#pragma once

#include "platform/movie/moviedecoder.h"

#include <cstdint>

class ozmTexture;

// Results of the renderer's steps.
enum MovieResult : int32_t {
    kMovieOk = 0,
    kMovieFailed = static_cast<int32_t>(0x80004005u),
    kMovieInvalidArgument = static_cast<int32_t>(0x80070057u),
    kMovieTypeNotAccepted = static_cast<int32_t>(0x8004022Au),
};

class TextureRenderer {
public:
    TextureRenderer() = default;
    ~TextureRenderer();
    TextureRenderer(const TextureRenderer&) = delete;
    TextureRenderer& operator=(const TextureRenderer&) = delete;

    // kMovieInvalidArgument without a picture header, kMovieFailed for anything but 24-bit RGB
    // video, else kMovieOk.
    int32_t CheckMediaType(const platform::MovieMediaType& type) const;
    // kMovieTypeNotAccepted when the texture cannot be made at the type's size.
    int32_t SetMediaType(const platform::MovieMediaType& type);
    // Copies the picture into the texture; kMovieFailed without a texture, for a picture smaller
    // than the accepted size or a copy that fails.
    int32_t DoRenderSample(const platform::MovieSample& sample);

    ozmTexture* GetTexture() const { return texture_; }
    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    int32_t GetPitch() const { return pitch_; }

private:
    ozmTexture* texture_ = nullptr; // owned, null until the first media type
    int32_t width_ = 0;
    int32_t height_ = 0; // always positive
    int32_t pitch_ = 0;  // bytes per row of a picture
    bool bottomUp_ = false;
};
