/*
 * Runs the export screen on top of the timeline page. Init loads the song, parks playback at the
 * start and limits the range. The buttons pick the format and which point the time bar moves, and
 * Export starts an ExportSession. While exporting, HandleInput ticks the session's clock before
 * the timeline's input, RenderViewport draws the main view and has the session capture it, and
 * EndExportWhenDue stops at the end point or after a failed picture. StopExport returns the
 * project to the song's clock and finishes the file, and AbortExport also deletes the file.
 * Hand-offs to the file manager or mail are polled each frame by their id, and a failed one's text
 * shows under the error text.
 */
#include "app/pages/exportvideopage.h"

#include "app/export/exportsettings.h"
#include "app/export/videoexport.h"
#include "app/files/datapaths.h"
#include "app/files/findmusicfile.h"
#include "app/files/userfolder.h"
#include "app/handoff/handoff.h"
#include "app/pages/pagehost.h"
#include "app/project/videoproject.h"
#include "engine/gui/ozmscreenqueue.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "engine/shell/ozmengine.h"
#include "platform/system/fileservices.h"

#include <cstdio>
#include <sstream>

namespace {

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const ozmLayoutColour kRed{1.0f, 0.0f, 0.0f, 1.0f};
const ozmLayoutColour kWhite{1.0f, 1.0f, 1.0f, 1.0f};

constexpr const char* kLayoutName = "ExportVideo";
constexpr int kCameraPreviews = 5;
constexpr int kBadgeRegion = 0;
constexpr int kMainViewRegion = 0;
// The error text stands under the badge's region, clear of the screen's caption there.
constexpr int kErrorGap = 44;
// Sizes for QueueNote's wrapped notes: text size, line advance in pixels and the gap kept from the
// back buffer's right edge.
constexpr int kNoteSize = 12;
constexpr int kNoteLineHeight = 14;
constexpr int kNoteMargin = 4;
// The mail key.
constexpr int kBindF10 = 24;

using Page = ExportVideoPage;
// In the order they are drawn; the timeline's play and stop never show here.
const PageButton kButtons[] = {
    Page::kTimelinePlayRow,
    Page::kTimelineStopRow,
    {Page::kMpeg4, "y_mpeg4", kGrey, 0},
    {Page::k3gp, "y_3gp", kGrey, 1},
    {Page::kStartPoint, "y_startpoint", kGrey, 2},
    {Page::kEndPoint, "y_endpoint", kGrey, 5},
    {Page::kExport, "y_export", kGrey, 4},
    {Page::kMyVideos, "y_myvideos", kGrey, 3},
    {Page::kBack, "y_back", kGrey, 7},
};

// The title printed on the main view while exporting uses kTitleSize; the progress line is queued
// at kProgressSize, kProgressTop pixels from the top.
constexpr float kTitleSize = 13.0f;
constexpr float kProgressSize = 20.0f;
constexpr int kProgressTop = 20;
// How far the start and end marks reach above and below the time bar's track.
constexpr int kMarkOverhang = 6;
const ozmColor kStartMark(0.0f, 0.5f, 0.0f, 1.0f);
const ozmColor kEndMark(1.0f, 0.25f, 0.25f, 1.0f);

// The engine's viewport at index, or null when there is no engine or the index lies outside the
// set; callers test the result before use.
ozmViewport* MainView(int index)
{
    if (!gRenderEngine || index < 0 || index >= kViewportCount)
        return nullptr;
    return &gRenderEngine->viewportSet.viewports[index];
}

// An index out of range, such as -1 or the table's size, falls back to the default entry
// kFrameRateIndex.
int FramesPerSecond(int index)
{
    constexpr int count = static_cast<int>(sizeof kFrameRates / sizeof kFrameRates[0]);
    return kFrameRates[index >= 0 && index < count ? index : kFrameRateIndex];
}

// The same fallback as FramesPerSecond, with kCaptureIndex as the default entry.
CaptureSize Capture(int index)
{
    constexpr int count = static_cast<int>(sizeof kCaptureSizes / sizeof kCaptureSizes[0]);
    return kCaptureSizes[index >= 0 && index < count ? index : kCaptureIndex];
}

// The part after the last '/', or the whole path when there is none: "a/b/c.avi" gives "c.avi".
std::string FileName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The part before the last '/', empty when there is none: "a/b/c.avi" gives "a/b", and "/c.avi"
// gives an empty string.
std::string Folder(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

// The frame rate and capture size start at their default table entries; the screen shows
// kCameraPreviews camera slots and no marks.
ExportVideoPage::ExportVideoPage(int cameraSlots)
    : TimelinePage(cameraSlots), frameRateIndex(kFrameRateIndex), captureIndex(kCaptureIndex)
{
    layoutName = kLayoutName;
    backgroundName = datapaths::kExportVideoBackground;
    screenCameraSlots = kCameraPreviews;
    showMarks = false;
    SetButtonTable(kButtons);
}

void ExportVideoPage::SetLockableBackBuffer(bool on)
{
    // The back buffer can always be read here; the device is made again only when the
    // setting really changes.
    if (!gRenderEngine || gRenderEngine->lockableBackBuffer == on)
        return;
    gRenderEngine->lockableBackBuffer = on;
    if (gPageHost)
        gPageHost->ResetDisplay();
}

// Called before TimelinePage::Init, so any display reset this causes comes before the page sets
// itself up.
bool ExportVideoPage::Init()
{
    SetLockableBackBuffer(true);
    editMode = false;
    playMode = true;
    if (!TimelinePage::Init())
        return false;
    barDraggable = true;
    showPlayAndStop = false;
    zoomEnabled = false;
    drawButtons = 0;
    showHighlight = 0;
    loadSongOnEntry = 0;
    exporting = false;
    mpeg4Chosen = true;
    threeGpChosen = false;
    exportEndTime = 0;
    exportCompleted = false;
    errorText.clear();
    // Leaves any export clock, loads the song, then starts and at once stops playback at time 0.
    if (gVideoProject) {
        gVideoProject->transport.EndExport();
        gVideoProject->LoadSong();
        gVideoProject->StartPlayback(0.0f);
        gVideoProject->StopPlayback();
    }
    // The default range is the whole song cut down by LimitRange; with a 30-second limit, a
    // 120-second song gives end 0.25.
    songLength = SongLength();
    start = 0.0f;
    end = 1.0f;
    const ExportRange limited = LimitRange({start, end}, songLength, false);
    end = limited.end;
    startSelected = true;
    endSelected = false;
    showTimeline = true;
    SeekSongFraction(0.0f);
    // StartExport and StopExport set these same two flags, so the project follows the scene track
    // on this screen whether or not it is exporting.
    if (gVideoProject) {
        gVideoProject->transport.sceneSwitching = false;
        gVideoProject->transport.followSceneTrack = true;
    }
    if (MainView(viewport))
        MainView(viewport)->camera = 0;
    UpdateAllCameras();
    return true;
}

// An export still running is aborted first, which deletes its partial file. The back buffer
// setting then goes back to gLockableBackBuffer, and the display is reset only if that differs.
void ExportVideoPage::Release()
{
    if (exporting)
        AbortExport("");
    TimelinePage::Release();
    badge.Release();
    SetLockableBackBuffer(gLockableBackBuffer != 0);
}

void ExportVideoPage::SetUpViewports()
{
    TimelinePage::SetUpViewports();
}

// The badge is released before it is made again, so each call starts from a fresh image.
void ExportVideoPage::CreateButtons()
{
    TimelinePage::CreateButtons();
    badge.Release();
    layout.CreateImage(badge, datapaths::kVideoExportedBadge, kRed, kBadgeRegion, 0, 0, 0);
    badge.SetPriority(kPicturePriority);
}

// True while the last completed export ended less than kBadgeMs ago: an export that ended at 10000
// ms shows the badge until NowMs reaches 14000.
bool ExportVideoPage::BadgeShown() const
{
    return exportCompleted && NowMs() - exportEndTime < kBadgeMs;
}

bool ExportVideoPage::Update()
{
    const bool result = TimelinePage::Update();
    // The badge and the notes are handled only on the pass for viewport 0.
    if (currentViewport != 0)
        return result;
    if (BadgeShown())
        badge.Update(false);
    if (!exporting)
        if (const ozmLayoutRect* r = layout.GetRect(kRed, kBadgeRegion))
            QueueNote(handoffText, r->left, QueueNote(errorText, r->left, r->bottom + kErrorGap));
    return result;
}

// Wraps by words. A word joins the current line unless the longer line would pass right. Because a
// line is broken only when it is not empty, a single word wider than the room still gets a line of
// its own. Without a render engine right equals x, so each word after the first starts a new line.
int ExportVideoPage::QueueNote(const std::string& text, int x, int y)
{
    const int right = gRenderEngine ? gRenderEngine->backBufferWidth - kNoteMargin : x;
    // Reading with >> splits on any whitespace, so runs of spaces and line breaks in the text are
    // dropped.
    std::istringstream words(text);
    std::string line, word;
    const auto queue = [&] {
        ozmQueueText(ozmText2D(x, y, line.c_str(), 1.0f, 0.3f, 0.3f, 1.0f, kNoteSize, kNoteLineHeight, 0));
        y += kNoteLineHeight;
    };
    while (words >> word) {
        const std::string longer = line.empty() ? word : line + " " + word;
        if (!line.empty() && x + font.TextWidth(longer.c_str(), kNoteSize) > right) {
            queue();
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.empty())
        queue();
    return y;
}

// A negative id means the tool could not start: its failure shows at once and CheckHandoff has
// nothing to poll. Otherwise the text stays empty until the outcome is known.
void ExportVideoPage::StartHandoff(int pid, const std::string& failure)
{
    handoffPid = pid;
    handoffFailure = failure;
    handoffText = pid < 0 ? failure : std::string();
}

// Once the hand-off is no longer running, its id goes back to -1. Only a Failed state shows the
// stored failure text.
void ExportVideoPage::CheckHandoff()
{
    if (handoffPid < 0)
        return;
    const HandoffState state = PollHandoff(handoffPid);
    if (state == HandoffState::Running)
        return;
    if (state == HandoffState::Failed)
        handoffText = handoffFailure;
    handoffPid = -1;
}

// Start wins when both are selected; with neither selected, the song position stays where it is.
void ExportVideoPage::SeekToSelectedPoint()
{
    if (startSelected)
        SeekSongFraction(start);
    else if (endSelected)
        SeekSongFraction(end);
}

// Each side is taken separately: a format side that is zero or less falls back to the chosen
// capture size's side, so a 0x0 format takes the capture size whole.
CaptureSize ExportVideoPage::VideoSize() const
{
    const ExportFormat format = threeGpChosen ? k3gpFormat : kMpeg4Format;
    const CaptureSize size = Capture(captureIndex);
    return {format.width > 0 ? format.width : size.width, format.height > 0 ? format.height : size.height};
}

// Uses the capture size rather than VideoSize, so the view keeps the same shape whichever format
// is chosen. Without a main view it does nothing.
void ExportVideoPage::TrimMainView()
{
    const CaptureSize size = Capture(captureIndex);
    if (ozmViewport* v = MainView(viewport)) {
        const ViewRect trimmed = TrimToAspect({v->x, v->y, v->width, v->height}, size.width, size.height);
        v->x = trimmed.x;
        v->y = trimmed.y;
        v->width = trimmed.width;
        v->height = trimmed.height;
    }
}

// The last export's texts are cleared, the view trimmed and the session begun before the project
// is checked, so the capture is opened even when there is no project. The time bar's window is
// reset to the whole song.
void ExportVideoPage::StartExport()
{
    exportCompleted = false;
    errorText.clear();
    handoffText.clear();
    TrimMainView();
    session.Begin(ozmGetDevice(), VideoSize(), FramesPerSecond(frameRateIndex));
    if (ozmViewport* v = MainView(viewport))
        v->enabled = 1;
    windowStart = 0.0f;
    windowEnd = 1.0f;
    if (!gVideoProject)
        return;
    VideoProject& project = *gVideoProject;

    // Playback starts at the start point and is paused at once; the path of the music then current
    // is kept for the video file.
    SeekSongFraction(start);
    project.StartPlayback(0.0f);
    std::string songPath;
    if (project.music && project.music->Current())
        songPath = project.music->Current()->file;
    project.PauseSong();

    const float length = SongLength();
    // Fractions become seconds: with a 60-second song, start 0.25 and end 0.5, the clock runs from
    // 15 to 30 seconds.
    const double startSeconds = static_cast<double>(length) * start;
    session.StartClock(project, startSeconds, static_cast<double>(length) * end);
    // A file is opened only when the back buffer can be read. Otherwise the clock still runs but
    // no picture is read, since CaptureFrame returns while the session is not writing.
    if (gRenderEngine && gRenderEngine->lockableBackBuffer) {
        const std::string refused = OpenVideoFile(songPath, startSeconds, static_cast<double>(length) * end);
        if (!refused.empty()) {
            AbortExport(refused);
            return;
        }
    }
    project.transport.sceneSwitching = false;
    project.transport.followSceneTrack = true;
}

// Needs gVideoProject; StartExport calls this only after checking it. The checks run in order:
// folder, song file, music path, free name, open capture, the open itself, then a non-empty range.
// The first failure's text is returned, and an empty string means the file is open.
std::string ExportVideoPage::OpenVideoFile(const std::string& songPath, double startSeconds,
                                           double endSeconds)
{
    const ExportFormat format = threeGpChosen ? k3gpFormat : kMpeg4Format;
    videosFolder = GetUserFolder(kVideosFolder);
    if (videosFolder.empty())
        return kNoFolderText;
    const MusicFile song = FindMusicFile(gVideoProject->songIndex);
    if (!platform::PathExists(song.path))
        return "Export failed: the song " + MusicFileNames(gVideoProject->songIndex) + " is missing";
    if (songPath.empty()) {
        // Playback needs the current scene's location as well as the song.
        if (const FileFault* cause = gVideoProject->EmptySceneCause())
            return "Export failed: " + cause->file + (cause->present ? " cannot be read" : " is missing");
        return "Export failed: the song " + song.path + " cannot be read";
    }
    writingPath = PickVideoName(videosFolder, format.extension);
    if (writingPath.empty())
        return kNoNameText;
    // Without a capture target no picture could be read: no file is started.
    if (!session.CaptureOpen())
        return kFailedText;
    statusText = "Saving: " + FileName(writingPath);
    ExportSettings settings;
    settings.songPath = songPath;
    settings.outputPath = writingPath;
    // Truncates to whole milliseconds: 12.3456 s gives 12345.
    settings.startMs = static_cast<int>(startSeconds * 1000.0);
    settings.source = VideoSize();
    settings.video = settings.source;
    settings.bitRate = format.bitRate;
    settings.framesPerSecond = FramesPerSecond(frameRateIndex);
    // Rounds the range's length down and adds a second: 15 to 30 s gives 16, and 15 to 29.5 s
    // gives 15.
    settings.durationSeconds = static_cast<int>(endSeconds - startSeconds) + 1;
    if (!session.OpenFile(settings))
        return FailureText();
    // A range shorter than half a video frame holds no picture (the song's own faults, found by
    // the open, are named first); the file just started goes again.
    return session.ClockAtEnd() ? kEmptyRangeText : std::string();
}

// Restores the main view's layer with its current camera and returns the project to the song's
// clock before the session finishes the file. A failed Stop becomes the error text only when no
// earlier error is set, so the first cause found stays shown.
void ExportVideoPage::StopExport()
{
    layout.SetupLayer(viewport, MainView(viewport) ? MainView(viewport)->camera : 0, kWhite, kMainViewRegion,
                      0, 0);
    if (gVideoProject) {
        gVideoProject->StopPlayback();
        session.SetProjectClock(*gVideoProject, ExportSession::ClockPoint::Stop);
        gVideoProject->transport.sceneSwitching = false;
        gVideoProject->transport.followSceneTrack = true;
    }
    exporting = false;
    if (!session.Stop() && errorText.empty())
        errorText = FailureText();
    showTimeline = true;
}

// Whether a file was open is read before StopExport clears it, so an abort before the file opened
// deletes nothing. The error is set after StopExport, so it replaces any failure text Stop left,
// and an empty error clears it.
void ExportVideoPage::AbortExport(const std::string& error)
{
    const bool hadFile = session.Writing();
    StopExport();
    if (hadFile && !writingPath.empty())
        platform::DeleteOneFile(writingPath);
    exportCompleted = false;
    errorText = error;
    SeekToSelectedPoint();
}

// None and Other fall back to kFailedText, and so does a song without sound when there is no
// project.
std::string ExportVideoPage::FailureText() const
{
    switch (session.Failure()) {
    case ExportFailure::DiskFull:
        return "Export failed: the disk is full (" + videosFolder + ")";
    case ExportFailure::FolderNotWritable:
        return "Export failed: cannot write in " + videosFolder;
    case ExportFailure::SongMissing:
        return "Export failed: the song is missing";
    case ExportFailure::SongWithoutSound:
        if (gVideoProject)
            return "Export failed: the song " + FindMusicFile(gVideoProject->songIndex).path +
                   " has no sound";
        break;
    case ExportFailure::None:
    case ExportFailure::Other:
        break;
    }
    return kFailedText;
}

// Escape while exporting aborts with no error text and stays on this screen; otherwise it leaves
// like Back.
void ExportVideoPage::OnEscape()
{
    if (exporting) {
        AbortExport("");
        return;
    }
    GoBack();
}

void ExportVideoPage::GoBack()
{
    if (gVideoProject)
        gVideoProject->StopSong();
    Follow(kBack);
}

bool ExportVideoPage::ButtonShown(int id) const
{
    // While exporting only back shows.
    return exporting ? id == kBack : TimelinePage::ButtonShown(id);
}

void ExportVideoPage::OnButton(int id)
{
    switch (id) {
    case kBack:
        if (exporting)
            AbortExport("");
        else
            GoBack();
        return;
    case kMyVideos: {
        // The folder is looked up here rather than taken from videosFolder, which is set only once
        // an export has started.
        const std::string folder = GetUserFolder(kVideosFolder);
        StartHandoff(OpenFolderInFileManager(folder), "No file manager opened the videos folder " + folder);
        return;
    }
    case kStartPoint:
        startSelected = true;
        endSelected = false;
        showTimeline = true;
        SeekSongFraction(start);
        return;
    case kEndPoint:
        endSelected = true;
        startSelected = false;
        showTimeline = true;
        SeekSongFraction(end);
        return;
    // Set before StartExport, so an abort inside it goes through StopExport, which sets exporting
    // back to false.
    case kExport:
        exporting = true;
        showTimeline = false;
        StartExport();
        return;
    case kMpeg4:
        mpeg4Chosen = true;
        threeGpChosen = false;
        return;
    case k3gp:
        threeGpChosen = true;
        mpeg4Chosen = false;
        return;
    default:
        TimelinePage::OnButton(id);
    }
}

// A failed picture aborts with the module's failure text and deletes the file. At the end point,
// or at the song's end, the export completes only if a file was written and stopping set no error.
// The badge then shows for kBadgeMs, ChangeAt gets the time it ends, and the file becomes what F10
// mails. A file whose finish failed is deleted.
void ExportVideoPage::EndExportWhenDue()
{
    if (session.WriteFailed()) {
        AbortExport(FailureText());
        return;
    }
    // The end point: the next frame would lie at or past it.
    if (!(session.ClockAtEnd() || GetSongFraction() >= 1.0f))
        return;
    const bool wrote = session.Writing();
    StopExport();
    exportEndTime = NowMs();
    if (wrote && errorText.empty()) {
        exportCompleted = true;
        ChangeAt(exportEndTime + kBadgeMs);
        exportPath = writingPath;
    } else if (wrote) {
        platform::DeleteOneFile(writingPath);
    }
    SeekToSelectedPoint();
}

// A start moved past the end drags the end with it. An end moved before the start snaps to the
// start and the song seeks there: start 0.4 with end moved to 0.3 leaves end 0.4.
void ExportVideoPage::MoveSelectedPoint()
{
    const float p = GetSongFraction();
    if (startSelected && p != start) {
        start = p;
        if (p > end) {
            end = p;
            SeekSongFraction(p);
        }
    } else if (endSelected && p != end) {
        end = p;
        if (p < start) {
            end = start;
            SeekSongFraction(start);
        }
    }
    // Dereferences gRenderEngine; HandleInput calls this only after checking it. LimitRange is
    // told whether the end is being dragged with the left mouse button.
    const ExportRange limited =
        LimitRange({start, end}, SongLength(), gRenderEngine->input.mouse.leftHeld && endSelected);
    start = limited.start;
    end = limited.end;
}

void ExportVideoPage::HandleInput()
{
    // The export's clock: each frame shows the time of the next frame to be written.
    if (exporting && gVideoProject)
        session.Tick(*gVideoProject);
    // The timeline's input runs after the tick, so it sees the time of the next picture.
    TimelinePage::HandleInput();
    if (!gVideoProject || !gRenderEngine || finished)
        return;
    CheckHandoff();
    ShowCameraInEffect();

    if (gRenderEngine->input.bindings[kBindF10].pressed) {
        // Only a finished export that is still there is mailed.
        if (!exporting && !exportPath.empty() && platform::IsRegularFile(exportPath))
            StartHandoff(SendFileByMail(exportPath), "No mail program took the video " +
                                                         FileName(exportPath) + "; it is in " +
                                                         Folder(exportPath));
    }
    int clicked = -1;
    // After a click on Back, My videos or Export, the rest of this frame is skipped, so the end
    // check and point moves wait for the next frame.
    if (TakeButtonClick(&clicked) && (clicked == kBack || clicked == kMyVideos || clicked == kExport))
        return;
    if (exporting) {
        EndExportWhenDue();
        return;
    }
    MoveSelectedPoint();

    // The highlights mirror the flags each frame. exporting is always false here, since the export
    // branch has already returned.
    pageButtons[kStartPoint].selected = startSelected ? 1 : 0;
    pageButtons[kEndPoint].selected = endSelected ? 1 : 0;
    pageButtons[kExport].selected = exporting ? 1 : 0;
    pageButtons[kMpeg4].selected = mpeg4Chosen ? 1 : 0;
    pageButtons[k3gp].selected = threeGpChosen ? 1 : 0;
}

void ExportVideoPage::DrawPointMarks()
{
    // An empty or inverted window would divide by zero or flip the marks, so nothing is drawn.
    if (!timeBar.track.HasSprite() || windowEnd <= windowStart)
        return;
    const int left = timeBar.track.left, right = timeBar.track.right;
    const int top = timeBar.track.top, bottom = timeBar.track.bottom;
    const auto mark = [&](float point, const ozmColor& colour) {
        if (point < windowStart || point > windowEnd)
            return;
        // Window 0 to 0.5 with a track from 100 to 299 (200 pixels): point 0.25 lands at 100 + 100
        // = 200. Each mark is three lines, x-1 to x+1.
        const int x = static_cast<int>((point - windowStart) / (windowEnd - windowStart) *
                                       static_cast<float>(right - left + 1)) +
                      left;
        for (int dx = -1; dx <= 1; ++dx) {
            ozmLine2D line;
            line.x0 = line.x1 = x + dx;
            line.y0 = top - kMarkOverhang;
            line.y1 = bottom + kMarkOverhang;
            line.r = colour.r;
            line.g = colour.g;
            line.b = colour.b;
            line.a = colour.a;
            ozmQueueLine2D(line);
        }
    };
    mark(start, kStartMark);
    mark(end, kEndMark);
}

// On the main view's pass the base drawing runs once, first, and the function returns after the
// title and capture. Every other viewport falls through to the base drawing at the end.
bool ExportVideoPage::RenderViewport(const ozmViewport& view)
{
    const int current = currentViewport;
    if (current == viewport) {
        // The scene first, so that the capture holds it.
        if (!MenuPage::RenderViewport(view))
            return false;
        if (exporting) {
            const int size = static_cast<int>(kTitleSize);
            // Centred over the view, clamped to 0 when the title is wider than the view; a copy
            // one pixel down and right in black gives it a shadow.
            int x = (view.width - font.TextWidth(kTitle, size)) / 2;
            if (x < 0)
                x = 0;
            font.PrintString(x + 1, view.height - 19, kTitle, 0, 0, 0, 255, size, 0);
            font.PrintString(x, view.height - 20, kTitle, 255, 255, 255, 255, size, 0);
        }
        if (exporting)
            session.CaptureFrame(view.x, view.y, view.width, view.height);
        return true;
    }
    if (current == 0) {
        // Queued texts are drawn with the viewport's own drawing: this one goes on the screen,
        // never into the capture or a camera preview.
        if (exporting && end != start) {
            char progress[ozmText2D::kMaxText];
            std::snprintf(progress, sizeof progress, "%s (%3.1f%%)", statusText.c_str(),
                          static_cast<double>((GetSongFraction() - start) / (end - start) * 100.0f));
            ozmQueueText(ozmText2D(kNoticeMargin, kProgressTop, progress, 1.0f, 1.0f, 1.0f, 1.0f,
                                   static_cast<int>(kProgressSize), 0, 0));
        }
        // Each drawn frame counts once here; the session reads nothing while its count is 2 or
        // less.
        if (exporting)
            session.CountFrame();
        if (showTimeline)
            DrawPointMarks();
    }
    return MenuPage::RenderViewport(view);
}
