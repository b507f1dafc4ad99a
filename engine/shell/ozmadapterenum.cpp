// Adapter, device-type and display-mode enumeration, and the depth-stencil choice.
#include "engine/shell/ozmadapter.h"

#include "engine/core/ozmerror.h"
#include "platform/gfx/gfxformat.h"

#include <algorithm>
#include <string>

namespace {

// Caps the modes kept per adapter. Once it is reached, the inner loop breaks for the current
// format and at the first mode of each later format, so the modes of those formats are skipped.
constexpr int kMaxScratchModes = 100;
// Caps the distinct formats met per adapter, the desktop format included, with the same effect as
// the mode cap.
constexpr int kMaxFormats = 50;
// The six formats whose modes are enumerated, in this order. The stable sort keeps this order
// among modes of equal size and bits, so a 32-bit X8R8G8B8 mode stays ahead of the same-sized
// A8R8G8B8 one.
constexpr gfx::D3DFORMAT kModeFormats[] = {gfx::D3DFMT_X8R8G8B8,    gfx::D3DFMT_A8R8G8B8,
                                           gfx::D3DFMT_A2R10G10B10, gfx::D3DFMT_X1R5G5B5,
                                           gfx::D3DFMT_A1R5G5B5,    gfx::D3DFMT_R5G6B5};

// One entry per distinct format of an adapter. AcceptFormat sets accepted, depthFormat and
// stencilBits, and every kept mode of that format copies the last two.
struct FormatChoice {
    gfx::D3DFORMAT format = gfx::D3DFMT_UNKNOWN;
    bool accepted = false;
    int stencilBits = 0;
    gfx::D3DFORMAT depthFormat = gfx::D3DFMT_UNKNOWN;
};

} // namespace

// A strict ordering. For example, 640x480 at 32 bits comes before 640x480 at 16, which comes
// before 800x600 at 32, so all modes of one size sit together with the deepest first.
bool CompareDisplayModes(const ozmDisplayMode& a, const ozmDisplayMode& b)
{
    if (a.width != b.width)
        return a.width < b.width;
    if (a.height != b.height)
        return a.height < b.height;
    return a.bitsPerPixel > b.bitsPerPixel;
}

// The stencil request is read once from the member, but depthBits is read again on each pass.
// Trace with depthBits 32 and stencil 0: D32 is tried alone, then at 24 bits D24X8, D24S8, D24X4S4
// and D32, then at 16 bits D16 first, then at 15 bits D15S1 too. If none fits, it returns false. A
// request above 8 stencil bits, or depthBits of any other value such as 20, ends after one pass.
bool ozmAdapter::FindDepthStencil(uint32_t adapter, gfx::D3DDEVTYPE type, gfx::D3DFORMAT format,
                                  gfx::D3DFORMAT& depthFormat, int& depth, int& stencil)
{
    ozmGraphicsSystem* sys = System();
    if (!sys)
        return false;
    const int s = stencilBits;
    // A candidate must pass both checks: it must be usable as a depth-stencil surface on this
    // display format, and it must match the format used as both the adapter format and the
    // render-target format. Only then are the three outputs written.
    auto accepts = [&](gfx::D3DFORMAT candidate, int d, int st) {
        if (gfx::Failed(sys->CheckDeviceFormat(adapter, type, format, gfx::D3DUSAGE_DEPTHSTENCIL,
                                               gfx::D3DRTYPE_SURFACE, candidate)) ||
            gfx::Failed(sys->CheckDepthStencilMatch(adapter, type, format, format, candidate)))
            return false;
        depthFormat = candidate;
        depth = d;
        stencil = st;
        return true;
    };
    for (;;) {
        const int d = depthBits;
        if (d < 17 && s == 0 && accepts(gfx::D3DFMT_D16, 16, 0))
            return true;
        if (d <= 15 && s <= 1 && accepts(gfx::D3DFMT_D15S1, 15, 1))
            return true;
        if (d < 25) {
            if (s == 0 && accepts(gfx::D3DFMT_D24X8, 24, 0))
                return true;
            if (s <= 8 && accepts(gfx::D3DFMT_D24S8, 24, 8))
                return true;
            if (s <= 4 && accepts(gfx::D3DFMT_D24X4S4, 24, 4))
                return true;
        }
        if (d < 33 && s == 0 && accepts(gfx::D3DFMT_D32, 32, 0))
            return true;
        // The lowered request stays for the formats tried after this one.
        if (d == 32)
            depthBits = 24;
        else if (d == 24)
            depthBits = 16;
        else if (d == 16)
            depthBits = 15;
        else
            return false;
    }
}

// Software vertex processing is the default. Anything else needs the hardware
// transform-and-lighting cap and a vertex shader version (low 16 bits) of at least 1.0. Past that,
// a pure device also needs the options and the pure-device cap, and hardware processing needs the
// directional-lights cap. Otherwise mixed processing is used. The multithreaded flag is always
// added.
gfx::DWORD ozmAdapter::BehaviourFlags(const gfx::D3DCAPS9& c) const
{
    gfx::DWORD flags = gfx::D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    const gfx::DWORD vertexShaderVersion = c.VertexShaderVersion & 0xFFFF; // major * 256 + minor
    if ((c.DevCaps & gfx::D3DDEVCAPS_HWTRANSFORMANDLIGHT) && vertexShaderVersion >= 0x100) {
        const bool hardwareAllowed =
            options.hwVertexProcessing && options.hwTransform && !options.softwareVertexProcessing;
        if (hardwareAllowed && options.pureDevice && (c.DevCaps & gfx::D3DDEVCAPS_PUREDEVICE))
            flags = gfx::D3DCREATE_PUREDEVICE | gfx::D3DCREATE_HARDWARE_VERTEXPROCESSING;
        else if (hardwareAllowed && (c.VertexProcessingCaps & gfx::D3DVTXPCAPS_DIRECTIONALLIGHTS))
            flags = gfx::D3DCREATE_HARDWARE_VERTEXPROCESSING;
        else
            flags = gfx::D3DCREATE_MIXED_VERTEXPROCESSING;
    }
    return flags | gfx::D3DCREATE_MULTITHREADED;
}

// Picks the first of HAL, software and reference that accepts the format as both display and
// back-buffer format in full screen. It writes that type, its name and its caps into the shared
// device record, so the record ends up describing the last format that found a type.
bool ozmAdapter::AcceptFormat(ozmAdapterInfo& adapter, ozmDeviceInfo& device, gfx::D3DFORMAT format,
                              gfx::D3DFORMAT& depthFormat, int& stencil)
{
    ozmGraphicsSystem* sys = System();
    static constexpr struct {
        gfx::D3DDEVTYPE type;
        const char* name;
    } kTypes[] = {
        {gfx::D3DDEVTYPE_HAL, "HAL"}, {gfx::D3DDEVTYPE_SW, "SOFTWARE"}, {gfx::D3DDEVTYPE_REF, "REFERENCE"}};
    bool typeFound = false;
    for (const auto& t : kTypes) {
        if (gfx::Failed(sys->CheckDeviceType(adapter.ordinal, t.type, format, format, false)))
            continue;
        device.type = t.type;
        device.name = t.name;
        device.hardware = t.type == gfx::D3DDEVTYPE_HAL;
        sys->GetDeviceCaps(adapter.ordinal, t.type, device.caps);
        typeFound = true;
        break;
    }
    if (!typeFound)
        return false;
    device.behaviour = BehaviourFlags(device.caps);
    // Without automatic depth-stencil, a format is accepted on its device type alone, and
    // depthFormat and stencil are left untouched.
    if (!autoDepthStencil)
        return true;
    int depth = 0;
    if (FindDepthStencil(adapter.ordinal, device.type, format, depthFormat, depth, stencil))
        return true;
    // A failed search retries once with no stencil. The member is then restored, so the caller's
    // request holds for the next format.
    if (stencilBits == 0)
        return false;
    const int requested = stencilBits;
    stencilBits = 0;
    const bool found = FindDepthStencil(adapter.ordinal, device.type, format, depthFormat, depth, stencil);
    stencilBits = requested;
    return found;
}

bool ozmAdapter::Enumerate()
{
    // Adapter records from any earlier enumeration are dropped first.
    FreeAdapters();
    ozmGraphicsSystem* sys = System();
    // The search's lowered depth request is reset from the options here. Within one enumeration, a
    // lowering carries over to every later format and adapter.
    depthBits = options.depthBits;
    autoDepthStencil = true;

    // With no graphics system the count is 0, which ends in the critical report below.
    const int count = sys ? std::min(static_cast<int>(sys->GetAdapterCount()), kMaxAdapters) : 0;
    for (int a = 0; a < count; ++a) {
        ozmAdapterInfo adapter;
        adapter.ordinal = a;
        gfx::D3DADAPTER_IDENTIFIER9 id;
        if (gfx::Succeeded(sys->GetAdapterIdentifier(a, id)))
            adapter.name = std::string(id.Description).substr(0, 63);
        sys->GetAdapterDisplayMode(a, adapter.desktop);

        // The desktop format is always the first entry, even when none of its modes are kept. The
        // flag set after the passes reads it back through front().
        std::vector<FormatChoice> formats{{adapter.desktop.Format}};
        std::vector<ozmDisplayMode> kept;
        for (gfx::D3DFORMAT format : kModeFormats) {
            const uint32_t modeCount = sys->GetAdapterModeCount(a, format);
            for (uint32_t m = 0; m < modeCount; ++m) {
                if (static_cast<int>(formats.size()) >= kMaxFormats ||
                    static_cast<int>(kept.size()) >= kMaxScratchModes)
                    break;
                gfx::D3DDISPLAYMODE desc;
                // A mode whose description cannot be read is skipped, not counted.
                if (gfx::Failed(sys->EnumAdapterModes(a, format, m, desc)))
                    continue;
                const int width = static_cast<int>(desc.Width);
                const int height = static_cast<int>(desc.Height);
                // A size outside the settings' list (kModeIndexOther), or outside the allowed
                // index range, is dropped. So are colour bits outside the allowed range.
                const int index = ozmGetModeIndex(settings, width, height);
                const int bits = gfx::FormatBits(desc.Format);
                if (index == kModeIndexOther || index < settings.modeIndexMin ||
                    index > settings.modeIndexMax)
                    continue;
                if (bits < settings.minColourBits || bits > settings.maxColourBits)
                    continue;
                // Modes matching a kept one in width, height and format are kept once. Fields not
                // compared, such as refresh rate, do not make a new mode.
                const bool duplicate = std::any_of(kept.begin(), kept.end(), [&](const ozmDisplayMode& k) {
                    return k.width == width && k.height == height && k.format == desc.Format;
                });
                if (duplicate)
                    continue;
                ozmDisplayMode mode;
                mode.width = width;
                mode.height = height;
                mode.bitsPerPixel = bits;
                mode.format = desc.Format;
                kept.push_back(mode);
                const bool known = std::any_of(formats.begin(), formats.end(), [&](const FormatChoice& f) {
                    return f.format == desc.Format;
                });
                if (!known)
                    formats.push_back({desc.Format});
            }
        }
        std::stable_sort(kept.begin(), kept.end(), CompareDisplayModes);

        ozmDeviceInfo device;
        const int requestedStencil = stencilBits;
        // The second pass runs only when a stencil was requested. It sets the request to 0 and
        // retries only the formats the first pass rejected. The request is restored after the
        // loop.
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) {
                if (requestedStencil == 0)
                    break;
                stencilBits = 0;
            }
            for (FormatChoice& f : formats) {
                if (f.accepted)
                    continue;
                f.accepted = AcceptFormat(adapter, device, f.format, f.depthFormat, f.stencilBits);
            }
        }
        stencilBits = requestedStencil;

        // Only modes whose format was accepted reach the device, each taking its format's depth
        // format and stencil bits. Every other mode is dropped.
        for (const ozmDisplayMode& k : kept) {
            auto f = std::find_if(formats.begin(), formats.end(),
                                  [&](const FormatChoice& c) { return c.format == k.format && c.accepted; });
            if (f == formats.end())
                continue;
            ozmDisplayMode mode = k;
            mode.stencilBits = f->stencilBits;
            mode.depthFormat = f->depthFormat;
            mode.desktopFormat = k.format == adapter.desktop.Format;
            device.modes.push_back(mode);
        }
        device.desktopFormatAccepted = formats.front().accepted;
        // An adapter gets its one device record only if some mode survived, and the adapter is
        // listed only with that device.
        if (device.ModeCount() > 0)
            adapter.devices.push_back(std::move(device));
        if (adapter.DeviceCount() > 0)
            adapters.push_back(std::move(adapter));
    }
    if (adapters.empty()) {
        OZM_REPORT(OZM_E_NO_DEVICE_ACCEPTED, OZM_CRITICAL);
        return false;
    }
    return true;
}

// A bitsPerPixel of 0 on return means no mode was found. Width and height are never written. Among
// desktop-format modes on devices that accepted the desktop format, the first with a D32, D24S8,
// D24X8 or D32F_LOCKABLE depth format wins. Failing that, the device's last desktop-format mode is
// used.
bool ozmAdapter::FindDefaultMode(ozmDisplayMode& mode)
{
    mode.bitsPerPixel = 0;
    for (const ozmAdapterInfo& adapter : adapters) {
        for (const ozmDeviceInfo& device : adapter.devices) {
            if (!device.desktopFormatAccepted)
                continue;
            bool copied = false;
            for (const ozmDisplayMode& m : device.modes) {
                if (!m.desktopFormat)
                    continue;
                mode.bitsPerPixel = m.bitsPerPixel;
                mode.stencilBits = m.stencilBits;
                mode.format = adapter.desktop.Format;
                mode.bumpFormat = m.bumpFormat;
                mode.depthFormat = m.depthFormat;
                copied = true;
                if (m.depthFormat == gfx::D3DFMT_D32 || m.depthFormat == gfx::D3DFMT_D24S8 ||
                    m.depthFormat == gfx::D3DFMT_D24X8 || m.depthFormat == gfx::D3DFMT_D32F_LOCKABLE)
                    return true;
            }
            if (copied)
                return true;
        }
    }
    return false;
}
