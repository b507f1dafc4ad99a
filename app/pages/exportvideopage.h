// The export screen: the take plays in the main view with the camera in effect at the song
// position; the user picks the format (MPEG-4 in AVI or H.263 in 3GP), sets a start and an end
// point on the time bar (at most 30 seconds apart) and exports. While exporting, each frame of
// the main view (trimmed to the capture's 4:3) is scaled on the device to the video's size, read
// back while the next frames are drawn and written to the video two frames later (the last ones
// when the export ends), and the project clock moves on by exactly one video frame per frame, so
// the video never depends on how fast the frames are drawn. The export ends at the end point (the
// "video exported" badge then shows for four seconds), by Back or Escape (the partial file is
// deleted) or by a failed write (an error text, the partial file deleted). Afterwards the
// videos folder can be opened in the file manager and F10 mails the video.
#pragma once

#include "app/export/exportsettings.h"
#include "app/pages/exportsession.h"
#include "app/pages/timelinepage.h"

#include <cstdint>
#include <string>

class ExportVideoPage : public TimelinePage {
public:
    enum Button { kBack, kMpeg4, k3gp, kExport, kStartPoint, kEndPoint, kMyVideos, kButtonCount };
    // Who opened the screen; Back returns there.
    enum CameFrom { kFromLoad = 0, kFromPlay = 1, kFromSave = 2 };
    static constexpr uint32_t kBadgeMs = 4000;
    static constexpr const char* kTitle = "Quendra";
    static constexpr const char* kFailedText = "Export failed: the video was not written";
    static constexpr const char* kNoNameText = "No free video name left: nothing was written";
    static constexpr const char* kNoFolderText = "Export failed: no user folder for videos (HOME is not set)";
    static constexpr const char* kEmptyRangeText =
        "Export failed: the end point is at the start point, so there is nothing to export";

    explicit ExportVideoPage(int cameraSlots);

    bool Init() override;
    void Release() override;
    void SetUpViewports() override;
    void CreateButtons() override;
    bool Update() override;
    void HandleInput() override;
    bool RenderViewport(const ozmViewport& view) override;
    void OnEscape() override;
    int CameFrom() const override { return cameFrom; }
    // An export makes its frames as fast as it can.
    bool Unpaced() const override { return exporting; }

    void GoBack();
    // Cuts the main view to the capture's shape.
    void TrimMainView();
    void StartExport();
    void StopExport();

    bool BadgeShown() const;

    ImageWidget badge;
    int frameRateIndex;
    int captureIndex;
    bool startSelected = true;
    bool endSelected = false;
    bool exporting = false;
    bool mpeg4Chosen = true;
    bool threeGpChosen = false;
    float start = 0.0f;
    float end = 1.0f;
    int cameFrom = kFromLoad;
    uint32_t exportEndTime = 0;
    bool exportCompleted = false;
    // The export under way, or the last one.
    ExportSession session;
    // The last completed export (what F10 mails); the file being written; "Saving: <name>".
    std::string exportPath;
    std::string writingPath;
    std::string statusText;
    // The videos folder of the last export started.
    std::string videosFolder;
    // Shown until the next export starts: why the last one did not complete.
    std::string errorText;
    // Shown until the next hand-off or export starts: a hand-off that could not start or whose
    // tool ended with a failure. The hand-off still running (-1: none) and what its failure says.
    std::string handoffText;
    int handoffPid = -1;
    std::string handoffFailure;

protected:
    bool ButtonShown(int id) const override;
    void OnButton(int id) override;

private:
    // Stops the export, deletes its file and shows the error text (none for a plain abort).
    void AbortExport(const std::string& error);
    // The error text of the export module's last failure.
    std::string FailureText() const;
    // Opens the export's video file in the videos folder; the error text when it cannot.
    std::string OpenVideoFile(const std::string& songPath, double startSeconds, double endSeconds);
    void StartHandoff(int pid, const std::string& failure);
    void CheckHandoff();
    // Queues the text in lines that fit the screen from x; the y under them.
    int QueueNote(const std::string& text, int x, int y);
    // The chosen format's picture size.
    CaptureSize VideoSize() const;
    void SeekToSelectedPoint();
    // Ends the export at its end point (completed) or after a failed picture (aborted).
    void EndExportWhenDue();
    // The selected point follows the time bar; the range stays within the longest exported.
    void MoveSelectedPoint();
    void SetLockableBackBuffer(bool on);
    void DrawPointMarks();
};
