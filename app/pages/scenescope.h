// Makes a scene of the project its current scene for the life of the object, then puts the
// previous one back, whatever way the caller leaves. The switch only moves the index: nothing is
// reloaded or re-placed (the screens that edit a scene do that themselves when they apply a
// change). A scene index outside the project's scenes leaves the current scene as it is and
// reports the scope as empty.
#pragma once

class VideoProject;
class VideoScene;

class SceneScope {
public:
    SceneScope(VideoProject* project, int scene);
    ~SceneScope();
    SceneScope(const SceneScope&) = delete;
    SceneScope& operator=(const SceneScope&) = delete;

    // The scene made current, or none when the index was out of range (or there is no project).
    VideoScene* Scene() const { return scene_; }

private:
    VideoProject* project_ = nullptr;
    VideoScene* scene_ = nullptr;
    int previous_ = 0;
};
