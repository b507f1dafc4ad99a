// Vertex buffers: a mesh's vertices in system memory, and their device copy.
//
// The system copy is interleaved in the engine's layout for the buffer's format mask
// (platform/gfx/gfxvertexformat.h: position, screenpos, weights, weight index, normal, tangent,
// binormal, color, specular, colorf, the 2D texture sets, texture_3d). Loaders, skinning, the
// strip builder and the widgets read and write it through the component pointers of
// ozmVertexLayout: component c of vertex k lies at its pointer + k x stride. The copy is owned
// (zero-filled when allocated) unless SetExternalData lent the buffer somebody else's memory.
//
// The device copy (ozmVertexBufferDX9) is made by CreateDevice from the device settings and
// filled by Upload, which converts component by component into the device layout. Buffers are
// reference counted (ozmObject); Clone shares, Duplicate copies the system side.
//
// Per-bone vertex lists: for skinned meshes, one list of vertex indices per bone.
#pragma once

#include "engine/core/ozmmatrix.h"
#include "engine/core/ozmobject.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Pointers to each component of vertex 0 of the system copy; null for components the format
// lacks. Recomputed whenever the copy or the format changes.
class ozmVertexLayout : public ozmObject {
public:
    int32_t layoutStride = 0;
    float* position = nullptr;
    float* normal = nullptr;
    float* tangent = nullptr;
    float* binormal = nullptr;
    float* screenPos = nullptr;
    float* rhw = nullptr;
    uint32_t* color = nullptr;
    float* colorf = nullptr;
    uint32_t* specular = nullptr;
    float* weights[4] = {};
    uint8_t* weightIndex = nullptr;
    float* texture[4] = {};
    float* texture3d = nullptr;

    // The component at first, moved to vertex index; null when first is null.
    template <class T> T* At(T* first, int index) const
    {
        return first ? reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(first) +
                                            static_cast<ptrdiff_t>(index) * layoutStride)
                     : nullptr;
    }
};

// One group of a skinning palette as the blend data writer reads it: for each of vertexCount
// vertices (mesh vertex numbers) influences weights and matrix indices, vertex after vertex.
struct ozmBlendSegment {
    int32_t influences = 0;
    int32_t vertexCount = 0;
    const int32_t* vertices = nullptr;
    const float* weights = nullptr;
    const int32_t* matrixIndices = nullptr;
};

using ozmBoneLists = std::vector<std::vector<int32_t>>;

class ozmVertexBufferDX9;

class ozmVertexBuffer : public ozmVertexLayout {
public:
    ozmVertexBuffer() = default;
    ~ozmVertexBuffer() override;

    // Texture-coordinate generation modes.
    enum { kTexGenNone = 0, kTexGenSphereMap = 1, kTexGenNothing = 2 };

    virtual ozmVertexBuffer* Clone() = 0;
    virtual ozmVertexBuffer* Duplicate() = 0;
    virtual uint32_t GetFVF(uint32_t mask) const = 0;
    virtual uint32_t GetFVFStride(uint32_t fvf) const = 0;
    virtual bool CreateDevice() = 0;
    virtual bool Upload() = 0;
    virtual void ReleaseDevice() = 0;
    virtual uint8_t* Lock(int which, int* stride) = 0;
    virtual void Unlock(int which) = 0;
    virtual bool GenerateSphereMap(const ozmMatrix* m, int set) = 0;
    virtual bool GenerateNothing(const ozmMatrix* m, int set);
    // Transforms consecutive ranges of this buffer's positions (and normals) into destination's
    // screen positions. counts ends with -1; each range has its own matrix.
    virtual bool Transform(ozmVertexBuffer* destination, const ozmMatrix* matrices, int first,
                           const int32_t* counts, bool normals, bool project) = 0;

    // System copy.
    void SetFormat(uint32_t mask, bool computeLayout);
    uint8_t* Allocate(int count);
    uint8_t* Resize(int count);
    void FreeData();
    bool SetData(uint32_t mask, int count, const void* source, uint32_t sourceMask, int sourceCount);
    void SetExternalData(void* data, bool freeOld);
    bool ChangeFormat(uint32_t mask);
    bool RestoreFormat() { return ChangeFormat(previousFormat); }
    void CopyComponents(const ozmVertexBuffer* source, int count, int sourceFirst, int destinationFirst);
    void SwapVertices(int i, int j);
    void CopyRangeTo(ozmVertexBuffer* target, bool rebuildBoneLists, int first, int count) const;
    void CopyInto(ozmVertexBuffer* target) const;
    // False (nothing moved) when the remap is not a permutation of the range.
    bool Reorder(const int32_t* remap, int remapCount, int first, int count, bool offsetFlag);
    bool SetBlendData(const ozmBlendSegment* segments, int segmentCount);
    void CloneBoneLists(const ozmVertexBuffer* source);
    void FreeBoneLists() { boneLists.clear(); }
    void GenerateTexCoords(const ozmMatrix* m);

    uint32_t FormatWithWeights(int weights) const;
    int TextureSetCount() const;
    int WeightCount() const;
    // Bytes of one vertex of the system copy and of the whole copy.
    int Stride() const { return layoutStride; }
    uint8_t* Data() const { return data; }
    bool OwnsData() const { return ownsData_; }

    int32_t vertexCount = 0;
    uint8_t* data = nullptr;
    uint32_t format = 0;
    uint32_t previousFormat = 0;
    // Device settings, set by the mesh before CreateDevice.
    int32_t deviceVertexCount = 0;
    uint32_t deviceFormat = 0;
    uint32_t sourceFormat = 0;
    bool writeOnly = false;
    bool dynamic = false;
    bool softwareProcessing = false;
    bool useDeclaration = false;
    bool twoStreams = false;
    int32_t deviceStride = 0;
    int32_t sourceStride = 0;
    uint32_t deviceFVF = 0;
    uint32_t sourceFVF = 0;
    bool hasDeviceBuffer = false;

    int32_t texGenMode = kTexGenNone;
    ozmBoneLists boneLists; // empty = none
    int32_t firstModelVertex = 0;

protected:
    void ComputeLayout();
    void FreeOwned();
    bool ownsData_ = true;
};

// The vertex buffer every part of the program creates.
class ozmVertexBufferImpl : public ozmVertexBuffer {};
