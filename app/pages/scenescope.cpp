/*
 * Switches the project's current scene in the constructor and restores the saved index in the
 * destructor.
 */
#include "app/pages/scenescope.h"

#include "app/project/videoproject.h"

SceneScope::SceneScope(VideoProject* project, int scene)
{
    // project_ stays null here, so the destructor does nothing.
    if (!project || scene < 0 || scene >= project->sceneCount || scene >= kMaxScenes)
        return;
    project_ = project;
    previous_ = project->currentScene;
    project->currentScene = scene;
    scene_ = &project->scenes[scene];
}

SceneScope::~SceneScope()
{
    if (project_)
        project_->currentScene = previous_;
}
