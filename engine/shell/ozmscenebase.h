// What the application's main loop asks of a scene.
//
// The engine's scene class derives from this base. The application enters the current scene
// when it starts, gives it one update per frame (HandleInput), renders it, and leaves it when it
// stops. A scene asks for a switch by setting `next` (null: end the main loop) and `finished`
// during its update; the application then leaves it and enters `next` between two frames.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

class ozmSceneBase {
public:
    virtual ~ozmSceneBase() = default;

    // Entering clears `finished`; leaving sets it. Both may be called more than once.
    virtual bool Enter()
    {
        finished = 0;
        return true;
    }
    virtual void Leave() { finished = 1; }
    // Once per frame, before the switch check.
    virtual void HandleInput() {}
    // One frame of drawing; false ends the main loop.
    virtual bool Render() { return true; }
    // True while nothing in the picture moves by itself: it changes only with input, a window
    // event or a switch, so the application need not draw it again while none comes.
    virtual bool Still() const { return false; }
    // True while each frame must follow the last at once, however fast (an export writes
    // every frame it draws).
    virtual bool Unpaced() const { return false; }

    // A picture the scene shows for a while goes away by itself at that time of the engine's
    // frame clock (ms): the frame that reaches it counts as a change, as input does, so a still
    // scene is drawn again without it.
    void ChangeAt(uint32_t timeMs) { changesDue_.push_back(timeMs); }
    // Whether a change asked by ChangeAt is due at the time now; those due are forgotten.
    bool TakeDueChanges(uint32_t now)
    {
        const size_t before = changesDue_.size();
        std::erase_if(changesDue_, [now](uint32_t at) { return static_cast<int32_t>(now - at) >= 0; });
        return changesDue_.size() != before;
    }

    ozmSceneBase* next = nullptr;
    uint8_t finished = 0;

private:
    std::vector<uint32_t> changesDue_;
};
