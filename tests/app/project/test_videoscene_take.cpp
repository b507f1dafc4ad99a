// A take through real scenes: every file kind written from a loaded scene and read back into a
// fresh one.
#include "app/videoscenefixture.h"

#include "app/project/takefileio.h"
#include "engine/core/ozmfile.h"
#include "engine/core/ozmframe.h"

#include <filesystem>

using namespace zmtest;

TEST_F(VideoSceneTest, ATakeComesBackIntoAFreshScene)
{
    LocationSpec spec;
    spec.marks = {{"kv_a", {-150, 0, 0}}, {"kv_b", {150, 0, 0}}};
    spec.cameraEyes = {"A", "B"};
    spec.fire = true;
    WriteLocation("kv_street1", spec);
    WriteFire("kv_street1");
    for (const char* name : {"kv_a", "kv_a_alt", "kv_b", "kv_b_alt"})
        WriteActor(name);
    // The same catalogue text is set again before the reload, so both halves start from the same
    // actor groups.
    const char* catalogue = "Actors kv_a kv_a_alt $_i_attach_kv_a . kv_b kv_b_alt $_i_attach_kv_b .";
    SetCatalogue(catalogue);
    ModuleCatalog locations;
    locations.Parse("Locations kv_street1 kv_graffiti1 . warehouse2 kv_basketball1 .");
    // Choice 1 in each location group is what the selection file must bring back into a fresh
    // catalogue.
    locations.GetGroup(0)->chosen = 1;
    locations.GetGroup(1)->chosen = 1;
    const std::string saved = dir / "saved";
    std::filesystem::create_directories(saved);
    // The files of this take land under saved/music04/, and the selection files carry the 4 in
    // their names.
    const TakePlace place{saved, 3, 4, "korvane"};

    SelectTrack sceneTrack;
    sceneTrack.Reset();
    // After Reset and one Insert, the pair at index 1 holds time 500000, which is what the reload
    // checks.
    sceneTrack.Insert(500000, 1);
    // Declared outside the block so the take outlives the scene that made it and can be compared
    // after the reload.
    SceneTake written;
    {
        VideoScene scene;
        scene.project.actors = &actors;
        ASSERT_TRUE(scene.Load("kv_street1"));
        // Group 0 is switched to its second character, so the reload must load kv_a_alt rather
        // than the group's first entry.
        ASSERT_TRUE(scene.AddActor(0, "kv_a_alt"));
        scene.cast[1].variant = 2;
        // Only status [1][0] is cleared, so after the reload [0][0] must still read 1.
        scene.actorStatus[1][0] = 0;
        scene.cameraTrack.InsertExact(250000, 2);
        scene.cameraTrack.InsertExact(600000, -1);
        const int32_t order[5] = {2, 0, 1, 4, 3};
        std::copy(order, order + 5, scene.cameraOrder);
        scene.SetLightingOption(2);
        scene.ApplySetOptionValue(3.5f);
        written = scene.MakeTake();
        // SaveTake writes every file kind from the take, and the scene's own writers must then
        // reproduce each file byte for byte.
        ASSERT_TRUE(SaveTake(place, {&written}, sceneTrack, actors, locations));

        // The scene's own writers give the same files.
        const char* kinds[] = {"actor", "actor_status", "camsel", "prop", "camedit", "light", "option"};
        std::vector<std::string> texts;
        for (const char* kind : kinds) {
            std::string text;
            ASSERT_TRUE(ReadTakeFile(GetTakeFilePath(place, kind, "kv_street1"), text)) << kind;
            texts.push_back(text);
        }
        EXPECT_TRUE(texts[3].empty()) << "the prop file is empty";
        // The take place is set first so the scene's writers overwrite the same paths that were
        // read into texts.
        scene.project.take = place;
        ASSERT_TRUE(scene.SaveActors());
        ASSERT_TRUE(scene.SaveProps());
        ASSERT_TRUE(scene.SaveCameraEdits());
        ASSERT_TRUE(scene.SaveLighting());
        ASSERT_TRUE(scene.SaveSetOption());
        for (size_t i = 0; i < texts.size(); ++i) {
            std::string text;
            ASSERT_TRUE(ReadTakeFile(GetTakeFilePath(place, kinds[i], "kv_street1"), text));
            EXPECT_EQ(text, texts[i]) << kinds[i];
        }
    }
    // SaveTake also writes the location, scene-selection and misc files into the music04 folder.
    for (const char* name : {"locationssel4.txt", "scenesel_korvane_4.txt", "misc4.txt"})
        EXPECT_TRUE(std::filesystem::exists(saved + "/music04/" + name)) << name;

    // A fresh start: the catalogues as read from their files, nothing chosen.
    SetCatalogue(catalogue);
    ModuleCatalog freshLocations;
    freshLocations.Parse("Locations kv_street1 kv_graffiti1 . warehouse2 kv_basketball1 .");
    LoadLocationsSelection(place, freshLocations);
    EXPECT_EQ(freshLocations.GetGroup(0)->chosen, 1);
    EXPECT_EQ(freshLocations.GetGroup(1)->chosen, 1);
    SelectTrack freshSceneTrack;
    LoadSceneSelection(place, freshSceneTrack);
    ASSERT_EQ(freshSceneTrack.Count(), sceneTrack.Count());
    EXPECT_EQ(freshSceneTrack.Pair(1).time, 500000);

    // The take place is set before Load so the fresh scene reads the saved files instead of the
    // location's defaults.
    VideoScene scene;
    scene.project.actors = &actors;
    scene.project.take = place;
    ASSERT_TRUE(scene.Load("kv_street1"));
    ASSERT_EQ(scene.cast.size(), 2u);
    EXPECT_EQ(scene.cast[0].lookName, "kv_a_alt");
    EXPECT_EQ(scene.cast[1].lookName, "kv_b");
    EXPECT_EQ(scene.cast[0].variant, 0);
    EXPECT_EQ(scene.cast[1].variant, 2);
    EXPECT_NE(std::string(scene.GetActor(0)->model->GetName()).find("actors/kv_a_alt/"), std::string::npos)
        << "the saved character is loaded, not the group's first";
    EXPECT_EQ(scene.actorStatus[0][0], 1);
    EXPECT_EQ(scene.actorStatus[1][0], 0);
    // Each saved camera pair must come back with the same time and value, including the -1 cut at
    // 600000.
    ASSERT_EQ(scene.cameraTrack.Count(), written.cameraTrack.Count());
    for (int32_t i = 0; i < scene.cameraTrack.Count(); ++i) {
        EXPECT_EQ(scene.cameraTrack.Pair(i).time, written.cameraTrack.Pair(i).time);
        EXPECT_EQ(scene.cameraTrack.Pair(i).value, written.cameraTrack.Pair(i).value);
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(scene.cameraOrder[i], written.cameraOrder[static_cast<size_t>(i)]);
    // Slot 2 of the order is the fixed camera after A and B... the paths follow the order.
    EXPECT_EQ(scene.cameraPaths[0].savedSettings.eyeFrame->name, "_mmFixedCamera_");
    EXPECT_EQ(scene.cameraPaths[1].savedSettings.eyeFrame->name, "A");
    EXPECT_EQ(scene.lightingOption, 2);
    EXPECT_FLOAT_EQ(scene.setOptionValue, 3.5f);
    ASSERT_EQ(scene.fireFrames.size(), 1u);
    // Fire size (3.5 + 1) / 2 about the flame's base point.
    ozmVector3 a, b;
    scene.fireFrames[0]->preTransform->transform.TransformCoord(a, ozmVector3(0, 60, 30));
    scene.fireFrames[0]->preTransform->transform.TransformCoord(b, ozmVector3(0, 61, 30));
    // A step of 1 in y before the transform becomes 2.25 after it.
    EXPECT_NEAR(b.y - a.y, 2.25f, 1e-4f);
}
