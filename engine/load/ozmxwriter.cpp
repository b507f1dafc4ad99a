/*
 * Serializes an ozmXModel into the .X file format, as text or as binary. Two local writer classes
 * walk the model in the same order: each frame with its transform, then its meshes (with normals,
 * texture coordinates, materials and skin data), then its child frames, and after all frames the
 * optional animation set. Each class appends to its own out buffer. The text writer emits indented
 * lines closed by ';' and ',' separators, and the binary writer emits 16-bit token codes followed
 * by little-endian 32-bit counts, integers and float bit patterns. The public functions lay down
 * the 16-character header and then drive the walk.
 */
#include "engine/load/ozmxwriter.h"

#include "engine/load/ozmnumbertext.h"
#include "engine/load/ozmxbinary.h"

#include <cstddef>
#include <cstring>

namespace {

// ---- text ----

class TextWriter {
public:
    // Accumulates the whole document; WriteXText seeds it with the header line before any frame is
    // written.
    std::string out;

    // Indents with one space per depth level, so a Material inside a MeshMaterialList inside a
    // Mesh at depth 1 starts at column 3.
    void Line(int depth, const std::string& text)
    {
        out.append(static_cast<size_t>(depth), ' ');
        out += text;
        out += '\n';
    }

    static std::string Float(float value) { return ozmFloatText(value); }

    static std::string Header(const char* type, const std::string& name)
    {
        // An empty name drops the name slot, e.g. ("Mesh", "") gives "Mesh {" and ("Frame",
        // "Root") gives "Frame Root {".
        return name.empty() ? std::string(type) + " {" : std::string(type) + " " + name + " {";
    }

    // Values joined by sep, the last followed by end.
    static std::string Floats(const float* values, size_t count, const char* sep, const char* end)
    {
        std::string s;
        for (size_t i = 0; i < count; ++i)
            s += Float(values[i]) + (i + 1 < count ? sep : end);
        return s;
    }

    // Same joining as Floats, e.g. {3,1,2} with "," and ";" gives "3,1,2;"; a count of zero gives
    // an empty string.
    static std::string Uints(const uint32_t* values, size_t count, const char* sep, const char* end)
    {
        std::string s;
        for (size_t i = 0; i < count; ++i)
            s += std::to_string(values[i]) + (i + 1 < count ? sep : end);
        return s;
    }

    // Writes a count line, then one line per vector, with ";," after each vector but the last and
    // ";;" after the last. Two vectors give "2;", "0;0;0;,", "1;0;0;;", and an empty list gives
    // only "0;".
    void Vectors(int depth, const std::vector<ozmVector3>& v)
    {
        Line(depth, std::to_string(v.size()) + ";");
        for (size_t i = 0; i < v.size(); ++i)
            Line(depth, Float(v[i].x) + ";" + Float(v[i].y) + ";" + Float(v[i].z) +
                            (i + 1 < v.size() ? ";," : ";;"));
    }

    // Takes sizes[f] indices per face from indices in order, so indices must hold at least the sum
    // of sizes. For example, sizes {3,3} and indices {0,1,2,2,1,3} give "2;", "3;0,1,2;,",
    // "3;2,1,3;;".
    void Faces(int depth, const std::vector<uint32_t>& sizes, const std::vector<uint32_t>& indices)
    {
        Line(depth, std::to_string(sizes.size()) + ";");
        size_t at = 0;
        for (size_t f = 0; f < sizes.size(); ++f) {
            Line(depth, std::to_string(sizes[f]) + ";" + Uints(indices.data() + at, sizes[f], ",", ";") +
                            (f + 1 < sizes.size() ? "," : ";"));
            at += sizes[f];
        }
    }

    void Material(int depth, const ozmXMaterial& m)
    {
        // A reference names a material defined elsewhere and writes only "{ name }", with no body.
        if (m.isReference) {
            Line(depth, "{ " + m.name + " }");
            return;
        }
        Line(depth, Header("Material", m.name));
        // Diffuse (4), power, specular (3) and emissive (3) each go on their own line, in the
        // order the reader expects.
        Line(depth + 1, Floats(m.diffuse, 4, ";", ";;"));
        Line(depth + 1, Float(m.power) + ";");
        Line(depth + 1, Floats(m.specular, 3, ";", ";;"));
        Line(depth + 1, Floats(m.emissive, 3, ";", ";;"));
        if (!m.textureName.empty()) {
            Line(depth + 1, "TextureFilename {");
            Line(depth + 2, "\"" + m.textureName + "\";");
            Line(depth + 1, "}");
        }
        Line(depth, "}");
    }

    void Mesh(int depth, const ozmXMesh& mesh)
    {
        Line(depth, Header("Mesh", mesh.name));
        Vectors(depth + 1, mesh.positions);
        Faces(depth + 1, mesh.faceSizes, mesh.faceIndices);
        if (mesh.hasNormals) {
            Line(depth + 1, "MeshNormals {");
            Vectors(depth + 2, mesh.normals);
            Faces(depth + 2, mesh.normalFaceSizes, mesh.normalFaceIndices);
            Line(depth + 1, "}");
        }
        if (mesh.hasTexCoords) {
            Line(depth + 1, "MeshTextureCoords {");
            // texCoords is flat u,v pairs, so the count is size/2. The loop emits only whole
            // pairs, and any odd trailing value is not written. For example, {0,0,1,0} gives "2;",
            // "0;0;,", "1;0;;".
            Line(depth + 2, std::to_string(mesh.texCoords.size() / 2) + ";");
            for (size_t i = 0; i + 1 < mesh.texCoords.size(); i += 2)
                Line(depth + 2, Float(mesh.texCoords[i]) + ";" + Float(mesh.texCoords[i + 1]) +
                                    (i + 2 < mesh.texCoords.size() ? ";," : ";;"));
            Line(depth + 1, "}");
        }
        if (mesh.hasMaterialList) {
            Line(depth + 1, "MeshMaterialList {");
            // Order: material count, face-material count, the per-face material indices, then the
            // material blocks themselves.
            Line(depth + 2, std::to_string(mesh.materials.size()) + ";");
            Line(depth + 2, std::to_string(mesh.faceMaterials.size()) + ";");
            Line(depth + 2, Uints(mesh.faceMaterials.data(), mesh.faceMaterials.size(), ",", ";"));
            for (const auto& m : mesh.materials)
                Material(depth + 2, m);
            Line(depth + 1, "}");
        }
        if (mesh.hasSkinHeader) {
            Line(depth + 1, "XSkinMeshHeader {");
            Line(depth + 2, Uints(mesh.skinHeader, 3, ";", ";"));
            Line(depth + 1, "}");
        }
        for (const auto& skin : mesh.skins) {
            Line(depth + 1, "SkinWeights {");
            Line(depth + 2, "\"" + skin.boneName + "\";");
            // The count written is the vertex index count; the weights line that follows is
            // expected to hold one weight per index, followed by the 16-value offset matrix.
            Line(depth + 2, std::to_string(skin.vertexIndices.size()) + ";");
            Line(depth + 2, Uints(skin.vertexIndices.data(), skin.vertexIndices.size(), ",", ";"));
            Line(depth + 2, Floats(skin.weights.data(), skin.weights.size(), ",", ";"));
            Line(depth + 2, Floats(skin.offset.m, 16, ",", ";;"));
            Line(depth + 1, "}");
        }
        Line(depth, "}");
    }

    void Frame(int depth, const ozmXFrame& frame)
    {
        // Recursion nests by depth: the transform comes first, then the meshes, then the child
        // frames, each one level deeper.
        Line(depth, Header("Frame", frame.name));
        if (frame.hasTransform) {
            Line(depth + 1, "FrameTransformMatrix {");
            Line(depth + 2, Floats(frame.transform.m, 16, ",", ";;"));
            Line(depth + 1, "}");
        }
        for (const auto& mesh : frame.meshes)
            Mesh(depth + 1, mesh);
        for (const auto& child : frame.children)
            Frame(depth + 1, child);
        Line(depth, "}");
    }

    void AnimSet(const ozmXAnimSet& set)
    {
        // The animation set is written at depth 0, after every frame, so a frame reference in it
        // names a frame already written.
        Line(0, Header("AnimationSet", set.name));
        for (const auto& animation : set.animations) {
            Line(1, Header("Animation", animation.name));
            if (!animation.frameName.empty())
                Line(2, "{ " + animation.frameName + " }");
            for (const auto& keys : animation.keys) {
                Line(2, "AnimationKey {");
                // Key type, then key count. valueCounts and times are parallel, and values is one
                // flat array consumed n at a time through at. A key at time 0 with values 1,2,3
                // becomes "0;3;1,2,3;;,".
                Line(3, std::to_string(keys.type) + ";");
                Line(3, std::to_string(keys.times.size()) + ";");
                size_t at = 0;
                for (size_t k = 0; k < keys.times.size(); ++k) {
                    uint32_t n = keys.valueCounts[k];
                    Line(3, Float(keys.times[k]) + ";" + std::to_string(n) + ";" +
                                Floats(keys.values.data() + at, n, ",", ";;") +
                                (k + 1 < keys.times.size() ? "," : ";"));
                    at += n;
                }
                Line(2, "}");
            }
            Line(1, "}");
        }
        Line(0, "}");
    }
};

// ---- binary ----

class BinaryWriter {
public:
    // Bytes of the binary document; WriteXBinary seeds it with the 16-byte header.
    std::vector<uint8_t> out;

    // Little-endian, low byte first: U16(0x1234) appends 0x34 then 0x12. U32 follows the same
    // order over four bytes.
    void U16(uint16_t v)
    {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }

    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }

    // A token code, a 32-bit byte length, then the raw characters with no terminator.
    void Text(uint16_t code, const std::string& text)
    {
        U16(code);
        U32(static_cast<uint32_t>(text.size()));
        out.insert(out.end(), text.begin(), text.end());
        if (code == kXTokenString)
            U16(kXTokenSemicolon); // the files end each string with its separator token
    }

    // One token, a 32-bit count, then each value. {5} takes 2 + 4 + 4 = 10 bytes.
    void Ints(const std::vector<uint32_t>& values)
    {
        U16(kXTokenIntegerList);
        U32(static_cast<uint32_t>(values.size()));
        for (uint32_t v : values)
            U32(v);
    }

    // Each float goes out as its 32-bit pattern through memcpy, so the reader gets back the same
    // bits with no rounding.
    void Floats(const float* values, size_t count)
    {
        U16(kXTokenFloatList);
        U32(static_cast<uint32_t>(count));
        for (size_t i = 0; i < count; ++i) {
            uint32_t bits = 0;
            std::memcpy(&bits, &values[i], sizeof bits);
            U32(bits);
        }
    }

    // Type name, then the instance name only when non-empty, then an open brace; End closes it.
    void Begin(const char* type, const std::string& name)
    {
        Text(kXTokenName, type);
        if (!name.empty())
            Text(kXTokenName, name);
        U16(kXTokenOpenBrace);
    }

    void End() { U16(kXTokenCloseBrace); }

    // The count goes in its own integer list, then all coordinates are flattened into one float
    // list of 3 × count values.
    void Vectors(const std::vector<ozmVector3>& v)
    {
        Ints({static_cast<uint32_t>(v.size())});
        std::vector<float> flat;
        flat.reserve(v.size() * 3);
        for (const auto& p : v)
            flat.insert(flat.end(), {p.x, p.y, p.z});
        Floats(flat.data(), flat.size());
    }

    // Builds one integer list: the face count, then for each face its size followed by its
    // indices. sizes {3} and indices {0,1,2} give [1,3,0,1,2].
    void Faces(const std::vector<uint32_t>& sizes, const std::vector<uint32_t>& indices)
    {
        std::vector<uint32_t> list{static_cast<uint32_t>(sizes.size())};
        size_t at = 0;
        for (uint32_t n : sizes) {
            list.push_back(n);
            list.insert(list.end(), indices.begin() + static_cast<ptrdiff_t>(at),
                        indices.begin() + static_cast<ptrdiff_t>(at + n));
            at += n;
        }
        Ints(list);
    }

    void Material(const ozmXMaterial& m)
    {
        // A reference is a bare brace pair around the name, with no type token.
        if (m.isReference) {
            U16(kXTokenOpenBrace);
            Text(kXTokenName, m.name);
            End();
            return;
        }
        Begin("Material", m.name);
        // All eleven values go in one float list: 0–3 diffuse, 4 power, 5–7 specular, 8–10
        // emissive.
        float values[11];
        std::memcpy(values, m.diffuse, sizeof m.diffuse);
        values[4] = m.power;
        std::memcpy(values + 5, m.specular, sizeof m.specular);
        std::memcpy(values + 8, m.emissive, sizeof m.emissive);
        Floats(values, 11);
        if (!m.textureName.empty()) {
            Begin("TextureFilename", "");
            Text(kXTokenString, m.textureName);
            End();
        }
        End();
    }

    void Mesh(const ozmXMesh& mesh)
    {
        Begin("Mesh", mesh.name);
        Vectors(mesh.positions);
        Faces(mesh.faceSizes, mesh.faceIndices);
        if (mesh.hasNormals) {
            Begin("MeshNormals", "");
            Vectors(mesh.normals);
            Faces(mesh.normalFaceSizes, mesh.normalFaceIndices);
            End();
        }
        if (mesh.hasTexCoords) {
            Begin("MeshTextureCoords", "");
            // The pair count goes in its own list, then every texCoords value goes in one float
            // list.
            Ints({static_cast<uint32_t>(mesh.texCoords.size() / 2)});
            Floats(mesh.texCoords.data(), mesh.texCoords.size());
            End();
        }
        if (mesh.hasMaterialList) {
            Begin("MeshMaterialList", "");
            // Material count, face count and the per-face material indices share one integer list.
            std::vector<uint32_t> list{static_cast<uint32_t>(mesh.materials.size()),
                                       static_cast<uint32_t>(mesh.faceMaterials.size())};
            list.insert(list.end(), mesh.faceMaterials.begin(), mesh.faceMaterials.end());
            Ints(list);
            for (const auto& m : mesh.materials)
                Material(m);
            End();
        }
        if (mesh.hasSkinHeader) {
            Begin("XSkinMeshHeader", "");
            Ints({mesh.skinHeader[0], mesh.skinHeader[1], mesh.skinHeader[2]});
            End();
        }
        for (const auto& skin : mesh.skins) {
            Begin("SkinWeights", "");
            Text(kXTokenString, skin.boneName);
            // Bone name as a string token, then [count, indices...] as one integer list, then the
            // weights followed by the 16 offset values as one float list.
            std::vector<uint32_t> list{static_cast<uint32_t>(skin.vertexIndices.size())};
            list.insert(list.end(), skin.vertexIndices.begin(), skin.vertexIndices.end());
            Ints(list);
            std::vector<float> values = skin.weights;
            values.insert(values.end(), skin.offset.m, skin.offset.m + 16);
            Floats(values.data(), values.size());
            End();
        }
        End();
    }

    void Frame(const ozmXFrame& frame)
    {
        Begin("Frame", frame.name);
        if (frame.hasTransform) {
            Begin("FrameTransformMatrix", "");
            Floats(frame.transform.m, 16);
            End();
        }
        for (const auto& mesh : frame.meshes)
            Mesh(mesh);
        for (const auto& child : frame.children)
            Frame(child);
        End();
    }

    void AnimSet(const ozmXAnimSet& set)
    {
        Begin("AnimationSet", set.name);
        for (const auto& animation : set.animations) {
            Begin("Animation", animation.name);
            if (!animation.frameName.empty()) {
                U16(kXTokenOpenBrace);
                Text(kXTokenName, animation.frameName);
                End();
            }
            for (const auto& keys : animation.keys) {
                Begin("AnimationKey", "");
                // Key type and key count share one list. Each key then writes three lists: its
                // time, its value count, and its values.
                Ints({keys.type, static_cast<uint32_t>(keys.times.size())});
                size_t at = 0;
                for (size_t k = 0; k < keys.times.size(); ++k) {
                    // Times are written as floats so fractions of a tick survive.
                    Floats(&keys.times[k], 1);
                    Ints({keys.valueCounts[k]});
                    Floats(keys.values.data() + at, keys.valueCounts[k]);
                    at += keys.valueCounts[k];
                }
                End();
            }
            End();
        }
        End();
    }
};

} // namespace

std::string WriteXText(const ozmXModel& model)
{
    TextWriter w;
    // The header line comes first, then every frame at depth 0.
    w.out = "xof 0303txt 0032\n";
    for (const auto& frame : model.frames)
        w.Frame(0, frame);
    if (model.hasAnimSet)
        w.AnimSet(model.animSet);
    return w.out;
}

std::vector<uint8_t> WriteXBinary(const ozmXModel& model)
{
    BinaryWriter w;
    const char header[] = "xof 0303bin 0032";
    // Copies the 16 header characters without the array's terminating NUL.
    w.out.assign(header, header + 16);
    for (const auto& frame : model.frames)
        w.Frame(frame);
    if (model.hasAnimSet)
        w.AnimSet(model.animSet);
    return w.out;
}
