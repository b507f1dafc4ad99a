/*
 * Starts desktop tools for a video without waiting and returns their process id; PollHandoff
 * checks on them later.
 */
#include "app/handoff/handoff.h"

#include "platform/system/spawn.h"

int OpenFolderInFileManager(const std::string& folder)
{
    if (folder.empty())
        return -1;
    return platform::SpawnProgram({"xdg-open", folder});
}

int SendFileByMail(const std::string& path)
{
    if (path.empty())
        return -1;
    return platform::SpawnProgram(
        {"xdg-email", "--subject", "Greetings", "--body", "Hello!", "--attach", path});
}

HandoffState PollHandoff(int pid)
{
    // The -1 of a failed start reads as Failed, so callers can poll every id the same way.
    if (pid < 0)
        return HandoffState::Failed;
    int status = -1;
    if (!platform::SpawnedEnded(pid, status))
        return HandoffState::Running;
    // Any non-zero exit status counts as a failure.
    return status == 0 ? HandoffState::Succeeded : HandoffState::Failed;
}
