/*
 * Checks the registry that holds textures and meshes and remakes them when RestoreAll is called.
 * The fake texture and mesh classes append a line to the shared gCalls log whenever the registry
 * calls them, so a test can compare the log with the calls it expects, in order. The registry also
 * updates a registered count on each object as it is added or removed.
 */
#include "engine/render/draw/ozmresourceregistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shared by both fakes; a test clears it before it starts recording.
std::vector<std::string> gCalls;

class Texture : public ozmRestorableTexture {
public:
    Texture(std::string name, bool image) : name_(std::move(name)), image_(image) {}
    bool Recreate(int id, bool keepImage) override
    {
        gCalls.push_back("texture " + name_ + " " + std::to_string(id) + (keepImage ? " keep" : " drop"));
        return true;
    }
    // Decides whether the registry asks Recreate to keep the image or drop it.
    bool HasPixelImage() const override { return image_; }

private:
    std::string name_;
    bool image_;
};

class Mesh : public ozmRestorableMesh {
public:
    explicit Mesh(std::string name) : name_(std::move(name)) {}
    bool CreateDeviceBuffers() override
    {
        gCalls.push_back("mesh " + name_);
        return true;
    }

private:
    std::string name_;
};

TEST(ResourceRegistry, DuplicateRulesDifferForTexturesAndMeshes)
{
    ozmResourceRegistry registry;
    Texture t("a", false);
    Mesh m("m");
    EXPECT_TRUE(registry.AddTexture(&t));
    // A texture added twice is refused, while a mesh added twice is accepted but stored only once.
    EXPECT_FALSE(registry.AddTexture(&t));
    EXPECT_EQ(registry.Textures().size(), 1u);
    EXPECT_TRUE(registry.AddMesh(&m));
    EXPECT_TRUE(registry.AddMesh(&m));
    EXPECT_EQ(registry.Meshes().size(), 1u);
    EXPECT_FALSE(registry.AddTexture(nullptr));
    EXPECT_FALSE(registry.AddMesh(nullptr));
    EXPECT_EQ(t.registered, 1);
    EXPECT_EQ(m.registered, 1);
}

TEST(ResourceRegistry, RemovingWhatWasNeverAddedChangesNothing)
{
    ozmResourceRegistry registry;
    Texture added("a", false), stranger("b", false);
    Mesh mesh("m");
    registry.AddTexture(&added);
    EXPECT_FALSE(registry.RemoveTexture(&stranger));
    EXPECT_FALSE(registry.RemoveMesh(&mesh));
    EXPECT_FALSE(registry.RemoveTexture(nullptr));
    EXPECT_EQ(registry.Textures().size(), 1u);
    EXPECT_TRUE(registry.RemoveTexture(&added));
    EXPECT_EQ(added.registered, 0);
    EXPECT_TRUE(registry.Textures().empty());
    EXPECT_FALSE(registry.RemoveTexture(&added));
}

TEST(ResourceRegistry, RestoreAllRemakesTexturesThenMeshesThenLights)
{
    gCalls.clear();
    ozmResourceRegistry registry;
    registry.SetLightRestore([] { gCalls.push_back("lights"); });
    EXPECT_TRUE(registry.RestoreAll());
    EXPECT_EQ(gCalls, std::vector<std::string>{"lights"}) << "empty lists still re-apply the lights";

    gCalls.clear();
    Texture withImage("a", true), plain("b", false);
    Mesh m1("1"), m2("2");
    registry.AddMesh(&m1);
    registry.AddTexture(&withImage);
    registry.AddMesh(&m2);
    registry.AddTexture(&plain);
    EXPECT_TRUE(registry.RestoreAll());
    // The order follows type, not the order of adding. Every texture comes first, with id -1 and
    // keep only where it has a pixel image. Then each mesh is remade, and the light callback runs
    // last.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"texture a -1 keep", "texture b -1 drop", "mesh 1", "mesh 2",
                                                "lights"}));
}

} // namespace
