// The program's scrambled song files (".snd").
//
// A song supplier may ship songs scrambled so that they are not plain audio files on disk.
// The transform is fixed and its own inverse: byte i of the file is XORed with the low 8 bits
// of 0xA7 + 0x3D x i. The same function scrambles a plain file and restores a scrambled one
// (docs/songs.md describes the format for suppliers).
#pragma once

#include <cstddef>
#include <cstdint>

void ScrambleSongBytes(uint8_t* bytes, size_t size);
