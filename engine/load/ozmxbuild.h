// From a read .X model (ozmXModel) to the engine's loaded model: an ozmFile with its frame
// tree, meshes, materials and animation.
//
// BuildXFile makes one frame per .X frame (named as the readers named it, its local matrix the
// frame's transform) under the first top-level frame, which becomes the file's top frame; later
// top-level frames join it as its last children, so nothing the file holds is left outside the
// model. Each .X mesh becomes, through BuildXMesh, one engine mesh per material that some face
// uses: the vertices in the frame's space (the frame's matrix places them once, when drawn), a
// position + normal (+ one texture set)
// vertex buffer, a triangle list, the material made by MakeXMaterial. The frame then merges its
// meshes of equal material and takes its box from them. Skin weights are not applied to the
// meshes: a .X model has no skinning data; the bones' offset matrices only shape the animation.
//
// The encodings differ in what follows the tree. A text file gets one clip (track 0, 30 frames a
// second, its range ending at the largest key time) and its matrix keys become tracks on the
// frames they name, re-expressed relative to the parent frame (ozmxanim.h); the animated
// frames' local matrices end as the poses the conversion leaves, the others keep the file's. A binary file
// carries no animation: each frame without meshes whose transform is a turn and a move other than the
// identity keeps that transform as a one-key pose track (a scaling or mirroring one stays the frame's local
// matrix), and the loader adds the default clip.
//
// The returned file is new (one reference for the caller), not yet named, cached or set up.
// A model without frames gives no file ("No top frame found" is reported).
#pragma once

#include "engine/load/ozmxmodel.h"

class ozmFile;
class ozmFrame;

enum class ozmXEncoding { Text, Binary };

// The model is used up: its top-level frames are gathered under the first and its frames'
// transforms end as the conversion's poses.
ozmFile* BuildXFile(ozmXModel& model, ozmXEncoding encoding);

// One .X mesh into meshes on frame (none without a material list or when no face uses a
// material), then the frame's merge by material and its box.
void BuildXMesh(ozmFrame* frame, const ozmXMesh& mesh);
