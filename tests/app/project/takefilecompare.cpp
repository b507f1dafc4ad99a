/*
 * Reads back a folder's take files into a name-to-text map and reports how two such maps differ as
 * one string. Difference first walks the expected files, so missing and changed files come before
 * the extra ones found only in what was read.
 */
#include "app/project/takefilecompare.h"

#include "testsupport/testsupport.h"

#include <sstream>

namespace zmtest {

namespace fs = std::filesystem;

std::map<std::string, std::string> ReadableTakeFiles(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    std::error_code error;
    for (const auto& e : fs::directory_iterator(folder, error)) {
        const std::string name = e.path().filename().string();
        // Hidden entries and anything that is not a regular file are skipped. A folder that cannot
        // be opened gives an empty map, because an iterator made with an error code ends at once.
        if (name[0] != '.' && fs::is_regular_file(e.path(), error))
            files[name] = ReadText(e.path().string());
    }
    return files;
}

namespace {

// The first line where two texts part, as "line n: "got" instead of "want"".
std::string FirstOtherLine(const std::string& got, const std::string& want)
{
    std::istringstream a(got), b(want);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, la));
        const bool moreB = static_cast<bool>(std::getline(b, lb));
        if (!moreA && !moreB)
            return "the same lines";
        if (moreA != moreB || la != lb)
            return "line " + std::to_string(line) + ": \"" + (moreA ? la : "") + "\" instead of \"" +
                   (moreB ? lb : "") + "\"";
    }
}

} // namespace

std::string Difference(const std::map<std::string, std::string>& got,
                       const std::map<std::string, std::string>& want)
{
    std::string out;
    for (const auto& [name, text] : want)
        if (!got.count(name))
            out += " missing " + name + ";";
        else if (got.at(name) != text)
            out += " other " + name + " (" + FirstOtherLine(got.at(name), text) + ");";
    for (const auto& [name, text] : got)
        if (!want.count(name))
            out += " extra " + name + ";";
    return out;
}

} // namespace zmtest
