#include "app/pages/menupage.h"

#include "app/files/datapaths.h"
#include "app/pages/camefrom.h"
#include "app/pages/pagehost.h"
#include "app/project/videoproject.h"
#include "engine/core/ozmcamera.h"
#include "engine/gui/ozmscreenqueue.h"
#include "engine/render/queue/ozmrenderqueue.h"
#include "engine/shell/ozmengine.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

const ozmLayoutColour kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const ozmLayoutColour kMagenta{1.0f, 0.0f, 1.0f, 1.0f};
// The last select button belongs to viewport kMenuButtons + 1.
constexpr int kMaxViewports = kMenuButtons + 2 < kViewportCount ? kMenuButtons + 2 : kViewportCount;
constexpr int kMaxHandedCameras = 5;
constexpr int kMissingLineHeight = 20;
constexpr const char* kMissingLabel = "Missing: ";
constexpr const char* kUnreadableLabel = "Cannot be read: ";
constexpr const char* kWithoutSoundLabel = "No sound: ";

// A file is named once however often it is reported.
void AddOnce(std::vector<std::string>& files, const std::string& file)
{
    if (std::find(files.begin(), files.end(), file) == files.end())
        files.push_back(file);
}

ozmButtonColours MakeButtonColours()
{
    const ozmColor white(1.0f, 1.0f, 1.0f, 1.0f), black(0.0f, 0.0f, 0.0f, 1.0f);
    return ozmButtonColours{{
        {white, white, white, ozmColor(0.4f, 0.4f, 0.4f, 1.0f)},
        {black, ozmColor(0.6f, 0.6f, 0.6f, 1.0f), ozmColor(0.5f, 1.0f, 1.0f, 1.0f),
         ozmColor(1.0f, 1.0f, 0.5f, 1.0f)},
        {ozmColor(0.5f, 0.5f, 0.5f, 1.0f), black, black, black},
    }};
}

} // namespace

MenuPage::MenuPage(int slots) : ozmScene(slots), buttonColours(MakeButtonColours()) {}

MenuPage::~MenuPage()
{
    if (gVideoProject)
        gVideoProject->transport.RemoveListener(this);
}

void MenuPage::SetLayoutFolders(LayoutTable& table)
{
    table.buttonFolder = datapaths::kButtonsFolder;
    table.layoutFolder = datapaths::kLayoutFolder;
    table.imageFolder.clear();
}

bool MenuPage::Enter()
{
    if (gVideoProject)
        gVideoProject->transport.SetListener(this);
    return ozmScene::Enter();
}

void MenuPage::Leave()
{
    ozmScene::Leave();
    if (gVideoProject)
        gVideoProject->transport.RemoveListener(this);
}

void MenuPage::OnSceneChanged(VideoScene& scene)
{
    scene.ReloadCameraPaths(this);
    entered = 1;
}

bool MenuPage::Init()
{
    SetLayoutFolders(layout);
    if (gVideoProject)
        gVideoProject->StopSong();
    showHighlight = 1;
    drawButtons = 0;
    loadSongOnEntry = 1;
    buttonsInOwnLayer = 1;
    missingFiles.clear();
    unreadableFiles.clear();
    silentSongs.clear();
    // The take was loaded before this screen came: it is told again what the load could not use.
    if (gVideoProject)
        gVideoProject->TellLoadFaults();
    if (gRenderEngine)
        gRenderEngine->SetTextureFolder(datapaths::kTextureFolder, true);
    SetPageBackground();
    VideoScene* shown = gVideoProject ? &gVideoProject->GetCurrentScene() : nullptr;
    if (shown)
        shown->ApplyLighting();
    SetUpViewports();
    cameraSlots = screenCameraSlots;
    // Also from a scene without its location: its reset paths reset the cameras, which may still
    // show frames of a location released since this screen was last entered.
    if (shown) {
        shown->project.sceneIndex = gVideoProject->currentScene;
        for (int i = 0; i < kMaxHandedCameras; ++i) {
            ozmCamera* camera = GetCamera(i);
            if (!camera)
                break;
            shown->cameraPaths[i].ApplyToCamera(camera, false);
        }
    }
    CameraControls::CreateButtons(this, kMagenta);
    entered = 1;
    ready = 1;
    return true;
}

void MenuPage::Release()
{
    for (ImageButton& button : buttons)
        button.Release();
    for (ImageButton& button : pageButtons)
        button.Release();
    for (ImageWidget& logo : logos)
        logo.Release();
    highlight.Release();
    CameraControls::Release();
    ready = 0;
}

void MenuPage::SetUpViewports()
{
    if (!gRenderEngine)
        return;
    ozmViewportSet& set = gRenderEngine->viewportSet;
    for (ozmViewport& v : set.viewports)
        v.enabled = 0;
    for (ozmViewport& v : set.layers)
        v.enabled = 0;
}

bool MenuPage::LoadLayout(const char* name)
{
    const std::string file = std::string(name ? name : "") + datapaths::kBitmapExtension;
    // The whole back buffer is drawn even without a layout: the background, and the name of
    // what is missing, rather than a black screen.
    viewport = 0;
    viewportCount = 1;
    if (gRenderEngine) {
        ozmViewport whole;
        whole.width = gRenderEngine->backBufferWidth;
        whole.height = gRenderEngine->backBufferHeight;
        whole.enabled = 1;
        whole.order = 10;
        gRenderEngine->viewportSet.SetViewport(0, whole, false);
    }
    viewport = viewportCount;
    if (!layout.Load(file.c_str(), 0, 0)) {
        NoteMissing(layout.layoutFolder + file);
        return false;
    }
    // Viewport 1 (the main view) and viewport 2 both show camera 0; viewport k > 2 shows
    // camera k - 2.
    int camera = 0;
    for (int i = 0; i <= screenCameraSlots && viewportCount < kMaxViewports; ++i) {
        const int v = viewportCount;
        if (!layout.SetupLayer(v, camera, kWhite, i, 0, 0))
            break;
        ++viewportCount;
        if (viewportCount > 2 && i != 0)
            ++camera;
    }
    return true;
}

void MenuPage::SetPageBackground()
{
    if (!SetBackground(backgroundName.c_str(), 0))
        NoteMissing(std::string(datapaths::kTextureFolder) + "/" + backgroundName);
}

void MenuPage::NoteMissing(const std::string& file)
{
    AddOnce(missingFiles, file);
}

void MenuPage::NoteUnreadable(const std::string& file)
{
    AddOnce(unreadableFiles, file);
}

void MenuPage::NoteWithoutSound(const std::string& file)
{
    AddOnce(silentSongs, file);
}

std::vector<std::string> MenuPage::NoticeLines() const
{
    std::vector<std::string> lines;
    for (const std::string& file : missingFiles)
        lines.push_back(kMissingLabel + file);
    for (const std::string& file : unreadableFiles)
        lines.push_back(kUnreadableLabel + file);
    for (const std::string& file : silentSongs)
        lines.push_back(kWithoutSoundLabel + file);
    if (gRenderEngine) {
        const NoticeBand band = BandForNotice(static_cast<int>(lines.size()));
        for (std::string& line : lines)
            line = FitNoticeLine(line, band.right - band.left - 2 * kNoticeMargin);
    }
    return lines;
}

// The band at the bottom of the screen that holds that many lines, across the widest stretch
// of it that none of the screen's buttons reaches into (a line never runs over a button).
MenuPage::NoticeBand MenuPage::BandForNotice(int lines) const
{
    NoticeBand band;
    band.top = gRenderEngine->backBufferHeight - kMissingLineHeight * lines - kNoticeMargin;
    const int width = gRenderEngine->backBufferWidth;
    std::vector<std::pair<int, int>> taken;
    for (const PageButton& row : buttonTable_)
        if (const ozmLayoutRect* r = layout.GetRect(row.colour, row.region))
            if (r->bottom > band.top && r->right > r->left)
                taken.emplace_back(r->left, r->right);
    std::sort(taken.begin(), taken.end());
    int from = 0, widest = -1;
    const auto consider = [&](int left, int right) {
        if (right - left > widest) {
            widest = right - left;
            band.left = left;
            band.right = right;
        }
    };
    for (const auto& [left, right] : taken) {
        consider(from, left);
        from = std::max(from, right);
    }
    consider(from, width);
    return band;
}

// A line wider than the screen loses folders from the front of its path: the label and the
// file's own name stay in sight.
std::string MenuPage::FitNoticeLine(const std::string& line, int width) const
{
    const size_t label = line.find(": ") + 2;
    std::string fitted = line;
    for (size_t from = label; font.TextWidth(fitted.c_str(), kNoticeTextSize) > width;) {
        from = line.find('/', from + 1);
        if (from == std::string::npos)
            break;
        fitted = line.substr(0, label) + "..." + line.substr(from);
    }
    return fitted;
}

// One line each at the bottom of the screen, beside its buttons there.
void MenuPage::QueueMissingFiles()
{
    if ((missingFiles.empty() && unreadableFiles.empty() && silentSongs.empty()) || !gRenderEngine)
        return;
    const std::vector<std::string> lines = NoticeLines();
    const NoticeBand band = BandForNotice(static_cast<int>(lines.size()));
    int y = band.top;
    for (const std::string& line : lines) {
        ozmQueueText(ozmText2D(band.left + kNoticeMargin, y, line.c_str(), 1.0f, 0.3f, 0.3f, 1.0f,
                               kNoticeTextSize, 0, 0));
        y += kMissingLineHeight;
    }
}

void MenuPage::LoadLayoutViewports()
{
    MenuPage::SetUpViewports();
    if (LoadLayout(layoutName.c_str()))
        CreateButtons();
}

int MenuPage::PageIndex() const
{
    for (int page = 0; page < kPageCount; ++page)
        if (GetPage(page) == this)
            return page;
    return -1;
}

bool MenuPage::Follow(int button)
{
    const FlowRow* row = FindFlow(PageIndex(), button, CameFrom());
    if (!row)
        return false;
    if (row->setsCameFrom != kAnyCameFrom)
        SetCameFrom(row->next, row->setsCameFrom);
    next = row->next == kNoPage ? nullptr : GetPage(row->next);
    finished = 1;
    return true;
}

void MenuPage::CreatePageButtons()
{
    for (const PageButton& row : buttonTable_) {
        ImageButton& button = pageButtons[row.id];
        button.Release();
        if (ButtonMade(row.id))
            layout.CreateButton(button, row.picture, row.colour, row.region, 0, 0, 0);
    }
}

bool MenuPage::TakeButtonClick(int* taken)
{
    for (const PageButton& row : buttonTable_)
        if (ButtonShown(row.id) && pageButtons[row.id].TakeClick()) {
            if (taken)
                *taken = row.id;
            OnButton(row.id);
            return true;
        }
    return false;
}

void MenuPage::UpdatePageButtons()
{
    if (currentViewport != 0)
        return;
    for (const PageButton& row : buttonTable_)
        if (ButtonShown(row.id))
            pageButtons[row.id].Update(true);
}

void MenuPage::CreateButtons()
{
    CreatePageButtons();
    if (viewportCount < 3 || !gRenderEngine)
        return;
    const std::string folder = layout.buttonFolder + datapaths::kSelectButton;
    for (int v = 2; v < viewportCount && v - 2 < kMenuButtons; ++v) {
        const ozmViewport& view = gRenderEngine->viewportSet.viewports[v];
        if (buttonsInOwnLayer)
            buttons[v - 2].Create(folder.c_str(), 0, 0, view.width, view.height, v);
        else
            buttons[v - 2].Create(folder.c_str(), view.x, view.y, view.width, view.height, 0);
    }
}

void MenuPage::CreateLogos()
{
    if (viewportCount < 3 || !gRenderEngine)
        return;
    const std::string file = std::string(datapaths::kIconsFolder) + datapaths::kMakerLogo;
    for (int v = 2; v < viewportCount && v - 2 < kMaxPreviewLogos; ++v) {
        const ozmViewport& view = gRenderEngine->viewportSet.viewports[v];
        const int half = view.width / 2;
        logos[v - 2].Load(file.c_str(), view.x + half, view.y + view.height + half / 2 - 2, half, half, 0,
                          true, false, false);
    }
}

bool MenuPage::Update()
{
    const bool result = UpdateUnderButtons();
    UpdatePageButtons();
    return result;
}

bool MenuPage::UpdateUnderButtons()
{
    if (!gRenderEngine)
        return true;
    ozmViewportSet& set = gRenderEngine->viewportSet;
    if (viewport >= 0 && viewport < kViewportCount)
        set.viewports[viewport].advanceTime = 1;
    const int current = currentViewport;
    if (current == 0)
        highlight.Update(true);
    if (current >= 2 && buttonsInOwnLayer && current - 2 < kMenuButtons)
        buttons[current - 2].Update(drawButtons != 0);
    if (current == viewport) {
        if (!buttonsInOwnLayer && viewportCount >= 3)
            for (int k = 0; k <= viewportCount - 3 && k < kMenuButtons; ++k)
                buttons[k].Update(drawButtons != 0);
        if (gVideoProject)
            gVideoProject->Render(nullptr, nullptr);
        Draw();
    }
    if (current == 0 && showHighlight && viewport >= 0 && viewport < kViewportCount) {
        // Only cameras with a logo have one drawn.
        const int logo = set.viewports[viewport].camera;
        if (logo >= 0 && logo < kMenuLogos)
            logos[logo].Update(true);
    }
    if (current >= 0 && current < kViewportCount)
        if (ozmCamera* camera = GetCamera(set.viewports[current].camera))
            camera->Update(viewport);
    return true;
}

void MenuPage::HandleInput()
{
    if (!gRenderEngine)
        return;
    if (loadSongOnEntry && gVideoProject) {
        gVideoProject->LoadSong();
        loadSongOnEntry = 0;
    }
    CameraControls::HandleInput();
    if (gVideoProject)
        UpdateProjectWithoutDrawing();
    ozmInputBinding& escape = gRenderEngine->input.bindings[kBindEscape];
    if (escape.pressed) {
        // One press acts once: a screen entered in this frame must not see it again.
        escape.pressed = 0;
        OnEscape();
    }
}

// The project's update also queues its meshes for drawing. Between frames no viewport is being
// drawn, so they would be drawn in whichever viewport comes first (the screen's own, over its
// whole background); the project draws itself in its views when those are drawn.
void MenuPage::UpdateProjectWithoutDrawing()
{
    ozmRendererDX9* queue = Queue();
    int32_t queued[8] = {};
    if (queue)
        for (int bucket = 1; bucket <= 8; ++bucket)
            queued[bucket - 1] = queue->List(bucket).Count();
    gVideoProject->Update();
    if (!queue)
        return;
    // Shadow casters stay in their list from frame to frame.
    for (int bucket = 1; bucket <= 8; ++bucket)
        if (bucket != kBucketShadowVolume && queue->List(bucket).items.count > queued[bucket - 1])
            queue->List(bucket).items.count = queued[bucket - 1];
}

bool MenuPage::RenderViewport(const ozmViewport&)
{
    if (currentViewport == 0)
        QueueMissingFiles();
    const bool flushed = FlushRenderQueue();
    if (flushed)
        if (ozmEngine* engine = gRenderEngine)
            engine->textures.SetPlainModulate();
    return flushed;
}

bool MenuPage::Still() const
{
    // A 3D view moves by itself (the cast dances, the cameras fly); viewport 0 is the
    // background unless it is the main view.
    if (gRenderEngine)
        for (int v = 0; v < kViewportCount; ++v) {
            const ozmViewport& view = gRenderEngine->viewportSet.viewports[v];
            if ((v != 0 || v == viewport) && view.enabled && !view.no3D && view.width > 0 && view.height > 0)
                return false;
        }
    const MusicSlot* song = gPageHost ? gPageHost->Music().Current() : nullptr;
    return !song || !song->playing || song->paused;
}

void MenuPage::UpdateAllCameras()
{
    for (int i = 0; i <= cameraSlots; ++i)
        if (ozmCamera* camera = GetCamera(i))
            camera->Update(viewport);
}
