// Turning a file name as the engine and its data write it into a path that exists here.
//
// Names come from data made on a system where '\' separates folders and letter case does not
// matter. ResolvePath reads '\' as '/'; when the name does not exist as written, it is looked
// up again one component at a time, each matched without regard to letter case (ASCII only)
// against the entries of the folder found so far. When several entries match a component, the
// one that sorts first is taken, so the choice does not depend on directory order.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The existing path that name stands for, or name with '\' turned into '/' when there is none.
std::string ResolvePath(const std::string& name);

// Whether two names are equal when ASCII letters are compared without regard to case.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

} // namespace platform
