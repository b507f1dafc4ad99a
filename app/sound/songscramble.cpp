/*
 * Transforms the buffer in place with a running XOR key that wraps modulo 256.
 */
#include "app/sound/songscramble.h"

void ScrambleSongBytes(uint8_t* bytes, size_t size)
{
    uint8_t key = 0xA7;
    for (size_t i = 0; i < size; ++i) {
        bytes[i] ^= key;
        key = static_cast<uint8_t>(key + 0x3D);
    }
}
