// Start-up time of the program: from process start to the first presented frame, and to the
// end of the first frame after Start, on the platform's window and device (run it headless
// with SDL_VIDEODRIVER=offscreen). The program closes itself after that frame.
#include "app/makerapp.h"
#include "engine/shell/ozmplatformsystem.h"
#include "platform/window/messagepump.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Seconds from the process's start to this call, from the kernel's own record (coarse: clock
// ticks and the uptime counter).
double KernelSecondsSinceProcessStart()
{
    std::ifstream statFile("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return 0.0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
    }
    const double startTicks = std::stod(field);
    double uptime = 0.0;
    std::ifstream("/proc/uptime") >> uptime;
    return uptime - startTicks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Process start to now: the kernel's figure when main began, then the steady clock.
const double gStartupBeforeMain = KernelSecondsSinceProcessStart();
const Clock::time_point gMainStart = Clock::now();

double SecondsSinceProcessStart()
{
    return (gStartupBeforeMain > 0.0 ? gStartupBeforeMain : 0.0) +
           std::chrono::duration<double>(Clock::now() - gMainStart).count();
}

// Counts presents of the devices it makes.
class TimedSystem : public ozmPlatformSystem {
public:
    double firstPresent = -1.0;

    gfx::Result CreateDevice(uint32_t adapter, gfx::D3DDEVTYPE type, void* window, gfx::DWORD behaviour,
                             const gfx::D3DPRESENT_PARAMETERS& params,
                             std::unique_ptr<ozmGraphicsDevice>& out) override
    {
        std::unique_ptr<ozmGraphicsDevice> inner;
        const gfx::Result r =
            ozmPlatformSystem::CreateDevice(adapter, type, window, behaviour, params, inner);
        if (gfx::Succeeded(r))
            out = std::make_unique<Timed>(std::move(inner), this);
        return r;
    }

private:
    class Timed : public ozmGraphicsDevice {
    public:
        Timed(std::unique_ptr<ozmGraphicsDevice> inner, TimedSystem* owner)
            : inner_(std::move(inner)), owner_(owner)
        {
        }
        gfx::Result Present() override
        {
            const gfx::Result r = inner_->Present();
            if (owner_->firstPresent < 0.0)
                owner_->firstPresent = SecondsSinceProcessStart();
            return r;
        }
        gfx::Result Clear(gfx::DWORD f, gfx::D3DCOLOR c, float z, gfx::DWORD s) override
        {
            return inner_->Clear(f, c, z, s);
        }
        gfx::Result SetViewport(const gfx::D3DVIEWPORT9& v) override { return inner_->SetViewport(v); }
        gfx::Result Reset(const gfx::D3DPRESENT_PARAMETERS& p) override { return inner_->Reset(p); }
        gfx::Result SetPresentationInterval(gfx::DWORD i) override
        {
            return inner_->SetPresentationInterval(i);
        }
        gfx::Result GetCaps(gfx::D3DCAPS9& out) override { return inner_->GetCaps(out); }
        gfx::Device* Gfx() override { return inner_->Gfx(); }

    private:
        std::unique_ptr<ozmGraphicsDevice> inner_;
        TimedSystem* owner_;
    };
};

} // namespace

int main()
{
    TimedSystem system;
    double firstFrame = -1.0;
    RunProgram(&system, &system, [&](MakerApp&, int frame) {
        if (frame == 0) {
            firstFrame = SecondsSinceProcessStart();
            platform::InjectCloseRequest();
        }
    });
    std::printf("process start to first presented frame: %.1f ms\n", system.firstPresent * 1000.0);
    std::printf("process start to first frame after Start: %.1f ms\n", firstFrame * 1000.0);
    return firstFrame < 0.0 ? 1 : 0;
}
