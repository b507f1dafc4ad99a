// Reads an ozmXModel from a .X token stream (either encoding).
//
// The file's top level is a series of objects; numbers, strings and closing braces between them
// carry nothing and are passed over. Templates are skipped; "Frame" objects become
// the model's frames; the first "AnimationSet" is read and ends the read (what follows it is
// not looked at); every other object is skipped with its nested objects. Inside the objects
// the engine understands (Frame, FrameTransformMatrix, Mesh, MeshNormals, MeshTextureCoords,
// MeshMaterialList, Material, TextureFilename, XSkinMeshHeader, SkinWeights, AnimationSet,
// Animation, AnimationKey) the data members are read in the order the standard templates give
// them and any nested object that is not understood is skipped. Keywords are compared without
// regard to case.
//
// The read fails (and the model must not be used) when the data is not what these objects
// hold, a count exceeds what the data can still hold, an index is out of its range, objects
// nest deeper than kXMaxDepth, or the data ends inside an object. A file that reads cleanly
// without a frame is read (the model then has no frames; the readers refuse it).
#pragma once

#include "engine/load/ozmxmodel.h"
#include "engine/load/ozmxtokens.h"

bool ParseXModel(ozmXTokenSource& source, ozmXModel& model);
