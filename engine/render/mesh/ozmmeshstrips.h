// The strip builder as meshes use it (ozmMeshBase::ConvertToStrips and ConvertToLists): a
// whole triangle list as one strip, and a strip back to a list.
#pragma once

#include <cstdint>
#include <vector>

// A triangle list of count indices over vertexCount vertices as one strip; false when it cannot.
bool ozmBuildOneStrip(const uint32_t* list, int32_t count, int32_t vertexCount, std::vector<uint32_t>& strip);
// One strip of count indices back to a triangle list; false when it cannot.
bool ozmStripToList(const uint32_t* strip, int32_t count, std::vector<uint32_t>& list);
