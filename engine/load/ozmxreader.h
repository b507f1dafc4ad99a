// Entry points of the .X readers: a whole file in memory, or the rest of a file the loader
// has open, into an ozmXModel (ozmxmodel.h).
//
// The text and binary encodings are read by their own token sources and one object parser
// (ozmxparser.h). Every failure is a failed read, reported as an unknown data type, or, for a
// file that reads cleanly but holds no frame (a mesh alone, say), as "No top frame found": the
// model is then emptied and must not be used, so a file that fails part-way never yields a
// partial model. Compressed files ("tzip",
// "bzip") are not supported: they are reported as an unknown file type and fail.
#pragma once

#include "engine/load/ozmxmodel.h"

#include <cstddef>
#include <cstdint>

class ozmFileReader;

// The header's encoding: bytes 8 to 11 of "xof 0303txt 0032".
bool IsXBinaryHeader(const uint8_t* data, size_t size);
bool IsXCompressedHeader(const uint8_t* data, size_t size);

bool ReadXText(const uint8_t* data, size_t size, ozmXModel& model);
bool ReadXBinary(const uint8_t* data, size_t size, ozmXModel& model);
// Picks the encoding from the header.
bool ReadXModel(const uint8_t* data, size_t size, ozmXModel& model);
// Reads everything left in the open file with the encoding the loader chose.
bool ReadXFile(ozmFileReader& reader, bool binary, ozmXModel& model);
