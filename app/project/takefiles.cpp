/*
 * Builds the paths of a take slot's files in a song folder, turns scene and project values into
 * small text files, and reads them back. Format functions write through TextWriter, and parse
 * functions read through TextScanner, stopping at the first value that does not convert while
 * keeping what was already set. LoadSceneTake and the project loaders read each file through
 * ReadIfPresent, so a missing file leaves the values as they were. SaveTake adds every file to one
 * TakeFileBatch and commits it once. TakeExists and DeleteTake build their paths with
 * Make::kNothing, so asking about a slot never creates the song folder.
 */
#include "app/project/takefiles.h"

#include "app/files/textscanner.h"
#include "app/files/userfolder.h"
#include "app/project/takefileio.h"
#include "engine/core/ozmerror.h"
#include "platform/system/fileservices.h"

#include <cstdio>

namespace {

// ParseCameraEditFile accepts a file only when its first number reads back equal to this float;
// any other version leaves the camera order unchanged and the load reports false.
constexpr float kCameraEditVersion = 1.71f;
// ParseLightFile compares against this exactly; a file of another version leaves the lighting
// option as it was.
constexpr float kLightVersion = 1.2f;
constexpr int32_t kErrorCouldNotOpenOutput = OZM_E_OUTPUT_FILE_NOT_OPENED;

// Made when missing only where a path is asked for to read or write; a question about a slot
// leaves the disk as it is.
enum class Make { kFolder, kNothing };

// An empty saved folder gives an empty path, which ReadTakeFile rejects and which makes a batch's
// Commit fail.
std::string SongFolder(const TakePlace& place, Make make = Make::kFolder)
{
    if (place.savedFolder.empty())
        return {};
    char name[32];
    // The folder is numbered from 1: songIndex 3 gives "/music04", and songIndex 0 gives
    // "/music01".
    std::snprintf(name, sizeof name, "/music%02d", place.songIndex + 1);
    std::string folder = place.savedFolder + name;
    if (make == Make::kFolder)
        platform::MakeFolder(folder);
    return folder;
}

// Project-level names: "locationssel" with slot 2 gives "<saved>/music04/locationssel2.txt".
std::string SlotPath(const TakePlace& place, const std::string& name, Make make)
{
    std::string folder = SongFolder(place, make);
    if (folder.empty())
        return {};
    return folder + "/" + name + std::to_string(place.slot) + ".txt";
}

// Slot 3 gives "take3", which names the batch's pointer ".take3" and its generation folders.
std::string SetName(const TakePlace& place)
{
    return "take" + std::to_string(place.slot);
}

// An actor without a look name is written, and looked up in the catalog, under its key.
const std::string& LookOrKey(const TakeActor& actor)
{
    return actor.lookName.empty() ? actor.key : actor.lookName;
}

// A look word of the form name(d) names variant d of the look name.
void SplitVariant(std::string& look, int32_t& variant)
{
    variant = 0;
    size_t n = look.size();
    // "bob(3)" has n = 6, with ')' at 5, '(' at 3 and '3' at 4, so it becomes look "bob" with
    // variant 3. The n >= 4 test keeps at least one character before '(', so "(3)" stays whole
    // with variant 0.
    if (n >= 4 && look[n - 1] == ')' && look[n - 3] == '(' && look[n - 2] >= '0' && look[n - 2] <= '9') {
        variant = look[n - 2] - '0';
        look.resize(n - 3);
    }
}

// Values are separated by single spaces and each row ends with a newline.
void WriteRow(TextWriter& w, const float* values, int n)
{
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            w.Text(" ");
        w.Fixed(values[i]);
    }
    w.Text("\n");
}

// The field order is the file layout. Five key matrices come first, each as four rows of four,
// then the target matrix. The reader takes back only the version and the camera order, not these
// paths.
void WriteCameraPath(TextWriter& w, const CameraPathTake& p)
{
    for (const auto& m : p.keyMatrices) {
        for (int row = 0; row < 4; ++row)
            WriteRow(w, m.data() + row * 4, 4);
    }
    for (int row = 0; row < 4; ++row)
        WriteRow(w, p.targetMatrix.data() + row * 4, 4);
    WriteRow(w, p.reservedVector.data(), 3);
    // There are five lines, one per key, each holding the used flag as 0 or 1 and the key time.
    for (int k = 0; k < 5; ++k)
        w.Int(p.keyUsed[k] ? 1 : 0).Text(" ").Fixed(p.keyTimes[k]).Text("\n");
    w.Int(p.keyCount).Text("\n");
    w.Fixed(p.lastKeyTime).Text("\n");
    w.Fixed(p.fieldOfViewA).Text("\n");
    w.Fixed(p.fieldOfViewB).Text("\n");
    w.Int(p.pingPong ? 1 : 0).Text("\n");
    w.Int(p.reservedNumber).Text("\n");
    w.Int(p.freeTarget ? 1 : 0).Text("\n");
    w.Int(p.targetFollowsActor ? 1 : 0).Text("\n");
    w.Int(p.followedActor).Text("\n");
    WriteRow(w, p.targetOffset.data(), 3);
    w.Int(p.lookAlongEyeFrame ? 1 : 0).Text("\n");
    w.Int(p.inUse ? 1 : 0).Text("\n");
}

void ParsePropFile(std::string_view text)
{
    // The prop file holds nothing the program uses; it is read and dropped.
    TextScanner in(text);
    std::string word;
    int32_t number = 0;
    if (in.ReadWord(word))
        in.ReadInt(number);
}

// The parser runs only when the whole file was read. An empty or unreadable path leaves the target
// values untouched.
template <typename Parse> void ReadIfPresent(const std::string& path, Parse parse)
{
    std::string text;
    if (ReadTakeFile(path, text))
        parse(text);
}

} // namespace

// The saved folder comes from the user folder of kind kSavedTakesFolder; the song index, slot and
// project name are kept as given.
TakePlace MakeTakePlace(int32_t songIndex, int32_t slot, const std::string& projectName)
{
    return TakePlace{GetUserFolder(kSavedTakesFolder), songIndex, slot, projectName};
}

std::string MakeTakeFilePath(const TakePlace& place, const std::string& name)
{
    return SlotPath(place, name, Make::kFolder);
}

std::string GetTakeFilePath(const TakePlace& place, const std::string& kind, const std::string& locationKey)
{
    // A location key that could reach outside the song folder gives an empty path. A load then
    // skips the file, and a save fails.
    if (NameReachesPath(locationKey))
        return {};
    std::string folder = SongFolder(place);
    if (folder.empty())
        return {};
    // Kind "camsel", key "warehouse" and slot 23 give "camsel_warehouse23.txt".
    return folder + "/" + kind + "_" + locationKey + std::to_string(place.slot) + ".txt";
}

std::string SceneSelectName(const TakePlace& place)
{
    // Project "korvane" gives "scenesel_korvane_", and SlotPath appends the slot and extension, as
    // in "scenesel_korvane_1.txt".
    return "scenesel_" + place.projectName + "_";
}

// The text is a count line, then one "key look" line per actor.
std::string FormatActorFile(const std::vector<TakeActor>& cast)
{
    TextWriter w;
    w.Int(static_cast<int32_t>(cast.size())).Text("\n");
    for (const TakeActor& a : cast) {
        w.Text(a.key).Text(" ").Text(LookOrKey(a));
        // The reader takes a look word name(d) as variant d of name: a variant is kept that way.
        if (a.variant >= 1 && a.variant <= 9)
            w.Text("(").Int(a.variant).Text(")");
        w.Text("\n");
    }
    return w.Str();
}

std::string FormatActorStatusFile(const std::vector<TakeActor>& cast, const ModuleCatalog& actors)
{
    TextWriter w;
    w.Int(static_cast<int32_t>(cast.size())).Text("\n");
    for (const TakeActor& a : cast) {
        int32_t lookIndex = 0;
        const std::string& name = LookOrKey(a);
        // An actor whose name is in no catalog group is written with look index 0.
        if (const CatalogGroup* group = actors.GetGroup(actors.FindGroupOfItem(name, false)))
            lookIndex = group->items[static_cast<size_t>(group->FindItem(name))].lookIndex;
        w.Int(a.enabled ? 1 : 0).Text(" ").Int(lookIndex).Text("\n");
    }
    return w.Str();
}

// The text holds the version, the five order slots on one line, the path count 5, and then each
// path.
std::string FormatCameraEditFile(const std::array<int32_t, 5>& order,
                                 const std::array<CameraPathTake, 5>& paths)
{
    TextWriter w;
    w.Fixed(kCameraEditVersion).Text("\n");
    for (int32_t slot : order)
        w.Int(slot).Text(" ");
    w.Text("\n").Int(5).Text("\n");
    for (const CameraPathTake& p : paths)
        WriteCameraPath(w, p);
    return w.Str();
}

std::string FormatLightFile(int32_t lightingOption)
{
    TextWriter w;
    w.Fixed(kLightVersion).Text("\n").Int(lightingOption);
    return w.Str();
}

std::string FormatOptionFile(float setOptionValue)
{
    TextWriter w;
    // The leading 0.0 is a header that ParseOptionFile reads and ignores.
    w.Fixed(0.0).Text("\n").Fixed(setOptionValue);
    return w.Str();
}

std::string FormatLocationsFile(const ModuleCatalog& locations)
{
    TextWriter w;
    // One line per location group gives that group's chosen item, in group order.
    w.Int(locations.GroupCount()).Text("\n");
    for (int32_t g = 0; g < locations.GroupCount(); ++g)
        w.Int(locations.GetGroup(g)->chosen).Text("\n");
    return w.Str();
}

void ParseActorFile(std::string_view text, std::vector<TakeActor>& cast)
{
    TextScanner in(text);
    int32_t count = 0;
    if (!in.ReadInt(count))
        return;
    // Actors are matched by key, so the order of lines does not matter. A key not in the cast is
    // skipped, and only the first cast member with that key is changed.
    for (int32_t i = 0; i < count; ++i) {
        std::string key, look;
        if (!in.ReadWord(key) || !in.ReadWord(look))
            return;
        // Both names become parts of model and texture paths.
        if (NameReachesPath(key) || NameReachesPath(look))
            return;
        int32_t variant = 0;
        SplitVariant(look, variant);
        for (TakeActor& a : cast) {
            if (a.key == key) {
                a.lookName = look;
                a.variant = variant;
                break;
            }
        }
    }
}

void ParseActorStatusFile(std::string_view text, std::vector<TakeActor>& cast, ModuleCatalog& actors,
                          const TextureSetSwitch& switchSet)
{
    TextScanner in(text);
    int32_t count = 0;
    if (!in.ReadInt(count))
        return;
    // Lines apply by position: line i goes to cast[i], and lines past the cast's end are ignored.
    for (int32_t i = 0; i < count && static_cast<size_t>(i) < cast.size(); ++i) {
        int32_t enabled = 0, look = 0;
        if (!in.ReadInt(enabled) || !in.ReadInt(look))
            return;
        TakeActor& actor = cast[static_cast<size_t>(i)];
        actor.enabled = enabled != 0;
        const std::string& name = LookOrKey(actor);
        CatalogGroup* group = actors.GetGroup(actors.FindGroupOfItem(name, false));
        if (!group)
            continue;
        CatalogItem& item = group->items[static_cast<size_t>(group->FindItem(name))];
        // Only a set the item lists can be switched to.
        if (item.textureSets.size() > 1 && look >= 0 && static_cast<size_t>(look) < item.textureSets.size() &&
            switchSet && switchSet(name, look + 1))
            item.lookIndex = look;
    }
}

bool ParseCameraEditFile(std::string_view text, std::array<int32_t, 5>& order)
{
    TextScanner in(text);
    float version = 0.0f;
    if (!in.ReadFloat(version) || version != kCameraEditVersion)
        return false;
    // Order slots are replaced until a number fails to read. "1.71\n4 3" sets only the first two
    // and still returns true.
    for (int32_t& slot : order) {
        int32_t v = 0;
        if (!in.ReadInt(v))
            break;
        slot = v;
    }
    return true;
}

void ParseLightFile(std::string_view text, int32_t& lightingOption)
{
    TextScanner in(text);
    float version = 0.0f;
    int32_t option = 0;
    // The option changes only when the version matches and the number reads.
    if (in.ReadFloat(version) && version == kLightVersion && in.ReadInt(option))
        lightingOption = option;
}

void ParseOptionFile(std::string_view text, float& setOptionValue)
{
    TextScanner in(text);
    float header = 0.0f, value = 0.0f;
    // The header is not checked; any two numbers set the value.
    if (in.ReadFloat(header) && in.ReadFloat(value))
        setOptionValue = value;
}

void ParseLocationsFile(std::string_view text, ModuleCatalog& locations)
{
    TextScanner in(text);
    int32_t count = 0;
    if (!in.ReadInt(count))
        return;
    // Groups past the file's count, or past the catalog's group count, keep their chosen item.
    for (int32_t g = 0; g < count && g < locations.GroupCount(); ++g) {
        int32_t chosen = 0;
        if (!in.ReadInt(chosen))
            return;
        locations.GetGroup(g)->chosen = chosen;
    }
}

bool LoadSceneTake(const TakePlace& place, SceneTake& scene, ModuleCatalog& actors,
                   const TextureSetSwitch& switchSet)
{
    const std::string& key = scene.locationKey;
    ReadIfPresent(GetTakeFilePath(place, "actor", key),
                  [&](std::string_view t) { ParseActorFile(t, scene.cast); });
    ReadIfPresent(GetTakeFilePath(place, "actor_status", key),
                  [&](std::string_view t) { ParseActorStatusFile(t, scene.cast, actors, switchSet); });
    ReadIfPresent(GetTakeFilePath(place, "prop", key), [](std::string_view t) { ParsePropFile(t); });
    // The camera track reads its own file from the path, which may be empty.
    scene.cameraTrack.LoadCameraTrack(GetTakeFilePath(place, "camsel", key));
    // This stays true when the camedit file is missing or unreadable.
    bool cameras = true;
    ReadIfPresent(GetTakeFilePath(place, "camedit", key),
                  [&](std::string_view t) { cameras = ParseCameraEditFile(t, scene.cameraOrder); });
    ReadIfPresent(GetTakeFilePath(place, "light", key),
                  [&](std::string_view t) { ParseLightFile(t, scene.lightingOption); });
    ReadIfPresent(GetTakeFilePath(place, "option", key),
                  [&](std::string_view t) { ParseOptionFile(t, scene.setOptionValue); });
    return cameras;
}

void LoadLocationsSelection(const TakePlace& place, ModuleCatalog& locations)
{
    ReadIfPresent(MakeTakeFilePath(place, "locationssel"),
                  [&](std::string_view t) { ParseLocationsFile(t, locations); });
}

void LoadSceneSelection(const TakePlace& place, SelectTrack& sceneTrack)
{
    sceneTrack.LoadSceneTrack(MakeTakeFilePath(place, SceneSelectName(place)));
}

bool SaveTake(const TakePlace& place, const std::vector<const SceneTake*>& scenes,
              const SelectTrack& sceneTrack, const ModuleCatalog& actors, const ModuleCatalog& locations)
{
    // All files go into one batch, so a failure anywhere, including an empty path from a bad
    // location key, leaves the slot's old take in force.
    TakeFileBatch batch(SetName(place));
    for (const SceneTake* scene : scenes) {
        const std::string& key = scene->locationKey;
        batch.Add(GetTakeFilePath(place, "actor", key), FormatActorFile(scene->cast));
        batch.Add(GetTakeFilePath(place, "actor_status", key), FormatActorStatusFile(scene->cast, actors));
        batch.Add(GetTakeFilePath(place, "camsel", key), scene->cameraTrack.FormatCameraTrack());
        // The empty prop and misc files are still written, so every save holds the full set of
        // names.
        batch.Add(GetTakeFilePath(place, "prop", key), std::string());
        batch.Add(GetTakeFilePath(place, "camedit", key),
                  FormatCameraEditFile(scene->cameraOrder, scene->cameraPaths));
        batch.Add(GetTakeFilePath(place, "light", key), FormatLightFile(scene->lightingOption));
        batch.Add(GetTakeFilePath(place, "option", key), FormatOptionFile(scene->setOptionValue));
    }
    batch.Add(MakeTakeFilePath(place, "locationssel"), FormatLocationsFile(locations));
    batch.Add(MakeTakeFilePath(place, SceneSelectName(place)), sceneTrack.FormatSceneTrack());
    batch.Add(MakeTakeFilePath(place, "misc"), std::string());
    if (!batch.Commit()) {
        OZM_REPORT(kErrorCouldNotOpenOutput, OZM_WARNING);
        return false;
    }
    return true;
}

bool TakeExists(TakePlace place, int32_t slot)
{
    // The place is a copy, so the caller's slot is untouched; slot -1 is read as slot 1.
    place.slot = slot == -1 ? 1 : slot;
    std::string text;
    return ReadTakeFile(SlotPath(place, SceneSelectName(place), Make::kNothing), text);
}

bool DeleteTake(TakePlace place, int32_t slot)
{
    place.slot = slot == -1 ? 1 : slot;
    // The pointer name is built from the adjusted slot, so slot -1 clears ".take1".
    return ClearTakeSlot(SlotPath(place, SceneSelectName(place), Make::kNothing), SetName(place));
}
