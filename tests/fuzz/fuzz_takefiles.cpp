// Every kind of take file reader over the same bytes. The first byte picks nothing: all
// readers see every input, so one corpus serves them all.
#include "app/files/textscanner.h"
#include "app/project/selecttrack.h"
#include "app/project/takefiles.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Every parser reads the same bytes, and only the scene track's result is checked: its pair times
// must strictly rise and no two neighbouring pairs may share a value.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);

    SelectTrack scene, camera;
    scene.ParseSceneTrack(text);
    camera.ParseCameraTrack(text);
    for (int32_t i = 1; i < scene.Count(); ++i) {
        if (scene.Pair(i - 1).time >= scene.Pair(i).time || scene.Pair(i - 1).value == scene.Pair(i).value)
            __builtin_trap();
    }

    ModuleCatalog actors;
    actors.Parse("Actors $_i_attach_a korvane glasses hat . $_i_attach_b extra .");
    // Gives the status parser a catalog item that has texture sets; the callback passed to it
    // accepts only set numbers above zero.
    actors.GetGroup(0)->items[1].textureSets = {"set1", "set2", "set3"};
    std::vector<TakeActor> cast = {{"a", "glasses", 0, true}, {"b", "", 0, true}};
    ParseActorFile(text, cast);
    for (const TakeActor& a : cast) {
        // Whatever look name the actor file leaves on an actor must not be one that
        // NameReachesPath flags.
        if (NameReachesPath(a.lookName))
            __builtin_trap();
    }
    ParseActorStatusFile(text, cast, actors, [](const std::string&, int32_t set) { return set > 0; });

    // Each remaining parser starts from a known value it may change; only the absence of a crash
    // or bad read is checked.
    std::array<int32_t, 5> order{0, 1, 2, 3, 4};
    ParseCameraEditFile(text, order);
    int32_t light = 0;
    ParseLightFile(text, light);
    float option = 1.0f;
    ParseOptionFile(text, option);
    ModuleCatalog locations;
    locations.Parse("L a b . c .");
    ParseLocationsFile(text, locations);
    // Reading the chosen name afterwards exercises whatever choice the locations file left in the
    // group.
    locations.GetGroup(0)->GetChosenItemName();
    return 0;
}
