// Turning a file name as the engine and its data write it into a path that exists here.
//
// Names come from data made on a system where '\' separates folders and letter case does not
// matter. ResolvePath reads '\' as '/'; when the name does not exist as written, it is looked
// up again one component at a time, each matched without regard to letter case (ASCII only)
// against the entries of the folder found so far. When several entries match a component, the
// one that sorts first is taken, so the choice does not depend on directory order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The existing path that name stands for, or name with '\' turned into '/' when there is none.
std::string ResolvePath(const std::string& name);

// Whether two names are equal when ASCII letters are compared without regard to case.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// How many questions ResolvePath has put to the file system on this thread (folder listings
// and existence checks), for tests of the loads that resolve many names.
uint64_t PathQuestionsAsked();

// While one lives, ResolvePath on this thread asks the file system each question once: a
// folder is listed once for all the lookups without regard to case in it, whether a path exists
// is answered from the listings read (or asked once), and InputFile does not try to open what a
// listing lacks. A load that resolves many names in the same folders (a long list of pictures,
// most of them missing) so costs about one listing per folder, not a listing and several file
// system calls per name. The answers are those the file system gives; a folder that changes
// while the scope lives is seen as it was first read. Scopes nest: the outermost one keeps what
// was learnt.
class FolderListingScope {
public:
    FolderListingScope();
    ~FolderListingScope();
    FolderListingScope(const FolderListingScope&) = delete;
    FolderListingScope& operator=(const FolderListingScope&) = delete;

private:
    bool outermost_;
};

// Whether a FolderListingScope lives and has learnt that the path does not exist, so that
// opening it would fail. False outside a scope.
bool ListedAsMissing(const std::string& path);

} // namespace platform
