// Connects materials (rendering layer) to the texture manager and its animated ".ifl" lists
// (this layer): installs the material services' texture loading and the sequences' stage-0
// assigner. The engine calls it once when it makes its texture manager.
#pragma once

void ozmInstallMaterialTextures();

// Frame time of one picture of an ".ifl" list, in seconds.
constexpr float kOzmListFrameTime = 0.0333333f;
