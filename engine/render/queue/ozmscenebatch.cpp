/*
 * Builds, resets and destroys a scene batch; Reset empties the vertex block, both index buffers
 * and the item's list, and sets the marks back to -1.
 */
#include "engine/render/queue/ozmscenebatch.h"

ozmBatchNode::~ozmBatchNode()
{
    delete item;
}

ozmSceneBatch::ozmSceneBatch()
{
    vertices.checkOnDelete = 0;
    indices.checkOnDelete = 0;
}

ozmSceneBatch::~ozmSceneBatch()
{
    vertices.FreeData();
    indices.Clear();
    item.indices.Clear();
}

void ozmSceneBatch::Reset()
{
    vertices.FreeData();
    indices.Clear();
    item.indices.Clear();
    item.list.Clear();
    marks[0] = marks[1] = -1;
    markCount = 0;
}
