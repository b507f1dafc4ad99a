// A video project over the video scene fixture's application whose song, song 04 (10 s of tone),
// plays on a clock the test moves; F1..F4 pressed by hand.
#pragma once

#include "app/project/videoproject.h"
#include "app/sound/musicplayer.h"
#include "app/videoscenefixture.h"
#include "engine/shell/ozmengine.h"
#include "platform/media/audiooutput.h"
#include "platform/media/mediacontrol.h"
#include "testsupport/songfiles.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace zmtest {

class SongProjectTest : public VideoSceneTest {
protected:
    static constexpr int kRate = 8000;

    void SetUp() override
    {
        VideoSceneTest::SetUp();
        auto out = std::make_unique<platform::ManualClockOutput>(kRate);
        clock = out.get();
        media = std::make_unique<platform::MediaControl>(std::move(out));
        music = std::make_unique<MusicPlayer>(media.get());
        project = std::make_unique<VideoProject>();
        project->music = music.get();
    }
    void TearDown() override
    {
        project.reset();
        music.reset();
        VideoSceneTest::TearDown();
    }
    // The song written, playing and moved on to ms.
    void PlaySongAt(int64_t ms)
    {
        std::filesystem::create_directories("sounds");
        WriteToneWav("sounds/music04.wav", kRate, 1, 10 * kRate);
        project->PlaySong();
        clock->AdvanceMilliseconds(ms);
    }
    // This frame's F1..F4: only the given scenes' keys pressed.
    void PressOnly(const std::vector<int>& keys)
    {
        for (int i = 0; i < 4; ++i)
            app.engine.input.bindings[kBindF1 + i].pressed = 0;
        for (int k : keys)
            app.engine.input.bindings[kBindF1 + k].pressed = 1;
    }

    platform::ManualClockOutput* clock = nullptr;
    std::unique_ptr<platform::MediaControl> media;
    std::unique_ptr<MusicPlayer> music;
    std::unique_ptr<VideoProject> project;
};

} // namespace zmtest
