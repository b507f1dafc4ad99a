/*
 * Implements effect objects on top of the graphics device: effect file text is split into the
 * "Default" technique's vertex and fragment code, the implementation compiles it through
 * OnCreateEffect, and the Effect keeps parameter values by name. Each parameter set bumps a
 * generation counter. Begin and End point the device's effect_ at this effect and clear it again.
 * The destructor also clears effect_ if it still names the effect, and removes the effect from the
 * device's effects_ set. The vertex declaration the device reads vertices through is stored here
 * too, along with the arithmetic for how many bytes a vertex must span.
 */
#include "platform/gfx/gfxeffect.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/gfxdevice.h"

namespace gfx {

// Size in bytes of one element of a declaration type; a type not listed yields 0, so it adds
// nothing beyond its own offset to an extent.
uint32_t DeclarationTypeSize(uint8_t type)
{
    switch (type) {
    case D3DDECLTYPE_FLOAT1:
        return 4;
    case D3DDECLTYPE_FLOAT2:
        return 8;
    case D3DDECLTYPE_FLOAT3:
        return 12;
    case D3DDECLTYPE_FLOAT4:
        return 16;
    case D3DDECLTYPE_D3DCOLOR:
    case D3DDECLTYPE_UBYTE4:
    case D3DDECLTYPE_SHORT2:
    case D3DDECLTYPE_UBYTE4N:
        return 4;
    case D3DDECLTYPE_SHORT4:
        return 8;
    default:
        return 0;
    }
}

uint32_t DeclarationExtent(const std::vector<D3DVERTEXELEMENT9>& elements)
{
    uint32_t extent = 0;
    for (const D3DVERTEXELEMENT9& e : elements) {
        // The end marker closes the declaration; elements after it are not counted.
        if (e.Stream == 0xFF)
            break;
        // The extent is the furthest end of any element, not a sum, so gaps and reordering are
        // allowed; FLOAT3 at offset 0 plus D3DCOLOR at 12 gives max(12, 16) = 16.
        extent = std::max(extent, e.Offset + DeclarationTypeSize(e.Type));
    }
    return extent;
}

Effect::~Effect()
{
    // An effect whose device is null touches nothing; otherwise the device must not keep a
    // current-effect pointer to freed memory, so that pointer is cleared before the implementation
    // is told and the effect leaves the device's set.
    if (device_ != nullptr) {
        if (device_->effect_ == this)
            device_->effect_ = nullptr;
        device_->OnDestroyEffect(*this);
        device_->effects_.erase(this);
    }
}

Effect::Param& Effect::Slot(const char* name)
{
    // Linear search comparing the stored string against the text of name; an unknown name appends
    // a default Param and returns it, so every setter creates its parameter on first use.
    for (Param& p : params_) {
        if (p.name == name)
            return p;
    }
    params_.push_back(Param{});
    params_.back().name = name;
    return params_.back();
}

Result Effect::SetMatrix(const char* name, const D3DMATRIX* m)
{
    if (name == nullptr || m == nullptr)
        return D3DERR_INVALIDCALL;
    return SetFloatArray(name, &m->m[0][0], 16);
}

Result Effect::SetFloat(const char* name, float v)
{
    return SetFloatArray(name, &v, 1);
}

Result Effect::SetVector(const char* name, const float v[4])
{
    return SetFloatArray(name, v, 4);
}

Result Effect::SetFloatArray(const char* name, const float* v, uint32_t count)
{
    // values holds 16 floats, so counts outside 1 to 16 are refused before the copy.
    if (name == nullptr || v == nullptr || count == 0 || count > 16)
        return D3DERR_INVALIDCALL;
    Param& p = Slot(name);
    // A name can switch between float and texture use; the fields of the other kind are reset so
    // stale data is not read.
    p.isTexture = false;
    p.texture = nullptr;
    p.count = count;
    std::memcpy(p.values, v, count * sizeof(float));
    // Bumped on every accepted set, even when the values are unchanged, so a reader that stored an
    // earlier Generation() always sees a different number.
    ++generation_;
    return S_OK;
}

Result Effect::SetTexture(const char* name, BaseTexture* texture)
{
    if (name == nullptr)
        return D3DERR_INVALIDCALL;
    Param& p = Slot(name);
    p.isTexture = true;
    // A null texture is accepted and stored as a texture parameter with no texture.
    p.texture = texture;
    p.count = 0;
    ++generation_;
    return S_OK;
}

Result Effect::SetTechnique(const char* name)
{
    // Accepts exactly the name "Default" and refuses every other name.
    return (name != nullptr && std::strcmp(name, "Default") == 0) ? S_OK : D3DERR_INVALIDCALL;
}

Result Effect::Begin(uint32_t* passes, DWORD)
{
    if (device_ == nullptr)
        return D3DERR_INVALIDCALL;
    // Every effect runs in a single pass; flags are ignored.
    if (passes != nullptr)
        *passes = 1;
    device_->effect_ = this;
    return S_OK;
}

Result Effect::End()
{
    // End on an effect that is not current leaves the device's current effect alone and still
    // succeeds.
    if (device_ != nullptr && device_->effect_ == this)
        device_->effect_ = nullptr;
    return S_OK;
}

namespace {

// The text from a marker line to the next marker line.
bool Section(const std::string& text, size_t from, const char* marker, size_t limit, std::string& out)
{
    // Searching for the newline plus the marker matches the marker only at the start of a line;
    // the body starts after the marker line and runs to the next line starting with '@', or to
    // limit when none comes first.
    const std::string m = std::string("\n") + marker;
    size_t at = text.find(m, from);
    if (at == std::string::npos || at >= limit)
        return false;
    at = text.find('\n', at + 1);
    if (at == std::string::npos)
        return false;
    size_t end = text.find("\n@", at);
    if (end == std::string::npos || end > limit)
        end = limit;
    out = text.substr(at + 1, end - at);
    return true;
}

} // namespace

bool Effect::Split(const std::string& file, std::string& vertex, std::string& fragment, std::string& error)
{
    // Marker lines start with '@'; a leading newline lets the first line be a marker too.
    const std::string text = "\n" + file;
    size_t tech = std::string::npos;
    // Walks every technique marker until one whose trimmed name is "Default"; tech then points at
    // the end of that marker line.
    for (size_t at = text.find("\n@technique"); at != std::string::npos;
         at = text.find("\n@technique", at + 1)) {
        const size_t eol = std::min(text.find('\n', at + 1), text.size());
        // Eleven is the length of the newline plus "@technique", so the name is the rest of the
        // marker line.
        std::string name = text.substr(at + 11, eol - at - 11);
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t\r") + 1);
        if (name == "Default") {
            tech = eol;
            break;
        }
    }
    if (tech == std::string::npos) {
        error = "no technique Default";
        return false;
    }
    // The Default technique ends where the next technique begins, so both sections must be found
    // between those two markers.
    size_t limit = text.find("\n@technique", tech);
    if (limit == std::string::npos)
        limit = text.size();
    if (!Section(text, tech, "@vertex", limit, vertex) ||
        !Section(text, tech, "@fragment", limit, fragment)) {
        error = "technique Default lacks @vertex or @fragment";
        return false;
    }
    return true;
}

Result Device::CreateEffect(const std::string& text, Effect** out, std::string* log)
{
    if (out == nullptr)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    std::string vertex, fragment, error;
    // *out is already null, so every failing path hands back no effect; a split failure puts its
    // reason in log.
    if (!Effect::Split(text, vertex, fragment, error)) {
        if (log != nullptr)
            *log = error;
        return D3DERR_INVALIDCALL;
    }
    auto* effect = new Effect(this, std::move(vertex), std::move(fragment));
    const Result r = OnCreateEffect(*effect, log);
    // A failed compile deletes the effect before it joins effects_ or reaches the caller, and
    // returns the implementation's result.
    if (Failed(r)) {
        delete effect;
        return r;
    }
    effects_.insert(effect);
    *out = effect;
    return S_OK;
}

Result Device::SetVertexDeclaration(const D3DVERTEXELEMENT9* elements)
{
    declaration_.clear();
    if (elements == nullptr)
        return S_OK;
    // Copies the elements up to and including the 0xFF end marker, at most 64 entries; a null list
    // leaves an empty declaration and succeeds.
    for (size_t i = 0; i < 64; ++i) {
        declaration_.push_back(elements[i]);
        if (elements[i].Stream == 0xFF)
            return S_OK;
    }
    declaration_.clear();
    return D3DERR_INVALIDCALL; // no end marker within reach
}

} // namespace gfx
