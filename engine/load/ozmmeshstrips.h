// Gives meshes (rendering layer) the strip builder of this layer: whole triangle lists to one
// strip and strips back to lists, for ozmMeshBase::ConvertToStrips and ConvertToLists.
#pragma once

void ozmInstallMeshStrips();
