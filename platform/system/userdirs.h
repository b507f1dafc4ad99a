// The user's folders as the desktop names them (XDG base and user directories).
//
// Documents and videos come from $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config), else
// $HOME/Documents and $HOME/Videos; the data folder is $XDG_DATA_HOME, else $HOME/.local/share.
// Only absolute paths count: with no usable HOME (unset, empty or relative) every folder is an
// empty string, and callers must then not write anywhere. Nothing here creates folders.
#pragma once

#include <string>

namespace platform {

std::string UserDocumentsFolder();
std::string UserVideosFolder();
std::string UserDataFolder();

} // namespace platform
