/*
 * Finds the folder that holds the program's data tree and makes it the current folder.
 * FindDataTree makes each candidate absolute and normalised: the named folder alone, or else the
 * current folder and then the generated tree beside the program. It records each one in looked and
 * stops at the first that HoldsDataTree accepts. EnterDataTree runs that search from the
 * platform's current and program folders and enters the result; otherwise it reports the looked
 * list.
 */
#include "app/files/datatree.h"

#include "app/files/datapaths.h"
#include "platform/system/diagnostics.h"
#include "platform/system/fileservices.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Where the run script puts the generated tree, from the program's folder (build/release).
constexpr const char* kGeneratedTree = "../data";

// Joins path onto base and normalises it without touching the disk. An absolute path replaces
// base. A trailing separator is dropped except on the root: Absolute("", "/home/u") gives
// "/home/u/" and then "/home/u"; Absolute("../data", "/x/build/release") gives "/x/build/data".
std::string Absolute(const std::string& path, const std::string& base)
{
    std::string folder = (fs::path(base) / path).lexically_normal().string();
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

} // namespace

bool HoldsDataTree(const std::string& folder)
{
    const fs::path catalogue = fs::path(folder) / datapaths::kModulesFolder / datapaths::kDemoModule /
                               datapaths::kLocationsCatalogue;
    // Only a regular file at that path counts; a folder of the same name does not.
    return platform::IsRegularFile(catalogue.string());
}

DataTreeSearch FindDataTree(const std::string& named, const std::string& currentFolder,
                            const std::string& programFolder)
{
    struct Place {
        std::string folder;
        const char* origin;
    };
    std::vector<Place> places;
    // A named folder is the only candidate: the defaults are never tried after it, even when it
    // lacks the tree.
    if (!named.empty()) {
        places.push_back({Absolute(named, currentFolder), "named on the command line"});
    } else {
        places.push_back({Absolute("", currentFolder), "the current folder"});
        if (!programFolder.empty())
            places.push_back(
                {Absolute(kGeneratedTree, programFolder), "the generated data beside the program"});
    }
    DataTreeSearch search;
    for (const Place& place : places) {
        // Recorded before the test, so looked also ends with the folder that was found.
        search.looked.push_back(place.folder + " (" + place.origin + ")");
        if (HoldsDataTree(place.folder)) {
            search.found = place.folder;
            break;
        }
    }
    return search;
}

std::string MissingDataTreeText(const DataTreeSearch& search)
{
    std::string text = "ZelvoMaker cannot start: its data was not found. It looked in:\n";
    for (const std::string& folder : search.looked)
        text += "  " + folder + "\n";
    text += "To make the data, run `bash scripts/run.sh` in the source folder: it builds the program, "
            "generates the data into build/data and starts the program there. A data folder elsewhere "
            "can be named as the program's argument.\n";
    return text;
}

bool EnterDataTree(const std::string& named)
{
    const DataTreeSearch search = FindDataTree(named, platform::CurrentFolder(), platform::ProgramFolder());
    // A found folder that cannot be entered is reported the same way as a missing tree.
    if (!search.found.empty() && platform::EnterFolder(search.found))
        return true;
    const std::string text = MissingDataTreeText(search);
    // The text goes to standard error once: from the box's own fall-back when no box can be
    // shown, from here when one was.
    if (platform::ShowMessageBox("ZelvoMaker", text.c_str()))
        platform::DebugOutput(text.c_str());
    return false;
}
