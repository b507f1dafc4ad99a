/*
 * Finds the user's documents, videos and data folders from environment variables and the desktop's
 * user-dirs.dirs file, and accepts only absolute paths. Home comes from HOME with its trailing
 * slashes removed, and a home of "/" counts as none. UserDir takes the entry from the file when it
 * is usable, otherwise home plus a fixed folder name. With no usable home, each public call
 * returns an empty string.
 */
#include "platform/system/userdirs.h"

#include "platform/system/fileservices.h"

#include <cstdlib>
#include <sstream>

namespace platform {

namespace {

// The desktop's folder list is a few lines.
constexpr size_t kLargestUserDirsFile = 1u << 20;

// An unset, empty or relative value gives empty. Trailing slashes are dropped but a lone "/" is
// kept, so "/home/u//" gives "/home/u".
std::string EnvAbsolute(const char* name)
{
    const char* v = std::getenv(name);
    if (!v || v[0] != '/')
        return {};
    std::string s = v;
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

std::string Home()
{
    // Refusing "/" keeps the fallback folders from being built directly under the root.
    std::string home = EnvAbsolute("HOME");
    return home == "/" ? std::string() : home;
}

// Looks up one entry of user-dirs.dirs: lines of the form XDG_DOCUMENTS_DIR="$HOME/Documents".
std::string UserDirEntry(const std::string& home, const char* key)
{
    // A relative or unset XDG_CONFIG_HOME falls back to the config folder under home.
    std::string config = EnvAbsolute("XDG_CONFIG_HOME");
    if (config.empty())
        config = home + "/.config";
    std::string text;
    if (!ReadWholeFile(config + "/user-dirs.dirs", text, kLargestUserDirsFile))
        return {};
    std::istringstream lines(text);
    std::string line;
    const std::string prefix = std::string(key) + "=\"";
    while (std::getline(lines, line)) {
        // Drops the carriage return of a file with CRLF line ends.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The line must start with KEY=" and end in a quote of its own; the size test stops the
        // opening quote from also counting as the closing one.
        if (line.compare(0, prefix.size(), prefix) != 0 || line.size() < prefix.size() + 1 ||
            line.back() != '"')
            continue;
        std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        // With home "/home/u", "$HOME/Documents" becomes "/home/u/Documents".
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        // The first line for the key decides; an empty or relative value gives empty, and UserDir
        // then falls back.
        if (value.empty() || value[0] != '/')
            return {};
        while (value.size() > 1 && value.back() == '/')
            value.pop_back();
        // An entry equal to the home folder itself means "not set" for these folders.
        return value == home ? std::string() : value;
    }
    return {};
}

std::string UserDir(const char* key, const char* fallback)
{
    std::string home = Home();
    if (home.empty())
        return {};
    std::string dir = UserDirEntry(home, key);
    // With home "/home/u" and no entry, the documents folder is "/home/u/Documents".
    return dir.empty() ? home + "/" + fallback : dir;
}

} // namespace

std::string UserDocumentsFolder()
{
    return UserDir("XDG_DOCUMENTS_DIR", "Documents");
}

std::string UserVideosFolder()
{
    return UserDir("XDG_VIDEOS_DIR", "Videos");
}

std::string UserDataFolder()
{
    std::string home = Home();
    if (home.empty())
        return {};
    std::string data = EnvAbsolute("XDG_DATA_HOME");
    // A data folder of "/" is refused just like an unset one.
    return data.empty() || data == "/" ? home + "/.local/share" : data;
}

} // namespace platform
