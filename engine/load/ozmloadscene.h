// Scene objects from model records: materials, morphs, cameras, lights and particle systems as
// the frame tree and the model file hold them.
//
// Each function reads one record and makes the engine's object for it; references to frames
// are resolved through the caller's look-up of frames by node name. None of them keeps a
// pointer into the records.
#pragma once

#include "engine/core/ozmcamerasettings.h"
#include "engine/core/ozmlightdesc.h"
#include "engine/load/ozmloadrecords.h"

#include <functional>
#include <string>

class ozmFrame;
class ozmMorph;
class ozmParticleSystem;
class ozmWinMaterial;

using ozmFrameLookup = std::function<ozmFrame*(const std::string& nodeName)>;

// A material (one reference for the caller) with the record's colours, opacity, stage names,
// colour tracks and effect name; no texture is loaded.
ozmWinMaterial* ozmMakeRecordMaterial(const ozmMaterialData& data);

// The morph of a frame: one target per target vertex set (position and normal deltas, none for
// an empty set) and the channels. Null when a channel names a target the morph does not have.
ozmMorph* ozmMakeRecordMorph(const ozmMorphRecord& record);

ozmCameraSettings ozmMakeRecordCamera(const ozmCameraData& data, const ozmFrameLookup& frames);
ozmLightDesc ozmMakeRecordLight(const std::string& name, const ozmLightData& data);

// A particle-system node named name with the record's parameters (one reference for the
// caller).
ozmParticleSystem* ozmMakeRecordParticles(const std::string& name, const ozmParticleData& data);
