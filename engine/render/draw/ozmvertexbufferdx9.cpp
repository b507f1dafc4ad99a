/*
 * Gives a vertex buffer its device side. CreateDevice makes one managed buffer from deviceFormat,
 * and with twoStreams a second from sourceFormat. Lock keeps one locked pointer per stream until
 * Unlock, and the Device accessors find a vertex's component inside that memory, laid out either
 * in the engine layout (declarations) or in FVF order. UploadTo copies the components that both
 * the system copy and a locked buffer hold, and GenerateSphereMap writes straight into the locked
 * device buffer; Transform works on system copies with the device viewport.
 */
#include "engine/render/draw/ozmvertexbufferdx9.h"

#include "engine/core/ozmerror.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "platform/gfx/gfxdevice.h"
#include "platform/gfx/gfxvertexformat.h"

#include <algorithm>
#include <cstring>

using namespace gfx;

namespace {

constexpr uint32_t kSets = VF_TEXTURE1 | VF_TEXTURE2 | VF_TEXTURE3 | VF_TEXTURE4;

// Betas of an FVF position type (XYZB1..XYZB5).
int FVFBetas(uint32_t fvf)
{
    switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZB1:
        return 1;
    case D3DFVF_XYZB2:
        return 2;
    case D3DFVF_XYZB3:
        return 3;
    case D3DFVF_XYZB4:
        return 4;
    case D3DFVF_XYZB5:
        return 5;
    default:
        return 0;
    }
}

// Gives the bytes of the FVF position part: 0 without a position, 16 for x, y, z and rhw, and
// otherwise 12 plus 4 per beta, so XYZB3 takes 24.
int FVFPositionBytes(uint32_t fvf)
{
    switch (fvf & D3DFVF_POSITION_MASK) {
    case 0:
        return 0;
    case D3DFVF_XYZRHW:
        return 16;
    default:
        return 12 + 4 * FVFBetas(fvf);
    }
}

} // namespace

ozmVertexBufferDX9::~ozmVertexBufferDX9()
{
    OZM_CHECK_REFS();
    // Unlocks and releases any device buffers before the base destructor frees the system copy.
    ReleaseDevice();
}

int ozmVertexBufferDX9::Release(bool destroy)
{
    // Deletes the buffer only when the count reaches zero and destroy is asked; the remaining
    // count is returned either way.
    const int left = ozmObject::Release(destroy);
    if (left == 0 && destroy)
        delete this;
    return left;
}

ozmVertexBuffer* ozmVertexBufferDX9::Clone()
{
    // Shares this buffer: each Clone adds one reference that its user must Release.
    AddRef(1);
    return this;
}

ozmVertexBuffer* ozmVertexBufferDX9::Duplicate()
{
    // Makes a new buffer with its own system copy and the device settings but no device buffer,
    // since CopyInto clears hasDeviceBuffer. texGenMode is copied here because CopyInto leaves it.
    auto* copy = new ozmVertexBufferDX9;
    CopyInto(copy);
    copy->texGenMode = texGenMode;
    return copy;
}

uint32_t ozmVertexBufferDX9::GetFVF(uint32_t mask) const
{
    // A mask of 0 means the buffer's own format; with declarations the engine mask stands in for
    // the FVF and is not converted.
    const uint32_t m = mask ? mask : format;
    return useDeclaration ? m : VertexMaskToFVF(m);
}

uint32_t ozmVertexBufferDX9::GetFVFStride(uint32_t fvf) const
{
    // The stride follows GetFVF's choice: the engine layout stride with declarations, the FVF
    // stride otherwise.
    if (useDeclaration)
        return VertexLayoutStride(fvf ? fvf : format);
    return FVFStride(fvf ? fvf : VertexMaskToFVF(format));
}

bool ozmVertexBufferDX9::CreateDevice()
{
    Device* device = ozmGetDevice();
    if (!device)
        return false;
    // Any existing device buffers are released first, so calling CreateDevice again replaces them.
    ReleaseDevice();
    DWORD usage = writeOnly ? static_cast<DWORD>(D3DUSAGE_WRITEONLY) : 0u;
    // Software processing replaces write-only rather than adding to it, and dynamic is added to
    // either: write-only, software processing and dynamic together give SOFTWAREPROCESSING |
    // DYNAMIC.
    if (softwareProcessing)
        usage = D3DUSAGE_SOFTWAREPROCESSING;
    if (dynamic)
        usage |= D3DUSAGE_DYNAMIC;

    auto make = [&](uint32_t mask, uint32_t& fvf, int32_t& stride, VertexBuffer*& out) {
        fvf = GetFVF(mask);
        stride = static_cast<int32_t>(GetFVFStride(fvf));
        // The size is worked out in 64 bits. A size above the 32-bit range is reported as out of
        // memory without calling the device, and a negative deviceVertexCount counts as 0.
        const uint64_t bytes =
            static_cast<uint64_t>(std::max(deviceVertexCount, 0)) * static_cast<uint64_t>(stride);
        Result r = bytes > 0xFFFFFFFFu
                       ? E_OUTOFMEMORY
                       : device->CreateVertexBuffer(static_cast<uint32_t>(bytes), usage,
                                                    useDeclaration ? 0 : fvf, D3DPOOL_MANAGED, &out);
        if (Failed(r)) {
            // A failed creation leaves the output null and reports the device error.
            out = nullptr;
            OZM_REPORT(r, OZM_DEVICE_FAILURE);
            return false;
        }
        return true;
    };
    if (!make(deviceFormat, deviceFVF, deviceStride, deviceBuffer_))
        return false;
    // If the second stream cannot be made, the first is released too, so the buffer never holds
    // just one of two.
    if (twoStreams && !make(sourceFormat, sourceFVF, sourceStride, sourceBuffer_)) {
        ReleaseDevice();
        return false;
    }
    // This is set only when every buffer that was asked for exists.
    hasDeviceBuffer = true;
    return true;
}

void ozmVertexBufferDX9::ReleaseDevice()
{
    // What is bound changes: the next draw of this buffer must bind again.
    if (ozmLowLevel().cachedVertexBuffer == this)
        ozmLowLevel().cachedVertexBuffer = nullptr;
    if (deviceBuffer_) {
        // An outstanding lock is ended before its buffer is released.
        if (lockedDevice_)
            deviceBuffer_->Unlock();
        deviceBuffer_->Release();
    }
    if (sourceBuffer_) {
        if (lockedSource_)
            sourceBuffer_->Unlock();
        sourceBuffer_->Release();
    }
    deviceBuffer_ = sourceBuffer_ = nullptr;
    lockedDevice_ = lockedSource_ = nullptr;
    hasDeviceBuffer = false;
}

uint8_t* ozmVertexBufferDX9::Lock(int which, int* stride)
{
    // Stream 1 exists only with two streams; any other value of which gives null.
    if (which < 0 || which > 1 || (which == 1 && !twoStreams))
        return nullptr;
    // With two streams 0 is the source buffer and 1 the destination.
    const bool source = twoStreams && which == 0;
    // Without two streams, 0 is the device buffer.
    VertexBuffer* buffer = source ? sourceBuffer_ : deviceBuffer_;
    // With no device buffer, the system copy and its stride are returned unlocked; UploadTo and
    // GenerateSphereMap compare the result against data to detect this.
    if (!buffer) {
        if (stride)
            *stride = layoutStride;
        return data;
    }
    void*& kept = source ? lockedSource_ : lockedDevice_;
    // The whole buffer is locked once. A second Lock returns the kept pointer without locking
    // again, and a single Unlock ends it.
    if (!kept) {
        void* p = nullptr;
        const Result r = buffer->Lock(0, 0, &p, 0);
        if (Failed(r)) {
            OZM_REPORT(r, OZM_DEVICE_FAILURE);
            return nullptr;
        }
        kept = p;
    }
    if (stride)
        *stride = source ? sourceStride : deviceStride;
    return static_cast<uint8_t*>(kept);
}

void ozmVertexBufferDX9::Unlock(int which)
{
    if (which < 0 || which > 1 || (which == 1 && !twoStreams))
        return;
    const bool source = twoStreams && which == 0;
    VertexBuffer* buffer = source ? sourceBuffer_ : deviceBuffer_;
    void*& kept = source ? lockedSource_ : lockedDevice_;
    // kept is cleared even without a buffer, so a later Lock starts afresh.
    if (buffer && kept)
        buffer->Unlock();
    kept = nullptr;
}

ozmVertexBufferDX9::DeviceLayout ozmVertexBufferDX9::LayoutOf(void* locked) const
{
    DeviceLayout layout;
    // Any pointer other than the locked source stream, null included, is taken as the device
    // buffer.
    const bool source = locked && locked == lockedSource_;
    const VertexBuffer* buffer = source ? sourceBuffer_ : deviceBuffer_;
    layout.declaration = useDeclaration;
    layout.mask = source ? sourceFormat : deviceFormat;
    layout.fvf = source ? sourceFVF : deviceFVF;
    layout.stride = source ? sourceStride : deviceStride;
    // This is the number of vertices the buffer holds at this stride: a 960-byte buffer of stride
    // 32 holds 30.
    layout.vertices = (buffer && layout.stride > 0) ? static_cast<int>(buffer->Length() / layout.stride) : 0;
    return layout;
}

int ozmVertexBufferDX9::Offset(const DeviceLayout& layout, uint32_t bit)
{
    if (layout.declaration) {
        // Weights and texture sets: the first one present stands for the group.
        if (bit == VF_WEIGHTS || bit == kSets) {
            const uint32_t present = layout.mask & bit;
            // present & (0 - present) keeps the lowest present bit of the group.
            return present ? VertexLayoutOffset(layout.mask, present & (0u - present)) : -1;
        }
        return VertexLayoutOffset(layout.mask, bit);
    }
    const uint32_t fvf = layout.fvf;
    // FVF order is position (with its betas), index bytes, normal, diffuse, specular, then texture
    // sets. For XYZ | NORMAL | DIFFUSE | TEX1 that gives position 0, normal 12 and diffuse 24;
    // there is no specular, so texture sets start at 28.
    const int pos = FVFPositionBytes(fvf);
    const int index = (fvf & D3DFVF_LASTBETA_UBYTE4) ? 4 : 0;
    const int normal = pos + index;
    const int diffuse = normal + ((fvf & D3DFVF_NORMAL) ? 12 : 0);
    const int specular = diffuse + ((fvf & D3DFVF_DIFFUSE) ? 4 : 0);
    const int sets = specular + ((fvf & D3DFVF_SPECULAR) ? 4 : 0);
    switch (bit) {
    case VF_POSITION:
        return (fvf & D3DFVF_POSITION_MASK) && (fvf & D3DFVF_POSITION_MASK) != D3DFVF_XYZRHW ? 0 : -1;
    case VF_SCREENPOS:
        return (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW ? 0 : -1;
    case VF_WEIGHTS:
        // Betas start right after x, y and z.
        return FVFBetas(fvf) ? 12 : -1;
    case VF_WEIGHTINDEX:
        return index ? pos : -1;
    case VF_NORMAL:
        return (fvf & D3DFVF_NORMAL) ? normal : -1;
    case VF_COLOR:
        return (fvf & D3DFVF_DIFFUSE) ? diffuse : -1;
    case VF_SPECULAR:
        return (fvf & D3DFVF_SPECULAR) ? specular : -1;
    case kSets:
        return (fvf & D3DFVF_TEXCOUNT_MASK) ? sets : -1;
    default:
        return -1; // tangent, binormal, colorf and texture_3d have no FVF place
    }
}

uint8_t* ozmVertexBufferDX9::Address(void* locked, int index, uint32_t bit, int extra)
{
    // Only a pointer that Lock currently holds is accepted.
    if (!locked || (locked != lockedDevice_ && locked != lockedSource_))
        return nullptr;
    const DeviceLayout layout = LayoutOf(locked);
    // The index is checked against the locked buffer's own vertex count, not the system copy's.
    if (index < 0 || index >= layout.vertices)
        return nullptr;
    const int offset = Offset(layout, bit);
    if (offset < 0)
        return nullptr;
    // extra is a byte step inside the component: 12 reaches rhw after x, y and z, 4 x k reaches
    // weight k, 8 x k reaches texture set k, and k reaches the k-th index byte.
    return static_cast<uint8_t*>(locked) + static_cast<size_t>(index) * layout.stride + offset + extra;
}

uint8_t* ozmVertexBufferDX9::DevicePosition(void* locked, int index)
{
    return Address(locked, index, VF_POSITION, 0);
}
uint8_t* ozmVertexBufferDX9::DeviceNormal(void* locked, int index)
{
    return Address(locked, index, VF_NORMAL, 0);
}
uint8_t* ozmVertexBufferDX9::DeviceTangent(void* locked, int index)
{
    return Address(locked, index, VF_TANGENT, 0);
}
uint8_t* ozmVertexBufferDX9::DeviceBinormal(void* locked, int index)
{
    return Address(locked, index, VF_BINORMAL, 0);
}
uint8_t* ozmVertexBufferDX9::DeviceNothing(void*, int)
{
    // Always returns null.
    return nullptr;
}
uint8_t* ozmVertexBufferDX9::DeviceScreenPos(void* locked, int index)
{
    return Address(locked, index, VF_SCREENPOS, 0);
}
uint8_t* ozmVertexBufferDX9::DeviceRhw(void* locked, int index)
{
    return Address(locked, index, VF_SCREENPOS, 12);
}
uint8_t* ozmVertexBufferDX9::DeviceDiffuse(void* locked, int index)
{
    return Address(locked, index, VF_COLOR, 0);
}
uint8_t* ozmVertexBufferDX9::DeviceSpecular(void* locked, int index)
{
    return Address(locked, index, VF_SPECULAR, 0);
}
uint8_t* ozmVertexBufferDX9::DeviceColorf(void* locked, int index)
{
    return Address(locked, index, VF_COLORF, 0);
}
uint8_t* ozmVertexBufferDX9::DeviceTexture3d(void* locked, int index)
{
    return Address(locked, index, VF_TEXTURE_3D, 0);
}

uint8_t* ozmVertexBufferDX9::DeviceWeight(void* locked, int index, int k)
{
    // With no weights the bound is 1, and Address still gives null because Offset finds no weight
    // place.
    if (k < 0 || k >= std::max(DeviceWeightCount(locked), 1))
        return nullptr;
    return Address(locked, index, VF_WEIGHTS, 4 * k);
}

uint8_t* ozmVertexBufferDX9::DeviceIndexByte(void* locked, int index, int k)
{
    // Each vertex has four index bytes.
    if (k < 0 || k > 3)
        return nullptr;
    return Address(locked, index, VF_WEIGHTINDEX, k);
}

uint8_t* ozmVertexBufferDX9::DeviceTexture(void* locked, int index, int k)
{
    if (k < 0 || k >= DeviceTextureSetCount(locked))
        return nullptr;
    return Address(locked, index, kSets, 8 * k);
}

int ozmVertexBufferDX9::DeviceWeightCount(void* locked) const
{
    const DeviceLayout layout = LayoutOf(locked);
    return layout.declaration ? static_cast<int>(VertexWeightCount(layout.mask)) : FVFBetas(layout.fvf);
}

int ozmVertexBufferDX9::DeviceTextureSetCount(void* locked) const
{
    const DeviceLayout layout = LayoutOf(locked);
    if (layout.declaration)
        return static_cast<int>(VertexTextureSetCount(layout.mask));
    // Reads the FVF texture count field, capped at the engine's 4 sets.
    return static_cast<int>(
        std::min<uint32_t>((layout.fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT, 4));
}

bool ozmVertexBufferDX9::UploadTo(int which)
{
    uint8_t* locked = Lock(which, nullptr);
    if (!locked)
        return false;
    // Getting the system copy back means there is no device buffer to fill, so nothing is
    // uploaded.
    if (locked == data) {
        Unlock(which);
        return false;
    }
    // Only vertices that both copies hold, and only components both layouts have: nothing is
    // written outside the device buffer or outside a vertex's own components.
    const int count = std::min(vertexCount, LayoutOf(locked).vertices);
    // Weight and set counts drop to what both sides hold: 4 system weights copied into an XYZB3
    // buffer give 3.
    const int weightsBoth = std::min(WeightCount(), DeviceWeightCount(locked));
    const int setsBoth = std::min(TextureSetCount(), DeviceTextureSetCount(locked));
    auto put = [](uint8_t* to, const void* from, size_t bytes) {
        // A component that either side lacks gives a null address and is skipped.
        if (to && from)
            std::memcpy(to, from, bytes);
    };
    for (int i = 0; i < count; ++i) {
        put(DevicePosition(locked, i), At(position, i), 12);
        put(DeviceNormal(locked, i), At(normal, i), 12);
        put(DeviceTangent(locked, i), At(tangent, i), 12);
        put(DeviceBinormal(locked, i), At(binormal, i), 12);
        put(DeviceScreenPos(locked, i), At(screenPos, i), 12);
        put(DeviceRhw(locked, i), At(rhw, i), 4);
        put(DeviceDiffuse(locked, i), At(color, i), 4);
        put(DeviceSpecular(locked, i), At(specular, i), 4);
        put(DeviceColorf(locked, i), At(colorf, i), 16);
        for (int k = 0; k < weightsBoth; ++k)
            put(DeviceWeight(locked, i, k), At(weights[k], i), 4);
        // All four index bytes are copied when the system copy has them; the device side gives
        // null for each byte if it has none.
        if (weightIndex)
            for (int k = 0; k < 4; ++k)
                put(DeviceIndexByte(locked, i, k), At(weightIndex, i) + k, 1);
        for (int k = 0; k < setsBoth; ++k)
            put(DeviceTexture(locked, i, k), At(texture[k], i), 8);
        put(DeviceTexture3d(locked, i), At(texture3d, i), 12);
    }
    Unlock(which);
    return true;
}

bool ozmVertexBufferDX9::Upload()
{
    // No device buffer for stream 0 means nothing to upload, and that is still success. With two
    // streams, 0 is the source buffer and 1 the device buffer, and each receives the system copy
    // in its own layout.
    if (!UploadTo(0))
        return true;
    if (twoStreams)
        UploadTo(1);
    return true;
}

bool ozmVertexBufferDX9::GenerateSphereMap(const ozmMatrix* m, int set)
{
    // Without a device buffer there is nothing to write and the call succeeds; a set the format
    // lacks makes it fail.
    if (!hasDeviceBuffer || !deviceBuffer_)
        return true;
    if (set < 0 || set >= TextureSetCount())
        return false;
    // A null matrix is replaced by a default-constructed one.
    const ozmMatrix identity;
    const ozmMatrix& r = m ? *m : identity;
    uint8_t* locked = Lock(0, nullptr);
    if (!locked || locked == data)
        return false;
    const int count = std::min(vertexCount, LayoutOf(locked).vertices);
    for (int i = 0; i < count; ++i) {
        const float* n = At(normal, i);
        auto* uv = reinterpret_cast<float*>(DeviceTexture(locked, i, set));
        // The loop stops at the first vertex with no normal or no device set and leaves the
        // remaining vertices as they were.
        if (!n || !uv)
            break;
        // u and v map the rotated normal's x and y from -1..1 to 0..1, with v flipped. With an
        // identity r, normal (0, 0, 1) gives (0.5, 0.5) and normal (1, 0, 0) gives (1, 0.5).
        float u = (n[0] * r.m[0] + n[1] * r.m[4] + n[2] * r.m[8] + 1.0f) * 0.5f;
        float v = (1.0f - (n[0] * r.m[1] + n[1] * r.m[5] + n[2] * r.m[9])) * 0.5f;
        std::memcpy(uv, &u, 4);
        std::memcpy(uv + 1, &v, 4);
    }
    Unlock(0);
    return true;
}

bool ozmVertexBufferDX9::Transform(ozmVertexBuffer* destination, const ozmMatrix* matrices, int first,
                                   const int32_t* counts, bool normals, bool project)
{
    // The camera's transforms are the kept view-projection and the current viewport's screen
    // mapping; without a device there is no camera to project with.
    Device* device = ozmGetDevice();
    if (!device)
        return false;
    // An empty range list is success with nothing done.
    if (!counts || counts[0] == -1)
        return true;
    // The call needs source positions and destination screen positions.
    if (!destination || !matrices || !position || !destination->screenPos)
        return false;
    D3DVIEWPORT9 vp{};
    device->GetViewport(&vp);
    ozmMatrix screen;
    // Maps normalised device coordinates to the viewport: x runs from -1..1 across X to X + Width,
    // y is flipped so that +1 is the top row, and z goes into MinZ..MaxZ. A 640 x 480 viewport at
    // 0, 0 sends (0, 0) to (320, 240) and (1, 1) to (640, 0).
    screen.m[0] = 0.5f * static_cast<float>(vp.Width);
    screen.m[5] = -0.5f * static_cast<float>(vp.Height);
    screen.m[10] = vp.MaxZ - vp.MinZ;
    screen.m[12] = static_cast<float>(vp.X) + 0.5f * static_cast<float>(vp.Width);
    screen.m[13] = static_cast<float>(vp.Y) + 0.5f * static_cast<float>(vp.Height);
    screen.m[14] = vp.MinZ;

    int start = first;
    for (int r = 0; counts[r] != -1; ++r) {
        const int n = counts[r];
        // Each range is checked against both buffers before it is written; on failure, earlier
        // ranges stay written.
        if (start < 0 || n < 0 || start + n > vertexCount || start + n > destination->vertexCount)
            return false;
        ozmMatrix m = matrices[r];
        // Projection appends the kept view-projection to the range's own matrix.
        if (project)
            MatrixMultiply(m, m, ozmLowLevel().viewProjection);
        ozmMatrix normalMatrix = m;
        // Normals use the matrix without its translation, and they are not renormalised.
        normalMatrix.m[12] = normalMatrix.m[13] = normalMatrix.m[14] = 0.0f;
        normalMatrix.m[15] = 1.0f;
        for (int i = start; i < start + n; ++i) {
            const float* p = At(position, i);
            float* out = destination->At(destination->screenPos, i);
            if (project) {
                const float x = p[0] * m.m[0] + p[1] * m.m[4] + p[2] * m.m[8] + m.m[12];
                const float y = p[0] * m.m[1] + p[1] * m.m[5] + p[2] * m.m[9] + m.m[13];
                const float z = p[0] * m.m[2] + p[1] * m.m[6] + p[2] * m.m[10] + m.m[14];
                // A point on or behind the eye plane has no projection; it is kept just in
                // front of it rather than divided by zero or mirrored.
                const float w = std::max(p[0] * m.m[3] + p[1] * m.m[7] + p[2] * m.m[11] + m.m[15], 1e-6f);
                const float inv = 1.0f / w;
                // x and y are clamped to -w..w and z to 0..w before the divide, so the device
                // coordinates stay within -1..1, -1..1 and 0..1.
                const ozmVector3 ndc(std::clamp(x, -w, w) * inv, std::clamp(y, -w, w) * inv,
                                     std::clamp(z, 0.0f, w) * inv);
                ozmVector3 s;
                screen.TransformCoord(s, ndc);
                out[0] = s.x;
                out[1] = s.y;
                out[2] = s.z;
                // The fourth float receives 1 / w.
                out[3] = inv;
            } else {
                ozmVector3 s;
                // Without projection the point is only transformed, and the fourth float is left
                // alone.
                m.TransformCoord(s, ozmVector3(p[0], p[1], p[2]));
                out[0] = s.x;
                out[1] = s.y;
                out[2] = s.z;
            }
            // Normals are written only when asked for and when both buffers have them.
            if (normals && normal && destination->normal) {
                const float* nin = At(normal, i);
                ozmVector3 nout;
                normalMatrix.TransformCoord(nout, ozmVector3(nin[0], nin[1], nin[2]));
                float* nd = destination->At(destination->normal, i);
                nd[0] = nout.x;
                nd[1] = nout.y;
                nd[2] = nout.z;
            }
        }
        // Ranges follow one another, starting at first.
        start += n;
    }
    return true;
}
