// Effects: a GLSL program with named parameters, the device's stand-in for the effect
// framework the engine was written against.
//
// An effect file holds the vertex and fragment code of its techniques (format: docs/effects.md).
// Device::CreateEffect splits it, has the implementation compile and link it (a failure is
// returned with the compiler's log) and hands out an Effect that keeps parameter values by
// name. Begin makes the effect the device's current effect: until End, draws run its program
// with the parameters as last set, reading the vertices through the vertex declaration set with
// Device::SetVertexDeclaration instead of the fixed-function pipeline. The effect is owned by
// its creator (delete) and must not be current when it is deleted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/gfxresult.h"
#include "platform/gfx/gfxtypes.h"

namespace gfx {

class BaseTexture;
class Device;

class Effect {
public:
    ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // One named parameter as last set. Matrices are 16 floats in the engine's row layout.
    struct Param {
        std::string name;
        uint32_t count = 0; // floats in values
        float values[16] = {};
        BaseTexture* texture = nullptr;
        bool isTexture = false;
    };

    Result SetMatrix(const char* name, const D3DMATRIX* m);
    Result SetFloat(const char* name, float v);
    Result SetVector(const char* name, const float v[4]);
    Result SetFloatArray(const char* name, const float* v, uint32_t count);
    Result SetTexture(const char* name, BaseTexture* texture);
    // Only the techniques the file defines; "Default" is the one the engine uses.
    Result SetTechnique(const char* name);
    Result Begin(uint32_t* passes, DWORD flags);
    Result End();

    const std::string& VertexSource() const { return vertex_; }
    const std::string& FragmentSource() const { return fragment_; }
    const std::vector<Param>& Params() const { return params_; }
    uint64_t Generation() const { return generation_; } // grows with every parameter change
    Device* GetDevice() const { return device_; }

    uintptr_t backend = 0; // the implementation's program

    // Splits effect file text into the "Default" technique's vertex and fragment code; false
    // (with a reason in error) when a section is missing.
    static bool Split(const std::string& text, std::string& vertex, std::string& fragment,
                      std::string& error);

private:
    friend class Device;
    Effect(Device* device, std::string vertex, std::string fragment)
        : device_(device), vertex_(std::move(vertex)), fragment_(std::move(fragment))
    {
    }
    Param& Slot(const char* name);

    Device* device_;
    std::string vertex_;
    std::string fragment_;
    std::vector<Param> params_;
    uint64_t generation_ = 1;
};

// Bytes a vertex must have for every element of a declaration (up to its end marker).
uint32_t DeclarationExtent(const std::vector<D3DVERTEXELEMENT9>& elements);
// Bytes of one element of a declaration type.
uint32_t DeclarationTypeSize(uint8_t type);

} // namespace gfx
