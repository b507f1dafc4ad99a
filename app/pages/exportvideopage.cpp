#include "app/pages/exportvideopage.h"

#include "app/export/exportsettings.h"
#include "app/export/videoexport.h"
#include "app/handoff/handoff.h"
#include "app/makerapp.h"
#include "app/project/findmusicfile.h"
#include "app/project/userfolder.h"
#include "app/project/videoproject.h"
#include "engine/gui/ozmscreenqueue.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "engine/shell/ozmengine.h"
#include "platform/system/fileservices.h"

#include <chrono>
#include <cstdio>
#include <sstream>

namespace {

const ozmLayoutColour kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const ozmLayoutColour kRed{1.0f, 0.0f, 0.0f, 1.0f};
const ozmLayoutColour kWhite{1.0f, 1.0f, 1.0f, 1.0f};

constexpr const char* kLayoutName = "ExportVideo";
constexpr const char* kBackground = "menus/ExportVideo.bmp";
constexpr const char* kBadge = "icons/misc/y_videoexported.bmp";
constexpr int kCameraPreviews = 5;
constexpr int kBadgeRegion = 0;
constexpr int kMainViewRegion = 0;
// The error text stands under the badge's region, clear of the screen's caption there.
constexpr int kErrorGap = 44;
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

constexpr float kTitleSize = 13.0f;
constexpr float kProgressSize = 20.0f;
constexpr int kMarkOverhang = 6;
const ozmColor kStartMark(0.0f, 0.5f, 0.0f, 1.0f);
const ozmColor kEndMark(1.0f, 0.25f, 0.25f, 1.0f);

ozmViewport* MainView(int index)
{
    if (!gRenderEngine || index < 0 || index >= kViewportCount)
        return nullptr;
    return &gRenderEngine->viewportSet.viewports[index];
}

int FramesPerSecond(int index)
{
    constexpr int count = static_cast<int>(sizeof kFrameRates / sizeof kFrameRates[0]);
    return kFrameRates[index >= 0 && index < count ? index : kFrameRateIndex];
}

CaptureSize Capture(int index)
{
    constexpr int count = static_cast<int>(sizeof kCaptureSizes / sizeof kCaptureSizes[0]);
    return kCaptureSizes[index >= 0 && index < count ? index : kCaptureIndex];
}

std::string FileName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Folder(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

ExportVideoPage::ExportVideoPage(int cameraSlots)
    : TimelinePage(cameraSlots), frameRateIndex(kFrameRateIndex), captureIndex(kCaptureIndex)
{
    layoutName = kLayoutName;
    backgroundName = kBackground;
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
    if (gMakerApp)
        gMakerApp->ResetDisplay();
}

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
    writing = false;
    writeFailed = false;
    mpeg4Chosen = true;
    threeGpChosen = false;
    frameCounter = 1;
    exportEndTime = 0;
    exportCompleted = false;
    errorText.clear();
    if (gVideoProject) {
        gVideoProject->songDriven = true;
        gVideoProject->LoadSong();
        gVideoProject->StartPlayback(0.0f);
        gVideoProject->StopPlayback();
    }
    songLength = SongLength();
    start = 0.0f;
    end = 1.0f;
    const ExportRange limited = LimitRange({start, end}, songLength, false);
    end = limited.end;
    startSelected = true;
    endSelected = false;
    showTimeline = true;
    SeekSongFraction(0.0f);
    if (gVideoProject) {
        gVideoProject->recording = false;
        gVideoProject->playing = true;
    }
    if (MainView(viewport))
        MainView(viewport)->camera = 0;
    UpdateAllCameras();
    return true;
}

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

void ExportVideoPage::CreateButtons()
{
    TimelinePage::CreateButtons();
    badge.Release();
    layout.CreateImage(badge, kBadge, kRed, kBadgeRegion, 0, 0, 0);
    badge.SetPriority(kPicturePriority);
}

bool ExportVideoPage::BadgeShown() const
{
    return exportCompleted && NowMs() - exportEndTime < kBadgeMs;
}

double ExportVideoPage::ExportClock() const
{
    return startSeconds + static_cast<double>(framesRead) / FramesPerSecond(frameRateIndex);
}

bool ExportVideoPage::Update()
{
    // While exporting the project clock is the export's own: the timeline's step by the frame
    // time is taken back here and the clock set at the start of each frame's input pass.
    if (exporting && currentViewport == 0 && gVideoProject && !gVideoProject->songDriven && gRenderEngine)
        gVideoProject->time -= gRenderEngine->GetTimer().delta;
    const bool result = TimelinePage::Update();
    if (currentViewport != 0)
        return result;
    if (BadgeShown())
        badge.Update(false);
    if (!exporting)
        if (const ozmLayoutRect* r = layout.GetRect(kRed, kBadgeRegion))
            QueueNote(handoffText, r->left, QueueNote(errorText, r->left, r->bottom + kErrorGap));
    return result;
}

int ExportVideoPage::QueueNote(const std::string& text, int x, int y)
{
    const int right = gRenderEngine ? gRenderEngine->backBufferWidth - kNoteMargin : x;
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

void ExportVideoPage::StartHandoff(int pid, const std::string& failure)
{
    handoffPid = pid;
    handoffFailure = failure;
    handoffText = pid < 0 ? failure : std::string();
}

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

void ExportVideoPage::SeekToSelectedPoint()
{
    if (startSelected)
        SeekSongFraction(start);
    else if (endSelected)
        SeekSongFraction(end);
}

CaptureSize ExportVideoPage::VideoSize() const
{
    const ExportFormat format = threeGpChosen ? k3gpFormat : kMpeg4Format;
    const CaptureSize size = Capture(captureIndex);
    return {format.width > 0 ? format.width : size.width, format.height > 0 ? format.height : size.height};
}

void ExportVideoPage::CreateCaptureImage()
{
    const CaptureSize size = Capture(captureIndex);
    if (ozmViewport* v = MainView(viewport)) {
        const ViewRect trimmed = TrimToAspect({v->x, v->y, v->width, v->height}, size.width, size.height);
        v->x = trimmed.x;
        v->y = trimmed.y;
        v->width = trimmed.width;
        v->height = trimmed.height;
    }
    // The device scales the main view to the video's size: the video takes the pictures as
    // they are.
    const CaptureSize video = VideoSize();
    capture.Open(ozmGetDevice(), video.width, video.height);
}

void ExportVideoPage::StartExport()
{
    frameCounter = 1;
    framesRead = 0;
    framesWritten = 0;
    readBackSeconds = 0.0;
    encodeSeconds = 0.0;
    writeFailed = false;
    writing = false;
    exportCompleted = false;
    errorText.clear();
    handoffText.clear();
    CreateCaptureImage();
    if (ozmViewport* v = MainView(viewport))
        v->enabled = 1;
    windowStart = 0.0f;
    windowEnd = 1.0f;
    if (!gVideoProject)
        return;
    VideoProject& project = *gVideoProject;

    SeekSongFraction(start);
    project.StartPlayback(0.0f);
    std::string songPath;
    if (project.music && project.music->Current())
        songPath = project.music->Current()->file;
    project.PauseSong();

    const float length = SongLength();
    startSeconds = static_cast<double>(length) * start;
    endSeconds = static_cast<double>(length) * end;
    const double duration = endSeconds - startSeconds;
    project.songDriven = false;
    project.time = static_cast<float>(startSeconds);
    // Animated textures (the flames) start from their first picture, so that every export of
    // the same take is the same video.
    if (gRenderEngine)
        for (ozmTextureSequence* s = gRenderEngine->textures.Sequences().head; s; s = s->next) {
            s->current = 0;
            s->elapsed = 0.0f;
        }
    if (gRenderEngine)
        gRenderEngine->GetTimer().delta = 1.0f / static_cast<float>(FramesPerSecond(frameRateIndex));

    if (gRenderEngine && gRenderEngine->lockableBackBuffer) {
        const ExportFormat format = threeGpChosen ? k3gpFormat : kMpeg4Format;
        videosFolder = GetUserFolder(2);
        if (videosFolder.empty()) {
            AbortExport(kNoFolderText);
            return;
        }
        const MusicFile song = FindMusicFile(project.songIndex);
        if (!platform::PathExists(song.path)) {
            AbortExport("Export failed: the song " + MusicFileNames(project.songIndex) + " is missing");
            return;
        }
        if (songPath.empty()) {
            AbortExport("Export failed: the song " + song.path + " cannot be played");
            return;
        }
        writingPath = PickVideoName(videosFolder, format.extension);
        if (writingPath.empty()) {
            AbortExport(kNoNameText);
            return;
        }
        // Without a capture target no picture could be read: no file is started.
        if (!capture.IsOpen()) {
            AbortExport(kFailedText);
            return;
        }
        statusText = "Saving: " + FileName(writingPath);
        const CaptureSize video = VideoSize();
        if (VideoExportOpen(songPath, writingPath, video.width, video.height, format.bitRate,
                            FramesPerSecond(frameRateIndex), static_cast<int32_t>(duration) + 1, video.width,
                            video.height, 0, 0, static_cast<int32_t>(startSeconds * 1000.0), 0) != 0) {
            AbortExport(FailureText());
            return;
        }
        writing = true;
    }
    project.recording = false;
    project.playing = true;
}

void ExportVideoPage::StopExport()
{
    layout.SetupLayer(viewport, MainView(viewport) ? MainView(viewport)->camera : 0, kWhite, kMainViewRegion,
                      0, 0);
    if (gVideoProject) {
        gVideoProject->StopPlayback();
        gVideoProject->songDriven = true;
        gVideoProject->recording = false;
        gVideoProject->playing = true;
    }
    exporting = false;
    const bool wasWriting = writing;
    // The last pictures read back go in before the file is finished.
    while (wasWriting && !writeFailed && capture.Waiting() > 0)
        WriteOldestPicture();
    capture.Close();
    writing = false;
    if (wasWriting && VideoExportClose() != 0 && errorText.empty())
        errorText = FailureText();
    showTimeline = true;
}

void ExportVideoPage::WriteOldestPicture()
{
    const auto t0 = std::chrono::steady_clock::now();
    const uint8_t* picture = capture.TakeOldest();
    const auto t1 = std::chrono::steady_clock::now();
    const bool written = picture && VideoExportWriteFrame(picture) == 0;
    readBackSeconds += std::chrono::duration<double>(t1 - t0).count();
    encodeSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
    if (written)
        ++framesWritten;
    else
        writeFailed = true;
}

void ExportVideoPage::AbortExport(const std::string& error)
{
    const bool hadFile = writing;
    StopExport();
    if (hadFile && !writingPath.empty())
        platform::DeleteOneFile(writingPath);
    exportCompleted = false;
    errorText = error;
    SeekToSelectedPoint();
}

std::string ExportVideoPage::FailureText() const
{
    switch (VideoExportFailure()) {
    case ExportFailure::DiskFull:
        return "Export failed: the disk is full (" + videosFolder + ")";
    case ExportFailure::FolderNotWritable:
        return "Export failed: cannot write in " + videosFolder;
    case ExportFailure::SongMissing:
        return "Export failed: the song is missing";
    case ExportFailure::None:
    case ExportFailure::Other:
        break;
    }
    return kFailedText;
}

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
        const std::string folder = GetUserFolder(2);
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

void ExportVideoPage::HandleInput()
{
    ozmTimer* timer = gRenderEngine ? &gRenderEngine->GetTimer() : nullptr;
    // The export's clock: each frame shows the time of the next frame to be written.
    if (exporting && gVideoProject) {
        gVideoProject->time = static_cast<float>(ExportClock());
        if (timer)
            timer->delta = 1.0f / static_cast<float>(FramesPerSecond(frameRateIndex));
    }
    TimelinePage::HandleInput();
    if (!gVideoProject || !gRenderEngine || finished)
        return;
    VideoProject& project = *gVideoProject;
    CheckHandoff();

    // The camera in effect.
    if (ozmViewport* main = MainView(viewport)) {
        const SelectTrack& track = project.GetCurrentScene().cameraTrack;
        const int k = track.FindAtOrBefore(static_cast<int32_t>(GetSongFraction() * 1000000.0f));
        if (k >= 0) {
            const int c = track.Pair(k).value;
            main->no3D = c == -1 ? 1 : 0;
            if (c != -1) {
                mainViewCamera = c;
                main->camera = c;
            }
        }
    }

    if (gRenderEngine->input.bindings[kBindF10].pressed) {
        // Only a finished export that is still there is mailed.
        if (!exporting && !exportPath.empty() && platform::IsRegularFile(exportPath))
            StartHandoff(SendFileByMail(exportPath), "No mail program took the video " +
                                                         FileName(exportPath) + "; it is in " +
                                                         Folder(exportPath));
    }
    int clicked = -1;
    if (TakeButtonClick(&clicked) && (clicked == kBack || clicked == kMyVideos || clicked == kExport))
        return;
    if (exporting) {
        if (writeFailed) {
            AbortExport(FailureText());
            return;
        }
        // The end point: the next frame would lie at or past it.
        const double halfFrame = 0.5 / FramesPerSecond(frameRateIndex);
        if (ExportClock() + halfFrame >= endSeconds || GetSongFraction() >= 1.0f) {
            const bool wrote = writing;
            StopExport();
            exportEndTime = NowMs();
            if (wrote && errorText.empty()) {
                exportCompleted = true;
                exportPath = writingPath;
            } else if (wrote) {
                platform::DeleteOneFile(writingPath);
            }
            SeekToSelectedPoint();
        }
        return;
    }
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
    const ExportRange limited =
        LimitRange({start, end}, SongLength(), gRenderEngine->input.mouse.leftHeld && endSelected);
    start = limited.start;
    end = limited.end;

    pageButtons[kStartPoint].selected = startSelected ? 1 : 0;
    pageButtons[kEndPoint].selected = endSelected ? 1 : 0;
    pageButtons[kExport].selected = exporting ? 1 : 0;
    pageButtons[kMpeg4].selected = mpeg4Chosen ? 1 : 0;
    pageButtons[k3gp].selected = threeGpChosen ? 1 : 0;
}

void ExportVideoPage::DrawPointMarks()
{
    if (!timeBar.track.HasSprite() || windowEnd <= windowStart)
        return;
    const int left = timeBar.track.left, right = timeBar.track.right;
    const int top = timeBar.track.top, bottom = timeBar.track.bottom;
    const auto mark = [&](float point, const ozmColor& colour) {
        if (point < windowStart || point > windowEnd)
            return;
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

bool ExportVideoPage::RenderViewport(const ozmViewport& view)
{
    const int current = currentViewport;
    if (current == viewport) {
        // The scene first, so that the capture holds it.
        if (!MenuPage::RenderViewport(view))
            return false;
        if (exporting) {
            const int size = static_cast<int>(kTitleSize);
            int x = (view.width - font.TextWidth(kTitle, size)) / 2;
            if (x < 0)
                x = 0;
            font.PrintString(x + 1, view.height - 19, kTitle, 0, 0, 0, 255, size, 0);
            font.PrintString(x, view.height - 20, kTitle, 255, 255, 255, 255, size, 0);
        }
        if (exporting && writing && frameCounter > 2 && !writeFailed &&
            ExportClock() + 0.5 / FramesPerSecond(frameRateIndex) < endSeconds) {
            // This frame's picture is asked for; the oldest one, whose copy the device has done by
            // now, goes to the video.
            const auto t0 = std::chrono::steady_clock::now();
            const bool read = capture.Read(view.x, view.y, view.width, view.height);
            readBackSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            if (read)
                ++framesRead;
            else
                writeFailed = true;
            if (capture.OldestDone())
                WriteOldestPicture();
        }
        return true;
    }
    if (current == 0) {
        // Queued texts are drawn with the viewport's own drawing: this one goes on the screen,
        // never into the capture or a camera preview.
        if (exporting && end != start) {
            char progress[ozmText2D::kMaxText];
            std::snprintf(progress, sizeof progress, "%s (%3.1f%%)", statusText.c_str(),
                          static_cast<double>((GetSongFraction() - start) / (end - start) * 100.0f));
            ozmQueueText(
                ozmText2D(0, 20, progress, 1.0f, 1.0f, 1.0f, 1.0f, static_cast<int>(kProgressSize), 0, 0));
        }
        if (exporting)
            ++frameCounter;
        if (showTimeline)
            DrawPointMarks();
    }
    return MenuPage::RenderViewport(view);
}
