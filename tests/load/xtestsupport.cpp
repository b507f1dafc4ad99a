#include "xtestsupport.h"

#include "testsupport/testsupport.h"

#include <filesystem>

namespace xtest {

std::vector<uint8_t> ReadModelFile(const std::string& name)
{
    std::string path = std::string(kModelFolder) + name;
    if (!std::filesystem::exists(path))
        return {};
    return zmtest::ReadBytes(path);
}

bool HaveModelFiles() { return std::filesystem::exists(std::string(kModelFolder) + "test_cube_text.x"); }

namespace {
template <typename F>
void ForEachMesh(const ozmXFrame& frame, F f)
{
    for (const auto& mesh : frame.meshes)
        f(mesh);
    for (const auto& child : frame.children)
        ForEachMesh(child, f);
}
}  // namespace

size_t CountVertices(const ozmXModel& model)
{
    size_t n = 0;
    for (const auto& frame : model.frames)
        ForEachMesh(frame, [&](const ozmXMesh& mesh) { n += mesh.positions.size(); });
    return n;
}

size_t CountFaces(const ozmXModel& model)
{
    size_t n = 0;
    for (const auto& frame : model.frames)
        ForEachMesh(frame, [&](const ozmXMesh& mesh) { n += mesh.faceSizes.size(); });
    return n;
}

}  // namespace xtest
