// Writers of the engine's model format, text and binary, from a plain model description.
//
// The program itself never writes models; the data generator does, through these. A writer
// checks the description first and writes nothing it could not read back the same: names must
// be printable ASCII that survive the name token unchanged (no leading spaces, quotes or '&',
// no trailing brackets, '=', ',', ';', '"', '}' or spaces, not "NULL", at most
// kOzmMaxWrittenName characters), floats finite, key times other than the list end (-1), and
// each record representable in the chosen form (see docs/model-format.md). Records go out in
// the order their references need: materials, material groups, vertex sets, index lists,
// skinnings, key lists, morphings, frames and nodes, cameras, lights, particle systems, clips.
//
// On failure the writers return false and say why in *error; the output is then incomplete.
#pragma once
#include "engine/load/ozmloadrecords.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int kOzmMaxWrittenName = 1000;

bool ozmWriteModelText(const ozmModelDesc& desc, std::string& out, std::string* error = nullptr);
bool ozmWriteModelBinary(const ozmModelDesc& desc, std::vector<uint8_t>& out, std::string* error = nullptr);

// Writes the file in the chosen form (through the platform's whole-file write).
bool ozmSaveModel(const std::string& path, const ozmModelDesc& desc, bool binary,
                  std::string* error = nullptr);
