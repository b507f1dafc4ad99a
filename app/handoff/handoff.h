// Handing a finished video on to the desktop: the file manager opens the videos folder, the
// mail program gets a new message with the video attached. Both are fire-and-forget: the
// program does not wait for the tools and shows the user nothing of their results.
//
// Each returns the started tool's process id, or -1 when nothing was started (an empty path,
// or the tool is not on PATH).
#pragma once

#include <string>

// "xdg-open FOLDER".
int OpenFolderInFileManager(const std::string& folder);
// "xdg-email --subject Greetings --body Hello! --attach FILE".
int SendFileByMail(const std::string& path);
