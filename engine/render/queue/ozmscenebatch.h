// The render batch every engine scene embeds: a vertex buffer, an index buffer and one batch
// item, built with the scene, reset when the scene is left and destroyed with it. Nothing in
// the program fills or draws it yet; it keeps its parts empty and its counters at their
// defaults. Every field starts defined.
#pragma once

#include "engine/core/ozmlinklist.h"
#include "engine/core/ozmvector3.h"
#include "engine/render/draw/ozmindexbuffer.h"
#include "engine/render/draw/ozmvertexbufferdx9.h"

#include <cfloat>
#include <cstdint>

class ozmBatchItem;

// A node of the batch item's list; its item is deleted with it.
struct ozmBatchNode {
    ozmBatchNode* prev = nullptr;
    ozmBatchNode* next = nullptr;
    ozmBatchItem* item = nullptr;
    ~ozmBatchNode();
};
using ozmBatchList = ozmPtrList<ozmBatchNode>;

class ozmBatchItem {
public:
    ozmBatchItem() { indices.checkOnDelete = 0; }
    int32_t first = 0;
    int32_t count = 0;
    int32_t vertexFirst = 0;
    int32_t vertexCount = 0;
    ozmBatchList list;
    ozmIndexBuffer indices;
};

class ozmSceneBatch {
public:
    ozmSceneBatch();
    ~ozmSceneBatch();
    ozmSceneBatch(const ozmSceneBatch&) = delete;
    ozmSceneBatch& operator=(const ozmSceneBatch&) = delete;

    // Frees the vertices, clears both index buffers and the item's list, and puts the
    // counters back.
    void Reset();

    int32_t header[5] = {};
    ozmVertexBufferDX9 vertices;
    ozmIndexBuffer indices;
    ozmBatchItem item;
    int32_t counts[2] = {0, 0};
    int32_t marks[2] = {-1, -1};
    int32_t markCount = 0;
    ozmVector3 min;
    ozmVector3 max;
    ozmVector3 up{0.0f, 1.0f, 0.0f};
    int32_t flags = 0;
    float limit = FLT_MAX;
};
