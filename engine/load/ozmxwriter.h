// Writes an ozmXModel as a .X file, in the text or the binary encoding.
//
// The writers put down exactly what the readers take back: reading the output gives a model
// equal to the one written (floats are written with enough digits to come back to the same
// bits). They serve the engine's own tests and fuzz seeds; no template is written, as the
// readers need none. Strings must not hold a double quote (the text encoding has no escape).
#pragma once

#include "engine/load/ozmxmodel.h"

#include <cstdint>
#include <string>
#include <vector>

std::string WriteXText(const ozmXModel& model);
std::vector<uint8_t> WriteXBinary(const ozmXModel& model);
