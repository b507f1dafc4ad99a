// The scene's take files: cast, looks, camera switches and edits, lighting and set option.
#include "app/project/videoscene.h"

#include "app/project/takefileio.h"

namespace {

// An empty path, when there is no take folder, counts as a failed write and nothing is written.
bool Write(const std::string& path, const std::string& text)
{
    return !path.empty() && WriteTakeFile(path, text);
}

} // namespace

std::string VideoScene::TakePath(const char* kind) const
{
    return GetTakeFilePath(project.take, kind, locationKey);
}

// The look marker "-" is saved as an empty look. An entry is enabled when it has no status row, or
// when the first byte of its row is not zero.
SceneTake VideoScene::MakeTake() const
{
    SceneTake take;
    take.locationKey = locationKey;
    for (size_t i = 0; i < cast.size(); ++i) {
        TakeActor actor;
        actor.key = cast[i].key;
        actor.lookName = cast[i].lookName == "-" ? std::string() : cast[i].lookName;
        actor.variant = cast[i].variant;
        actor.enabled = i >= actorStatus.size() || actorStatus[i][0] != 0;
        take.cast.push_back(actor);
    }
    take.cameraTrack = cameraTrack;
    for (int i = 0; i < 5; ++i) {
        take.cameraOrder[static_cast<size_t>(i)] = cameraOrder[i];
        take.cameraPaths[static_cast<size_t>(i)] = cameraPaths[i].ToTake();
    }
    take.lightingOption = lightingOption;
    take.setOptionValue = setOptionValue;
    return take;
}

// Each write is done before it is joined with ok, so all three files are tried even after a
// failure; the result is false if any one fails. Without a catalogue an empty one is used.
bool VideoScene::SaveActors()
{
    const SceneTake take = MakeTake();
    ModuleCatalog none;
    const ModuleCatalog& catalogue = project.actors ? *project.actors : none;
    bool ok = Write(TakePath("actor"), FormatActorFile(take.cast));
    ok = Write(TakePath("actor_status"), FormatActorStatusFile(take.cast, catalogue)) && ok;
    return Write(TakePath("camsel"), cameraTrack.FormatCameraTrack()) && ok;
}

// Starts from the scene's current values, so an actor file with fewer rows leaves the remaining
// entries as they are. AttachActors runs whether or not the file was read. The status file then
// drives texture sets through SetActorTextureSet and sets the enabled byte only for rows that
// actorStatus has.
void VideoScene::LoadActors()
{
    std::vector<TakeActor> take = MakeTake().cast;
    std::string text;
    if (ReadTakeFile(TakePath("actor"), text)) {
        ParseActorFile(text, take);
        for (size_t i = 0; i < take.size() && i < cast.size(); ++i) {
            cast[i].lookName = take[i].lookName;
            cast[i].variant = take[i].variant;
        }
    }
    AttachActors();
    if (!ReadTakeFile(TakePath("actor_status"), text))
        return;
    ModuleCatalog none;
    ModuleCatalog& catalogue = project.actors ? *project.actors : none;
    ParseActorStatusFile(text, take, catalogue, [this](const std::string& key, int32_t set) {
        return SetActorTextureSet(key, set);
    });
    for (size_t i = 0; i < take.size() && i < actorStatus.size(); ++i)
        actorStatus[i][0] = take[i].enabled ? 1 : 0;
}

bool VideoScene::SaveProps()
{
    return Write(TakePath("prop"), std::string());
}

void VideoScene::LoadProps()
{
    // The props file is written empty; whatever it holds changes nothing.
    std::string text;
    // The read result is ignored on purpose, so LoadProps never fails.
    ReadTakeFile(TakePath("prop"), text);
}

bool VideoScene::SaveCameraEdits()
{
    const SceneTake take = MakeTake();
    return Write(TakePath("camedit"), FormatCameraEditFile(take.cameraOrder, take.cameraPaths));
}

bool VideoScene::SaveLighting()
{
    return Write(TakePath("light"), FormatLightFile(lightingOption));
}

void VideoScene::LoadLighting()
{
    std::string text;
    // A missing or unreadable light file keeps the current lighting option.
    if (ReadTakeFile(TakePath("light"), text))
        ParseLightFile(text, lightingOption);
}

bool VideoScene::SaveSetOption()
{
    return Write(TakePath("option"), FormatOptionFile(setOptionValue));
}

void VideoScene::LoadSetOption()
{
    std::string text;
    // A missing option file keeps the current set option value.
    if (ReadTakeFile(TakePath("option"), text))
        ParseOptionFile(text, setOptionValue);
}
