/*
 * Reads a stream of .X tokens into the model description by recursive descent. ParseXModel resets
 * the model and runs ReadFile, which reads top-level objects until the End token. Each object
 * reader takes its fixed data, then passes the nested objects to ReadChildren with callbacks:
 * these read the known types, skip unknown ones and collect references. Counts are checked against
 * the numbers the source can still give before any vector is sized by them, and indices against
 * their arrays, so bad input fails the read instead of growing memory. Frames, and the bodies
 * being skipped, nest at most kXMaxDepth deep.
 */
#include "engine/load/ozmxparser.h"

#include "platform/system/pathresolve.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace {

// Object keywords are compared without regard to case ("TextureFileName" is common).
bool Is(std::string_view type, std::string_view keyword)
{
    return platform::EqualIgnoringCase(type, keyword);
}

class Parser {
public:
    explicit Parser(ozmXTokenSource& source) : source_(source) {}

    // Returns true only at the End token, and any false from an object reader ends the read.
    // Templates are skipped, each Frame appends a top-level frame, and any other object is skipped
    // whole, body included.
    bool ReadFile(ozmXModel& model)
    {
        for (;;) {
            ozmXToken t = source_.Next();
            switch (t.kind) {
            case ozmXToken::End:
                return true;
            case ozmXToken::Name: {
                if (Is(t.text, "template")) {
                    if (!SkipTemplate())
                        return false;
                    break;
                }
                std::string type(t.text);
                std::string name;
                if (!ReadHeader(name))
                    return false;
                if (Is(type, "Frame")) {
                    model.frames.emplace_back();
                    if (!ReadFrame(model.frames.back(), name))
                        return false;
                } else if (Is(type, "AnimationSet")) {
                    // Only the first animation set of a file is used.
                    model.hasAnimSet = true;
                    model.animSet.name = name;
                    // Returns straight after the set, so nothing after the first AnimationSet is
                    // read, including any frames that follow it.
                    return ReadAnimSet(model.animSet);
                } else if (!SkipBody()) {
                    return false;
                }
                break;
            }
            // A bare '{' at the top level is an unnamed block and is skipped whole.
            case ozmXToken::Open:
                if (!SkipBody())
                    return false;
                break;
            case ozmXToken::Number:
            case ozmXToken::String:
            case ozmXToken::Close:
                break; // stray data or braces at the top level carry nothing (exporters write them)
            // A Bad token, or any other kind, fails the read.
            default:
                return false;
            }
        }
    }

private:
    // An optional name, then a token of kind end: after an object's keyword the name and '{',
    // after a reference's '{' the name and '}'.
    bool ReadNameThen(std::string& name, ozmXToken::Kind end)
    {
        // A Number is taken as a name too, so an object named 12 gets the name "12". Without a
        // name, name is left as it was passed in, which is empty in every caller here.
        ozmXToken t = source_.Next();
        if (t.kind == ozmXToken::Name || t.kind == ozmXToken::Number) {
            name.assign(t.text);
            t = source_.Next();
        }
        // Example: "Frame Arm {" and "Frame {" both succeed, while "Frame Arm Leg {" fails because
        // Leg is not the end token.
        return t.kind == end;
    }

    bool ReadHeader(std::string& name) { return ReadNameThen(name, ozmXToken::Open); }

    // After an object's '{': everything to its matching '}'.
    bool SkipBody()
    {
        // depth starts at 1 for the '{' already consumed, and the loop stops at its matching '}'.
        // Numbers, names and strings inside are ignored. An End or Bad token before the match
        // fails, and so does nesting deeper than kXMaxDepth, counted within this body alone.
        int depth = 1;
        while (depth > 0) {
            ozmXToken t = source_.Next();
            if (t.kind == ozmXToken::Open) {
                if (++depth > kXMaxDepth)
                    return false;
            } else if (t.kind == ozmXToken::Close) {
                --depth;
            } else if (t.kind == ozmXToken::End || t.kind == ozmXToken::Bad) {
                return false;
            }
        }
        return true;
    }

    // A template header is any run of names and numbers before its '{'; the body with its member
    // declarations is then skipped. A string, '}' or any other token first fails.
    bool SkipTemplate()
    {
        for (;;) {
            ozmXToken t = source_.Next();
            if (t.kind == ozmXToken::Open)
                return SkipBody();
            if (t.kind != ozmXToken::Name && t.kind != ozmXToken::Number)
                return false;
        }
    }

    // "{ name }" after its '{'.
    bool ReadReference(std::string& name) { return ReadNameThen(name, ozmXToken::Close); }

    bool ReadFloat(float& value)
    {
        // A Number token's double value is narrowed to float; any other token fails.
        ozmXToken t = source_.Next();
        if (t.kind != ozmXToken::Number)
            return false;
        value = static_cast<float>(t.number);
        return true;
    }

    // count numbers: runs as the source gives them, anything else token by token.
    template <typename T> bool ReadNumbers(T* values, size_t count)
    {
        // NextRun lets the source hand over several numbers at once. When it gives none, one token
        // is read the normal way, which fails on a non-number. Example: with count 5, a run of 3
        // followed by none leaves i at 3; values[3] is read as a single token and a new run is
        // tried for values[4]. A count of 0 reads nothing.
        for (size_t i = 0; i < count;) {
            const size_t run = NextRun(values + i, count - i);
            if (run == 0 && !ReadNumber(values[i]))
                return false;
            i += run == 0 ? 1 : run;
        }
        return true;
    }
    size_t NextRun(float* values, size_t count) { return source_.NextFloats(values, count); }
    size_t NextRun(uint32_t* values, size_t count) { return source_.NextIntegers(values, count); }
    bool ReadNumber(float& value) { return ReadFloat(value); }
    bool ReadNumber(uint32_t& value) { return ReadU32(value); }

    bool ReadFloats(float* values, size_t count) { return ReadNumbers(values, count); }

    bool ReadU32(uint32_t& value)
    {
        ozmXToken t = source_.Next();
        // Only an integer token from 0 through 4294967295 passes, so -1, 2.5 or 4294967296 fail
        // instead of wrapping in the cast.
        if (t.kind != ozmXToken::Number || !t.isInteger || t.number < 0.0 || t.number > 4294967295.0)
            return false;
        value = static_cast<uint32_t>(t.number);
        return true;
    }

    bool ReadU32s(uint32_t* values, size_t count) { return ReadNumbers(values, count); }

    // An index below limit.
    bool ReadIndex(uint32_t& value, size_t limit) { return ReadU32(value) && value < limit; }

    // count indices below limit.
    bool ReadIndices(uint32_t* values, size_t count, size_t limit)
    {
        // All count numbers are read before any is checked, so an index out of range fails only
        // after the rest are consumed, with values already written.
        if (!ReadU32s(values, count))
            return false;
        for (size_t i = 0; i < count; ++i)
            if (values[i] >= limit)
                return false;
        return true;
    }

    // A count of items of perItem numbers each, bounded by the numbers the data can still hold.
    bool ReadCount(uint32_t& count, size_t perItem)
    {
        // The product is taken in 64 bits so it cannot wrap. Example: 1000000 vectors at 3 numbers
        // each need at least 3000000 numbers left in the source, or the read fails before anything
        // is sized.
        return ReadU32(count) && static_cast<uint64_t>(count) * perItem <= source_.MaxNumbersLeft();
    }

    bool ReadString(std::string& text)
    {
        ozmXToken t = source_.Next();
        // A bare name is accepted where a quoted string is expected.
        if (t.kind != ozmXToken::String && t.kind != ozmXToken::Name)
            return false;
        text.assign(t.text);
        return true;
    }

    bool ReadVectors(std::vector<ozmVector3>& out, uint32_t count)
    {
        // The vector is sized first, using a count its callers bounded with ReadCount. It is then
        // filled in chunks of at most 256 vectors through a stack buffer, so each read asks for no
        // more than 768 floats.
        out.resize(count);
        float chunk[3 * 256];
        for (size_t at = 0; at < out.size();) {
            const size_t n = std::min<size_t>(out.size() - at, 256);
            if (!ReadFloats(chunk, 3 * n))
                return false;
            for (size_t i = 0; i < n; ++i)
                out[at + i] = ozmVector3(chunk[3 * i], chunk[3 * i + 1], chunk[3 * i + 2]);
            at += n;
        }
        return true;
    }

    // A face list: count, then per face its index count and indices below limit. A face's
    // indices and the next face's index count are read as one run.
    bool ReadFaces(std::vector<uint32_t>& sizes, std::vector<uint32_t>& indices, size_t limit)
    {
        uint32_t count = 0;
        uint32_t n = 0;
        if (!ReadCount(count, 1))
            return false;
        sizes.resize(count);
        indices.clear();
        indices.reserve(static_cast<size_t>(count) * 3);
        // With a count of 0, no index count is read and both lists end empty.
        if (count > 0 && !ReadCount(n, 1))
            return false;
        for (uint32_t f = 0; f < count; ++f) {
            sizes[f] = n;
            const size_t at = indices.size();
            const bool more = f + 1 < count;
            // One slot past this face's indices receives the next face's index count, so a single
            // run can cross into it. Example: "2; 3;0,1,2;, 4;1,2,3,4;" first reads 0,1,2 together
            // with 4, keeps 4 in n and pops it, then gives sizes {3,4} and indices
            // {0,1,2,1,2,3,4}.
            indices.resize(at + n + (more ? 1 : 0));
            if (!ReadIndices(indices.data() + at, n, limit) || (more && !ReadU32s(&indices[at + n], 1)))
                return false;
            if (more) {
                n = indices.back();
                indices.pop_back();
                // Each later face's size is bounded by the numbers left, so the growth of indices
                // stays tied to the data.
                if (n > source_.MaxNumbersLeft())
                    return false;
            }
        }
        return true;
    }

    // The rest of an object after its data: nested objects, each handed to child (which reads
    // it from after its '{' to its '}' and returns false on failure) or skipped when child
    // returns false without failing, up to the object's '}'. References go to reference.
    template <typename Child, typename Reference> bool ReadChildren(Child child, Reference reference)
    {
        // A Name starts a nested object. Its header is read here and child then reads the body, or
        // returns 0 to have it skipped. A '{' starts a reference "{ name }" for reference. Loose
        // numbers and strings are passed over, so extra data after an object's known fields is
        // accepted. The first '}' ends the object.
        for (;;) {
            ozmXToken t = source_.Next();
            switch (t.kind) {
            case ozmXToken::Close:
                return true;
            case ozmXToken::Name: {
                std::string type(t.text);
                std::string name;
                if (!ReadHeader(name))
                    return false;
                // -1 fails the read, 0 skips the body, and 1 means child consumed the body up to
                // its '}'.
                int handled = child(type, name);
                if (handled < 0 || (handled == 0 && !SkipBody()))
                    return false;
                break;
            }
            case ozmXToken::Open: {
                std::string name;
                if (!ReadReference(name) || !reference(name))
                    return false;
                break;
            }
            case ozmXToken::Number:
            case ozmXToken::String:
                break; // data beyond what the template holds
            default:
                return false;
            }
        }
    }

    bool ReadChildren()
    {
        // Skips every nested object and accepts every reference, taking the rest of an object up
        // to its '}'.
        return ReadChildren([](const std::string&, const std::string&) { return 0; },
                            [](const std::string&) { return true; });
    }

    // Child results: 1 read, 0 not understood (skip it), -1 failed.
    static int Result(bool ok) { return ok ? 1 : -1; }

    // Nested frames each raise depth_, so the 65th frame in one chain fails; ReadFrame lowers
    // depth_ again once its children are read, whether or not they succeeded.
    bool Enter() { return ++depth_ <= kXMaxDepth; }

    bool ReadFrame(ozmXFrame& frame, const std::string& name)
    {
        if (!Enter())
            return false;
        // The name rule is applied here, so the model holds the processed name.
        frame.name = ApplyXFrameNameRule(name);
        bool ok = ReadChildren(
            [&](const std::string& type, const std::string& childName) {
                // The 16 floats go straight into m in the order the file gives them.
                if (Is(type, "FrameTransformMatrix")) {
                    frame.hasTransform = true;
                    return Result(ReadFloats(frame.transform.m, 16) && ReadChildren());
                }
                // A nested frame recurses through ReadFrame and counts toward the depth limit.
                if (Is(type, "Frame")) {
                    frame.children.emplace_back();
                    return Result(ReadFrame(frame.children.back(), childName));
                }
                if (Is(type, "Mesh")) {
                    frame.meshes.emplace_back();
                    frame.meshes.back().name = childName;
                    return Result(ReadMesh(frame.meshes.back()));
                }
                return 0;
            },
            [](const std::string&) { return true; });
        --depth_;
        return ok;
    }

    bool ReadMesh(ozmXMesh& mesh)
    {
        uint32_t vertexCount = 0;
        // Vertices need 3 numbers each. The vertex count then bounds every face index, so
        // faceIndices always stays below positions.size().
        if (!ReadCount(vertexCount, 3) || !ReadVectors(mesh.positions, vertexCount) ||
            !ReadFaces(mesh.faceSizes, mesh.faceIndices, vertexCount))
            return false;
        return ReadChildren(
            [&](const std::string& type, const std::string&) {
                if (Is(type, "MeshNormals"))
                    return Result(ReadNormals(mesh));
                if (Is(type, "MeshTextureCoords"))
                    return Result(ReadTexCoords(mesh));
                if (Is(type, "MeshMaterialList"))
                    return Result(ReadMaterialList(mesh));
                if (Is(type, "XSkinMeshHeader")) {
                    mesh.hasSkinHeader = true;
                    // The header's three integers are stored as read, without checking them
                    // against the skin data.
                    return Result(ReadU32(mesh.skinHeader[0]) && ReadU32(mesh.skinHeader[1]) &&
                                  ReadU32(mesh.skinHeader[2]) && ReadChildren());
                }
                if (Is(type, "SkinWeights"))
                    return Result(ReadSkinWeights(mesh));
                return 0;
            },
            [](const std::string&) { return true; });
    }

    bool ReadNormals(ozmXMesh& mesh)
    {
        uint32_t count = 0;
        mesh.hasNormals = true;
        // The normal faces are bounded by the normal count, not the vertex count.
        return ReadCount(count, 3) && ReadVectors(mesh.normals, count) &&
               ReadFaces(mesh.normalFaceSizes, mesh.normalFaceIndices, count) && ReadChildren();
    }

    bool ReadTexCoords(ozmXMesh& mesh)
    {
        uint32_t count = 0;
        mesh.hasTexCoords = true;
        if (!ReadCount(count, 2))
            return false;
        // The count was bounded at 2 numbers per coordinate, so this resize follows the data.
        mesh.texCoords.resize(static_cast<size_t>(count) * 2);
        return ReadFloats(mesh.texCoords.data(), mesh.texCoords.size()) && ReadChildren();
    }

    bool ReadMaterialList(ozmXMesh& mesh)
    {
        uint32_t materialCount = 0;
        uint32_t indexCount = 0;
        // The material count is not a count of numbers, so it is bounded separately below.
        if (!ReadU32(materialCount) || !ReadCount(indexCount, 1))
            return false;
        // Each material takes at least its name or brace pair.
        if (materialCount > source_.MaxNumbersLeft())
            return false;
        mesh.hasMaterialList = true;
        mesh.materials.clear();
        mesh.faceMaterials.clear();
        size_t faceCount = mesh.faceSizes.size();
        mesh.faceMaterials.reserve(faceCount);
        // Only as many indices as there are faces are stored. Example with 3 faces: 5 indices
        // store the first 3; a single index 2 becomes {2,2,2} through the fill below; 0 indices
        // leave the list empty, which BuildXMeshParts treats as having no material list.
        mesh.faceMaterials.resize(std::min<size_t>(indexCount, faceCount));
        if (!ReadIndices(mesh.faceMaterials.data(), mesh.faceMaterials.size(), materialCount))
            return false;
        // Indices beyond the face count are read only to check them, and each must still be below
        // materialCount.
        for (uint32_t i = static_cast<uint32_t>(mesh.faceMaterials.size()); i < indexCount; ++i) {
            uint32_t index = 0;
            if (!ReadIndex(index, materialCount))
                return false;
        }
        // A shorter list means the last index holds for the remaining faces.
        while (!mesh.faceMaterials.empty() && mesh.faceMaterials.size() < faceCount)
            mesh.faceMaterials.push_back(mesh.faceMaterials.back());
        bool ok = ReadChildren(
            [&](const std::string& type, const std::string& name) {
                if (!Is(type, "Material"))
                    return 0;
                mesh.materials.emplace_back();
                mesh.materials.back().name = name;
                return Result(ReadMaterial(mesh.materials.back()));
            },
            [&](const std::string& name) {
                // Materials are taken inline only: a reference gives a material at its defaults.
                mesh.materials.emplace_back();
                mesh.materials.back().name = name;
                mesh.materials.back().isReference = true;
                return true;
            });
        // Fewer materials than declared fails. Extra ones are cut off by the resize, so
        // materials.size() equals the bound that the stored indices were checked against.
        if (!ok || mesh.materials.size() < materialCount)
            return false;
        mesh.materials.resize(materialCount);
        return true;
    }

    bool ReadMaterial(ozmXMaterial& material)
    {
        // Fixed order: 4 diffuse floats, the power, 3 specular floats, 3 emissive floats, then the
        // nested objects.
        if (!ReadFloats(material.diffuse, 4) || !ReadFloat(material.power) ||
            !ReadFloats(material.specular, 3) || !ReadFloats(material.emissive, 3))
            return false;
        return ReadChildren(
            [&](const std::string& type, const std::string&) {
                if (!Is(type, "TextureFilename"))
                    return 0;
                std::string name;
                // A TextureFilename that cannot be read fails the whole material, even when an
                // earlier one was already kept.
                if (!ReadString(name) || !ReadChildren())
                    return -1;
                // The first texture of a material is the one it keeps.
                if (material.textureName.empty())
                    material.textureName = name;
                return 1;
            },
            [](const std::string&) { return true; });
    }

    bool ReadSkinWeights(ozmXMesh& mesh)
    {
        ozmXSkinWeights skin;
        uint32_t count = 0;
        // Each weight costs 2 numbers, an index and a weight. Indices are checked against
        // positions, which ReadMesh reads before any nested object. The skin is added to
        // mesh.skins only once all of it has been read.
        if (!ReadString(skin.boneName) || !ReadCount(count, 2))
            return false;
        skin.vertexIndices.resize(count);
        skin.weights.resize(count);
        if (!ReadIndices(skin.vertexIndices.data(), count, mesh.positions.size()))
            return false;
        if (!ReadFloats(skin.weights.data(), count) || !ReadFloats(skin.offset.m, 16) || !ReadChildren())
            return false;
        mesh.skins.push_back(std::move(skin));
        return true;
    }

    bool ReadAnimSet(ozmXAnimSet& set)
    {
        // Only Animation objects are read; others are skipped, and references in the set are
        // ignored.
        return ReadChildren(
            [&](const std::string& type, const std::string& name) {
                if (!Is(type, "Animation"))
                    return 0;
                set.animations.emplace_back();
                set.animations.back().name = name;
                return Result(ReadAnimation(set.animations.back()));
            },
            [](const std::string&) { return true; });
    }

    bool ReadAnimation(ozmXAnimation& animation)
    {
        bool hasTarget = false;
        return ReadChildren(
            [&](const std::string& type, const std::string&) {
                if (!Is(type, "AnimationKey"))
                    return 0;
                animation.keys.emplace_back();
                return Result(ReadAnimKeys(animation.keys.back()));
            },
            [&](const std::string& name) {
                // Only the first reference names the target frame; later ones are accepted and
                // ignored. Without any reference, frameName stays empty.
                if (!hasTarget)
                    animation.frameName = name;
                hasTarget = true;
                return true;
            });
    }

    bool ReadAnimKeys(ozmXAnimKeys& keys)
    {
        uint32_t count = 0;
        // The type is stored without checking it against the known key types. Each key needs at
        // least a time and a value count, which gives 2 numbers per key.
        if (!ReadU32(keys.type) || !ReadCount(count, 2))
            return false;
        keys.times.resize(count);
        keys.valueCounts.resize(count);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t values = 0;
            // Each key's value count is bounded on its own, and its values are appended. Example:
            // keys (time 0: 1, 2, 3) and (time 10: 4, 5, 6) give times {0, 10}, valueCounts {3, 3}
            // and values {1, 2, 3, 4, 5, 6}.
            if (!ReadFloat(keys.times[i]) || !ReadCount(values, 1))
                return false;
            keys.valueCounts[i] = values;
            size_t at = keys.values.size();
            keys.values.resize(at + values);
            if (!ReadFloats(keys.values.data() + at, values))
                return false;
        }
        return ReadChildren();
    }

    // Held by reference, so the source must outlive the parser.
    ozmXTokenSource& source_;
    // The current frame nesting, raised by Enter.
    int depth_ = 0;
};

} // namespace

bool ParseXModel(ozmXTokenSource& source, ozmXModel& model)
{
    // The model is reset first, so after a failed parse it holds what was read up to the failure,
    // not the caller's earlier contents.
    model = ozmXModel();
    Parser parser(source);
    return parser.ReadFile(model);
}
