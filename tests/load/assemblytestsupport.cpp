/*
 * Support for model-assembly tests: an extended character description, a save wrapper and two text
 * dumps of a loaded ozmFile. DescribeModel visits each frame through ForEachFrame and prints its
 * transform, animation, morph, bone tables, emitter settings and meshes. It then prints the file's
 * clips, cameras, lights and aux point count. DescribePose plays a clip and prints every frame's
 * world matrix at one time. Both dumps print floats with nine significant digits, enough to tell
 * any two different floats apart.
 */
#include "load/assemblytestsupport.h"

#include "load/modeltestsupport.h"

#include "engine/core/ozmanimtrack.h"
#include "engine/core/ozmmorph.h"
#include "engine/core/ozmparticles.h"
#include "engine/load/ozmmodelwriter.h"
#include "engine/render/draw/ozmindexbuffer.h"
#include "engine/render/draw/ozmvertexbufferdx9.h"
#include "engine/render/material/ozmmaterial.h"
#include "engine/render/mesh/ozmmesh.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>

namespace zmtest {

namespace {

// The node names its parent, material group, vertex set, index list and skinning entry; all other
// fields keep their defaults.
ozmNamed<ozmNodeData> MeshNode(const std::string& name, const std::string& parent, const std::string& group,
                               const std::string& vertices, const std::string& indices,
                               const std::string& skin)
{
    ozmNamed<ozmNodeData> n{name, {}};
    n.data.parent = parent;
    n.data.materialGroup = group;
    n.data.vertexSet = vertices;
    n.data.indexList = indices;
    n.data.skinning = skin;
    return n;
}

// Writes n floats, each preceded by a space, using the stream's precision.
void Floats(std::ostream& out, const float* v, int n)
{
    for (int i = 0; i < n; ++i)
        out << ' ' << v[i];
}

// Meshes other than ozmMesh get a single placeholder line. Each vertex prints its position, then
// its normal, colour and up to four coordinate sets, each only when the buffer's field for it is
// set. After the vertices come the indices, the material, and one line per bone palette, with '-'
// for a missing bone.
void DescribeMesh(std::ostream& out, ozmSceneMesh* sceneMesh)
{
    auto* mesh = dynamic_cast<ozmMesh*>(sceneMesh);
    if (!mesh) {
        out << "  mesh of another kind\n";
        return;
    }
    ozmVertexBufferDX9* vb = mesh->GetVertexBuffer();
    ozmIndexBuffer* ib = mesh->GetIndexBuffer();
    out << "  mesh strip " << mesh->strip << '\n';
    if (vb) {
        out << "   vertices format " << vb->format << " count " << vb->vertexCount << " first "
            << vb->firstModelVertex << " bone lists " << vb->boneLists.size() << '\n';
        for (int v = 0; v < vb->vertexCount; ++v) {
            out << "    ";
            Floats(out, vb->At(vb->position, v), 3);
            if (vb->normal)
                Floats(out, vb->At(vb->normal, v), 3);
            if (vb->color)
                out << " c" << *vb->At(vb->color, v);
            for (int k = 0; k < 4; ++k)
                if (vb->texture[k])
                    Floats(out, vb->At(vb->texture[k], v), 2);
            out << '\n';
        }
    }
    if (ib) {
        out << "   indices";
        for (int i = 0; i < ib->indexCount; ++i)
            out << ' ' << ib->indices[i];
        out << '\n';
    }
    if (ozmMaterial* m = mesh->GetMaterial()) {
        out << "   material";
        Floats(out, m->diffuse, 4);
        Floats(out, m->ambient, 4);
        Floats(out, m->specular, 4);
        Floats(out, m->emissive, 4);
        out << " power " << m->power << " opacity " << m->opacity << " effect '" << m->effectName << "'";
        for (const std::string& name : m->names)
            out << " '" << name << "'";
        for (const ozmFloatTrack& track : m->tracks)
            out << " t" << track.KeyCount();
        out << '\n';
    }
    if (ozmSkinning* skin = mesh->skinning)
        for (const ozmBonePalette* p : skin->palettes) {
            out << "   palette influences " << p->influences << " bones";
            for (const ozmFrame* bone : p->bones)
                out << ' ' << (bone ? bone->GetName() : "-");
            out << " vertices";
            for (int32_t v : p->vertices)
                out << ' ' << v;
            out << " weights";
            Floats(out, p->weights.data(), static_cast<int>(p->weights.size()));
            out << " slots";
            for (int32_t i : p->matrixIndices)
                out << ' ' << i;
            out << '\n';
        }
}

// Prints one line per track, with linear/spline key counts for position, rotation and scale and
// the times of the linear position keys and the spline rotation keys.
void DescribeAnimation(std::ostream& out, const ozmFrame* frame)
{
    if (!frame->animSet)
        return;
    for (ozmAnimTrack* t = frame->animSet->firstTrack; t; t = t->next) {
        out << "  track pos " << t->positionKeys.count << '/' << t->positionSplineKeys.count << " rot "
            << t->rotationKeys.count << '/' << t->rotationSplineKeys.count << " scale " << t->scaleKeys.count
            << '/' << t->scaleSplineKeys.count;
        for (const auto& k : t->positionKeys)
            out << " p" << k.time;
        for (const auto& k : t->rotationSplineKeys)
            out << " r" << k.time;
        out << '\n';
    }
}

// Prints nothing unless the frame's morph is an ozmMorph. Each channel prints its key and
// target:weight pairs.
void DescribeMorph(std::ostream& out, const ozmFrame* frame)
{
    auto* morph = dynamic_cast<const ozmMorph*>(frame->morph);
    if (!morph)
        return;
    out << "  morph targets";
    for (const ozmMorphTarget& t : morph->targets)
        out << ' ' << t.vertexCount;
    for (const ozmMorphChannel& c : morph->channels) {
        out << " channel " << c.key;
        for (size_t i = 0; i < c.targets.size(); ++i)
            out << ' ' << c.targets[i] << ':' << c.weights[i];
    }
    out << '\n';
}

// Prints a header line with the name, the parent ('-' at the top), the position, the flag word and
// the current group's mesh count, then the sub-dumps. Meshes are probed with rising indices until
// GetMesh returns null.
void DescribeFrame(std::ostream& out, ozmFrame* f)
{
    out << "frame " << f->GetName() << " parent " << (f->GetParent() ? f->GetParent()->GetName() : "-")
        << " at";
    Floats(out, &f->position.x, 3);
    out << " flags " << f->flagWord << " meshes " << (f->currentGroup ? f->currentGroup->GetCount() : 0)
        << '\n';
    DescribeAnimation(out, f);
    DescribeMorph(out, f);
    if (f->boneTables) {
        out << "  bone tables";
        for (const auto* table : *f->boneTables) {
            out << " [";
            for (int32_t v : *table)
                out << ' ' << v;
            out << " ]";
        }
        out << '\n';
    }
    if (auto* p = dynamic_cast<ozmParticleSystem*>(f)) {
        const ozmEmitterParams& e = p->params;
        out << "  emitter " << e.count;
        Floats(out, e.rates, 7);
        Floats(out, e.shape, 13);
        Floats(out, e.colour, 9);
        // The five switch values are printed back to back with no separator.
        out << ' ' << e.rateGroupSwitch << e.shapeGroupSwitch << e.colourGroupSwitch << e.linkGroupSwitch
            << e.lastSwitch << ' ' << e.colourGroupWords[0] << ' ' << e.colourGroupWords[1] << ' '
            << e.linkGroupWords[0] << ' ' << e.linkGroupWords[1] << ' ' << e.link << ' ' << e.linkGroupWord
            << ' ' << e.scale << '\n';
    }
    for (int i = 0; f->GetMesh(i); ++i)
        DescribeMesh(out, f->GetMesh(i));
}

} // namespace

// Adds a cloth material with a texture in slot 1 and splits the first material group into 2 skin
// and 2 cloth entries. It also adds armGroup with one of each, and an Arms mesh node under
// Character with its own vertices, indices and skin name.
ozmModelDesc MakeAssembledCharacterDesc()
{
    ozmModelDesc d = MakeCharacterDesc();
    ozmMaterialData cloth;
    cloth.diffuse[2] = 0.9f;
    cloth.factor = 1.0f;
    cloth.textures[1] = "cloth_bump.png";
    d.materials.push_back({"cloth", cloth});
    d.materialGroups[0].data.entries = {{2, "skin"}, {2, "cloth"}};
    d.materialGroups.push_back({"armGroup", {{{1, "skin"}, {1, "cloth"}}}});
    d.vertexSets.push_back({"arms_Vertex", MakeVertices(0x3, 4, 4.0f)});
    d.indexLists.push_back({"arms_Index", {{0, 1, 1, 2, 3, 3}, false}});
    d.nodes.push_back(MeshNode("Arms", "Character", "armGroup", "arms_Vertex", "arms_Index", "armSkin"));
    // The top frame has a track for each clip (standing still), so a clip's track reaches
    // the frames below it.
    ozmKeyData still;
    ozmKeyData separator;
    // The separator key's time splits rootPos into two clips, one still key on each side.
    separator.time = kClipSeparatorTime;
    d.keyLists[OZM_KEYS_POS].push_back({"rootPos", {{still, separator, still}}});
    for (auto& node : d.nodes)
        if (node.name == "Character")
            node.data.posKeys = "rootPos";
    return d;
}

// A failed save is reported with the writer's error text but does not stop the test, and the path
// is returned either way.
std::string SaveModel(TempDir& dir, const std::string& name, const ozmModelDesc& desc, bool binary)
{
    std::string path = dir / name;
    std::string error;
    EXPECT_TRUE(ozmSaveModel(path, desc, binary, &error)) << error;
    return path;
}

// A null file gives "no model". The callback is a capture-less lambda passed as a plain function,
// so the stream travels through the void* argument.
std::string DescribeModel(ozmFile* file)
{
    std::ostringstream out;
    out << std::setprecision(9);
    if (!file)
        return "no model";
    file->ForEachFrame(
        [](ozmFrame* f, void* arg) -> uint32_t {
            DescribeFrame(*static_cast<std::ostringstream*>(arg), f);
            return 0;
        },
        &out);
    for (const ozmAnimParams& c : file->clips)
        out << "clip " << c.trackIndex << ' ' << c.flags << ' ' << c.rangeStart << ' ' << c.rangeEnd << ' '
            << c.fps << ' ' << c.stopTime << ' ' << c.direction << '\n';
    for (const ozmCameraSettings& c : file->cameras) {
        out << "camera mode " << c.mode << " eye";
        Floats(out, &c.eye.x, 3);
        out << " target";
        Floats(out, &c.target.x, 3);
        out << " frames " << (c.eyeFrame ? c.eyeFrame->GetName() : "-") << ' '
            << (c.targetFrame ? c.targetFrame->GetName() : "-") << " along " << c.lookAlongEyeFrame
            << " lens " << c.zNear << ' ' << c.zFar << ' ' << c.fovA << ' ' << c.fovB << " tracks "
            << c.trackA.KeyCount() << ' ' << c.trackB.KeyCount() << '\n';
    }
    for (const ozmLightDesc& l : file->lights) {
        out << "light " << l.name << " type " << l.type << " at";
        Floats(out, &l.position.x, 3);
        Floats(out, &l.direction.x, 3);
        Floats(out, l.diffuse, 4);
        out << ' ' << l.attenuation0 << ' ' << l.attenuation1 << ' ' << l.attenuation2 << ' ' << l.theta
            << ' ' << l.phi << ' ' << l.extra[0] << ' ' << l.extra[1] << " active " << l.active << " bulb '"
            << l.bulbTextureName << "'\n";
    }
    out << "aux points " << file->GetAuxPointCount() << '\n';
    return out.str();
}

// The file must not be null. Each clip starts at time 0, so time is measured from the clip's
// start.
std::string DescribePose(ozmFile* file, int clip, float time)
{
    std::ostringstream out;
    out << std::setprecision(9);
    file->PlayClip(clip, 0.0f);
    file->EvaluatePose(time, false);
    file->ForEachFrame(
        [](ozmFrame* f, void* arg) -> uint32_t {
            auto& o = *static_cast<std::ostringstream*>(arg);
            o << f->GetName();
            Floats(o, f->worldMatrix.m, 16);
            o << '\n';
            return 0;
        },
        &out);
    return out.str();
}

} // namespace zmtest
