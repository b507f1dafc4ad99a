// Handing a finished video on to the desktop: the file manager opens the videos folder, the
// mail program gets a new message with the video attached. The program never waits for the
// tools; it asks afterwards, frame by frame, whether one failed, so that it can say so.
//
// Each returns the started tool's process id, or -1 when nothing was started (an empty path,
// or the tool is not on PATH).
#pragma once

#include <string>

// "xdg-open FOLDER".
int OpenFolderInFileManager(const std::string& folder);
// "xdg-email --subject Greetings --body Hello! --attach FILE".
int SendFileByMail(const std::string& path);

// How a hand-off went, asked without waiting: its tool still runs, has ended well, or was not
// started (pid -1) or ended with a failure (xdg-open and xdg-email end with one when no program
// for the job is there).
enum class HandoffState { Running, Succeeded, Failed };
HandoffState PollHandoff(int pid);
