// Index buffers: a mesh's triangle indices in system memory and on the device.
//
// The system copy is always 32-bit and owned (zero-filled when allocated or grown). The device
// copy is made by CreateDevice for the device index count the mesh sets, 16-bit unless an
// index value needs 32 bits, and filled by Upload. The buffer can also derive the index list
// of its triangles' edges (two per edge, for wireframe lines) and renumber its indices through
// a vertex remap. Reference counted (ozmObject); Share shares, Clone copies.
#pragma once

#include "engine/core/ozmobject.h"

#include <cstdint>

namespace gfx {
class IndexBuffer;
}

class ozmIndexBufferBase : public ozmObject {
public:
    virtual ozmIndexBufferBase* Share() = 0;
    virtual ozmIndexBufferBase* Clone() = 0;
    virtual bool CreateDevice() = 0;
    virtual bool Upload();
    virtual void ReleaseDevice() = 0;
    virtual void* Lock() = 0;
    virtual void Unlock() = 0;
};

class ozmIndexBuffer : public ozmIndexBufferBase {
public:
    ozmIndexBuffer() = default;
    ~ozmIndexBuffer() override;

    int Release(bool destroy) override;
    ozmIndexBufferBase* Share() override;
    ozmIndexBufferBase* Clone() override;
    // False (reported) when the device refuses the buffer; then there is no device buffer.
    bool CreateDevice() override;
    bool Upload() override;
    void ReleaseDevice() override;
    void* Lock() override;
    void Unlock() override;

    bool SetData(int count, const uint32_t* source, int sourceCount);
    uint32_t* Resize(int count);
    void SetExternalIndices(uint32_t* external, bool freeOld);
    void Clear();
    void BuildLineIndices();
    void CopyInto(ozmIndexBuffer* target) const;
    // Every index i becomes remap[i]. False, with nothing changed, when an index lies outside
    // the table. An empty table changes nothing.
    bool Remap(const int32_t* remap, int remapCount);
    // The largest index value of the copy (0 when empty).
    uint32_t MaxIndex() const;

    gfx::IndexBuffer* DeviceBuffer() const { return device_; }

    int32_t indexCount = 0;
    uint32_t* indices = nullptr;
    int32_t lineIndexCount = 0;
    uint32_t* lineIndices = nullptr;
    int32_t stripMark = 0;
    int32_t deviceIndexCount = 0;
    bool writeOnly = false;
    bool dynamic = false;
    bool softwareProcessing = false;
    bool hasDeviceBuffer = false;
    int32_t indexSize = 2;

private:
    void FreeIndices();
    bool ownsIndices_ = true;
    gfx::IndexBuffer* device_ = nullptr;
    bool locked_ = false;
};
