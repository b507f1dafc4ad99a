// In debug builds a call the device refuses is described on its error sink: the code it returned
// and the rule the call broke, so whoever reads the log knows what to mend. Release builds only
// return the code, so these tests are skipped there.
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/gldevice.h"
#include "testsupport/headlessdevice.h"

using namespace gfx;
using namespace zmtest;

namespace {

// One report from the device's error sink; the text is copied into a std::string when the report
// is stored, so it stays readable after the sink returns.
struct Reported {
    Result result;
    std::string text;
};

// Function-local static, so the plain-function sink Collect, which carries no test object, has
// somewhere to put reports; it outlives each test, so every test clears it before use.
std::vector<Reported>& Reports()
{
    static std::vector<Reported> reports;
    return reports;
}

// Has the signature SetDeviceErrorSink takes and appends reports in the order they come, so a
// count of one means the refused call reported exactly once.
void Collect(Result result, const char* text)
{
    Reports().push_back({result, text});
}

class RefusalTest : public HeadlessDeviceTest {
protected:
    // GTEST_SKIP returns from SetUp, so in release builds neither the device nor the sink is set
    // up and the test bodies do not run.
    void SetUp() override
    {
#ifdef NDEBUG
        GTEST_SKIP() << "refused calls are described in debug builds only";
#endif
        HeadlessDeviceTest::SetUp();
        // Cleared and installed only after the base SetUp, so whatever the device reports while it
        // is being created is not collected and earlier tests' reports do not count.
        Reports().clear();
        SetDeviceErrorSink(Collect);
    }

    void TearDown() override
    {
        // Removed before the base tear-down, so reports made while the device is torn down, or by
        // later tests, do not reach this vector.
        SetDeviceErrorSink(nullptr);
        HeadlessDeviceTest::TearDown();
    }
};

// One refused call: the label for SCOPED_TRACE, the call made on the device, the code it must
// return (and the report must carry), and the rule text.
struct RefusalCase {
    const char* what;
    std::function<Result(Device&)> call;
    Result code;
    const char* rule; // the text the report must hold
};

TEST_F(RefusalTest, EachRefusedCallNamesTheRuleItBroke)
{
    // Directional and otherwise zeroed; it is used only where the light index alone makes the call
    // refused.
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    D3DLIGHT9 badSpot{};
    badSpot.Type = D3DLIGHT_SPOT;
    badSpot.Range = 10.0f;
    // Inner cone 0.8 wider than outer cone 0.4, the crossed cones the spot case expects to be
    // refused.
    badSpot.Theta = 0.8f;
    badSpot.Phi = 0.4f;
    const ScreenVertex triangle[3] = {};
    // Index 5 points past the three vertices of triangle, whose zeroed contents do not matter
    // because the draw is refused.
    const uint16_t indices[3] = {0, 1, 5};

    const RefusalCase cases[] = {
        {"texture stage past the last", [](Device& d) { return d.SetTexture(9, nullptr); },
         D3DERR_INVALIDCALL, "SetTexture: stage 9 is beyond the 8 texture stages"},
        {"render state value out of range", [](Device& d) { return d.SetRenderState(D3DRS_CULLMODE, 99); },
         D3DERR_INVALIDCALL, "SetRenderState: render state 22 does not take the value 99"},
        {"render state that does not exist",
         [](Device& d) {
             // The expected text, 214 against 210 render states, holds only while
             // kRenderStateCount is 210.
             return d.SetRenderState(static_cast<D3DRENDERSTATETYPE>(kRenderStateCount + 4), 0);
         },
         D3DERR_INVALIDCALL, "SetRenderState: render state 214 is beyond the 210 render states"},
        {"colour operation the device lacks",
         [](Device& d) { return d.SetTextureStageState(0, D3DTSS_COLOROP, 9999); },
         D3DERR_UNSUPPORTEDCOLOROPERATION,
         "SetTextureStageState: stage state 1 does not take the value 9999"},
        {"no anisotropy", [](Device& d) { return d.SetSamplerState(0, D3DSAMP_MAXANISOTROPY, 0); },
         D3DERR_INVALIDCALL, "SetSamplerState: sampler state 10 does not take the value 0"},
        {"sampler past the last",
         [](Device& d) { return d.SetSamplerState(8, D3DSAMP_MAGFILTER, D3DTEXF_POINT); }, D3DERR_INVALIDCALL,
         "SetSamplerState: stage 8 is beyond the 8 texture stages"},
        {"scene ended twice", [](Device& d) { return d.EndScene(); }, D3DERR_INVALIDCALL,
         "EndScene: no scene was begun"},
        {"light past the last", [&](Device& d) { return d.SetLight(8, &light); }, D3DERR_INVALIDCALL,
         "SetLight: light 8 is beyond the 8 lights"},
        {"spot with its cones crossed", [&](Device& d) { return d.SetLight(0, &badSpot); },
         D3DERR_INVALIDCALL, "no wider than its outer cone"},
        {"viewport larger than the target",
         [](Device& d) {
             // Width 64 starting at x 8 reaches x 72, past a 64-wide target, though the size alone
             // would fit.
             const D3DVIEWPORT9 vp{8, 0, 64, 48, 0.0f, 1.0f};
             return d.SetViewport(&vp);
         },
         D3DERR_INVALIDCALL, "SetViewport: 64x48 at 8,0 reaches beyond the 64x48 target"},
        {"draw without a vertex stream",
         [](Device& d) {
             // Stream 0 is unset first, so the draw has no vertex stream whatever earlier cases or
             // setup left bound.
             d.SetStreamSource(0, nullptr, 0, 0);
             return d.DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
         },
         D3DERR_INVALIDCALL, "DrawPrimitive: no vertex stream is set"},
        {"index naming a vertex not given",
         [&](Device& d) {
             // The FVF is set so the draw is not refused for lacking one and reaches the index
             // check.
             d.SetFVF(kScreenFVF);
             return d.DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, indices, D3DFMT_INDEX16, triangle,
                                             sizeof(ScreenVertex));
         },
         D3DERR_INVALIDCALL, "draw: index 5 names a vertex beyond the 3 given"},
        {"index buffer of colours",
         [](Device& d) {
             // A colour format, not an index format, so ib is expected to stay unset and nothing
             // needs releasing.
             IndexBuffer* ib = nullptr;
             return d.CreateIndexBuffer(64, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &ib);
         },
         D3DERR_INVALIDCALL, "CreateIndexBuffer: format 21 is not a 16- or 32-bit index format"},
    };

    // Reports are cleared per case so the count covers only that case's call; the ASSERT stops the
    // test before Reports()[0] is read when nothing was reported.
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        Reports().clear();
        EXPECT_EQ(c.call(*device_), c.code);
        ASSERT_EQ(Reports().size(), 1u) << "one report for the refused call";
        EXPECT_EQ(Reports()[0].result, c.code);
        // find looks for the rule as a substring, so the report may carry more text around it.
        EXPECT_NE(Reports()[0].text.find(c.rule), std::string::npos) << "reported: " << Reports()[0].text;
    }
}

TEST_F(RefusalTest, AcceptedCallsReportNothing)
{
    // Inner cone 0.4 inside outer cone 0.8, the order badSpot breaks; index 7 is the last of the 8
    // lights and stage 7 the last of the 8 stages.
    D3DLIGHT9 spot{};
    spot.Type = D3DLIGHT_SPOT;
    spot.Range = 10.0f;
    spot.Theta = 0.4f;
    spot.Phi = 0.8f;
    const D3DVIEWPORT9 vp{0, 0, kWidth, kHeight, 0.0f, 1.0f};
    EXPECT_EQ(device_->SetTexture(7, nullptr), S_OK);
    EXPECT_EQ(device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), S_OK);
    EXPECT_EQ(device_->SetLight(7, &spot), S_OK);
    EXPECT_EQ(device_->SetViewport(&vp), S_OK);
    EXPECT_EQ(device_->BeginScene(), S_OK);
    EXPECT_EQ(device_->EndScene(), S_OK);
    // The streamed message is evaluated only when the expectation fails, that is when Reports() is
    // not empty, so [0] exists whenever it is read.
    EXPECT_TRUE(Reports().empty()) << "first report: " << Reports()[0].text;
}

} // namespace
