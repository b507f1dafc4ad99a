#include "platform/system/pathresolve.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform {

namespace {

namespace fs = std::filesystem;

thread_local uint64_t tQuestions = 0;

// What one reading of a folder found.
struct Listing {
    bool read = false;
    // The folder is not there (or is no folder): nothing below it exists.
    bool absent = false;
    // The entries that exist (a link counts when what it names exists).
    std::unordered_set<std::string> present;
    // Every entry by its name with ASCII letters in lower case; of several entries that differ
    // only in case, the one that sorts first.
    std::unordered_map<std::string, std::string> byFolded;
};

// What a FolderListingScope has learnt of the file system: the folders listed for lookups
// without regard to case, and the answers of the file system to "does this path exist".
struct ScopeCache {
    std::unordered_map<std::string, Listing> listings;
    std::unordered_map<std::string, bool> exists;
};
thread_local ScopeCache* tScope = nullptr;

std::string Folded(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

std::string FolderKey(const std::string& folder)
{
    return folder.empty() ? "." : folder;
}

const Listing& CachedListing(const std::string& folder)
{
    const auto [at, added] = tScope->listings.try_emplace(FolderKey(folder));
    Listing& listing = at->second;
    if (!added)
        return listing;
    ++tQuestions;
    std::error_code ec;
    fs::directory_iterator it(at->first, ec);
    if (ec) {
        listing.absent = ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
        return listing;
    }
    listing.read = true;
    for (const auto& entry : it) {
        std::string name = entry.path().filename().string();
        std::error_code statusError;
        if (entry.exists(statusError))
            listing.present.insert(name);
        const auto [known, isNew] = listing.byFolded.try_emplace(Folded(name), name);
        if (!isNew && name < known->second)
            known->second = std::move(name);
    }
    return listing;
}

// The folder that holds the path's last component and that component; false when the path
// does not end in an entry's name.
bool SplitLast(const std::string& path, std::string& folder, std::string& entry)
{
    const size_t slash = path.rfind('/');
    entry = slash == std::string::npos ? path : path.substr(slash + 1);
    if (entry.empty() || entry == "." || entry == "..")
        return false;
    folder = slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
    return true;
}

// Whether the path exists, as far as the folders listed in the scope settle it: from the
// listing of its folder, or false when a folder above it is not there. Unsettled otherwise (a
// folder not listed, or one that may be searched but not read).
std::optional<bool> ListedExists(const std::string& path)
{
    std::string folder, entry;
    if (!SplitLast(path, folder, entry))
        return std::nullopt;
    const auto found = tScope->listings.find(FolderKey(folder));
    if (found != tScope->listings.end() && (found->second.read || found->second.absent))
        return found->second.present.count(entry) != 0;
    if (folder.empty() || folder == "/" || ListedExists(folder) != false)
        return std::nullopt;
    return false;
}

bool AskExists(const std::string& path)
{
    ++tQuestions;
    std::error_code ec;
    return fs::exists(path.empty() ? "." : path, ec);
}

bool Exists(const std::string& path)
{
    if (!tScope)
        return AskExists(path);
    if (const std::optional<bool> listed = ListedExists(path))
        return *listed;
    const auto [at, added] = tScope->exists.try_emplace(path);
    if (added)
        at->second = AskExists(path);
    return at->second;
}

std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// The entry of folder whose name equals component without regard to case; empty when none.
std::string FindEntryIgnoringCase(const std::string& folder, const std::string& component)
{
    if (tScope) {
        const Listing& listing = CachedListing(folder);
        const auto found = listing.byFolded.find(Folded(component));
        return found == listing.byFolded.end() ? std::string() : found->second;
    }
    ++tQuestions;
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? "." : folder, ec);
    if (ec)
        return {};
    std::vector<std::string> matches;
    for (const auto& entry : it) {
        std::string name = entry.path().filename().string();
        if (EqualIgnoringCase(name, component))
            matches.push_back(std::move(name));
    }
    if (matches.empty())
        return {};
    return *std::min_element(matches.begin(), matches.end());
}

} // namespace

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

uint64_t PathQuestionsAsked()
{
    return tQuestions;
}

bool ListedAsMissing(const std::string& path)
{
    if (!tScope)
        return false;
    if (const std::optional<bool> listed = ListedExists(path))
        return !*listed;
    const auto known = tScope->exists.find(path);
    return known != tScope->exists.end() && !known->second;
}

FolderListingScope::FolderListingScope() : outermost_(tScope == nullptr)
{
    if (outermost_)
        tScope = new ScopeCache;
}

FolderListingScope::~FolderListingScope()
{
    if (!outermost_)
        return;
    delete tScope;
    tScope = nullptr;
}

std::string ResolvePath(const std::string& name)
{
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty() || Exists(path))
        return path;

    std::string resolved = path[0] == '/' ? "/" : "";
    size_t begin = 0;
    while (begin <= path.size()) {
        size_t end = path.find('/', begin);
        if (end == std::string::npos)
            end = path.size();
        std::string component = path.substr(begin, end - begin);
        begin = end + 1;
        if (component.empty())
            continue;
        std::string exact = Join(resolved, component);
        if (component == "." || component == ".." || Exists(exact)) {
            resolved = exact;
            continue;
        }
        std::string match = FindEntryIgnoringCase(resolved, component);
        if (match.empty())
            return path;
        resolved = Join(resolved, match);
    }
    if (path.back() == '/' && resolved.back() != '/')
        resolved += '/';
    return resolved;
}

} // namespace platform
