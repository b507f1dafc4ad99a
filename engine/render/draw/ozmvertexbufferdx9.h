// The vertex buffer on the graphics device.
//
// Adds to the system copy (ozmvertexbuffer.h) one device buffer, or two when the mesh is
// skinned in software (a source buffer and a destination buffer). CreateDevice makes them from
// the device settings (device vertex count, device and source format masks, usage flags, FVF
// or declaration), Upload converts the system copy component by component into the device
// layout, ReleaseDevice drops them. A declaration buffer's device vertices use the system
// layout of its device mask, which is also how the effects' declarations place them; an FVF
// buffer uses the FVF order (position with its betas, the index dword, normal, diffuse,
// specular, texture sets).
#pragma once

#include "engine/render/draw/ozmvertexbuffer.h"

namespace gfx {
class VertexBuffer;
}

class ozmVertexBufferDX9 : public ozmVertexBufferImpl {
public:
    ozmVertexBufferDX9() = default;
    ~ozmVertexBufferDX9() override;

    int Release(bool destroy) override;

    ozmVertexBuffer* Clone() override;
    ozmVertexBuffer* Duplicate() override;
    uint32_t GetFVF(uint32_t mask) const override;
    uint32_t GetFVFStride(uint32_t fvf) const override;
    bool CreateDevice() override;
    bool Upload() override;
    void ReleaseDevice() override;
    uint8_t* Lock(int which, int* stride) override;
    void Unlock(int which) override;
    bool GenerateSphereMap(const ozmMatrix* m, int set) override;
    bool Transform(ozmVertexBuffer* destination, const ozmMatrix* matrices, int first, const int32_t* counts,
                   bool normals, bool project) override;

    // Device component accessors: the address of a component of vertex index in a locked
    // device buffer (told apart by its locked pointer), or null when that layout lacks it.
    uint8_t* DevicePosition(void* locked, int index);
    uint8_t* DeviceNormal(void* locked, int index);
    uint8_t* DeviceTangent(void* locked, int index);
    uint8_t* DeviceBinormal(void* locked, int index);
    uint8_t* DeviceNothing(void* locked, int index);
    uint8_t* DeviceScreenPos(void* locked, int index);
    uint8_t* DeviceRhw(void* locked, int index);
    uint8_t* DeviceDiffuse(void* locked, int index);
    uint8_t* DeviceSpecular(void* locked, int index);
    uint8_t* DeviceColorf(void* locked, int index);
    uint8_t* DeviceWeight(void* locked, int index, int k);
    uint8_t* DeviceIndexByte(void* locked, int index, int k);
    uint8_t* DeviceTexture(void* locked, int index, int k);
    uint8_t* DeviceTexture3d(void* locked, int index);
    int DeviceWeightCount(void* locked) const;
    int DeviceTextureSetCount(void* locked) const;

    gfx::VertexBuffer* DeviceBuffer() const { return deviceBuffer_; }
    gfx::VertexBuffer* SourceDeviceBuffer() const { return sourceBuffer_; }

private:
    // How one device buffer lays its vertices out.
    struct DeviceLayout {
        bool declaration = false;
        uint32_t mask = 0;
        uint32_t fvf = 0;
        int stride = 0;
        int vertices = 0; // how many fit in the buffer
    };
    DeviceLayout LayoutOf(void* locked) const;
    // Offset of a component (a format bit; for weights and sets the first one), or -1.
    static int Offset(const DeviceLayout& layout, uint32_t bit);
    uint8_t* Address(void* locked, int index, uint32_t bit, int extra);
    bool UploadTo(int which);

    gfx::VertexBuffer* deviceBuffer_ = nullptr;
    gfx::VertexBuffer* sourceBuffer_ = nullptr;
    void* lockedDevice_ = nullptr;
    void* lockedSource_ = nullptr;
};
