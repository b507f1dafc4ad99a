/*
 * Turns an in-memory model description into either a line-based text form or a little-endian
 * binary record stream, and can save either one to a file. Each public entry point first runs
 * Checker::Desc over the whole description, so bad names, non-finite floats and mismatched array
 * sizes are refused before any output is produced. The chosen writer then walks the description in
 * one fixed order: materials, groups, vertex sets, index lists, skinnings, key lists by kind,
 * morphings, nodes, cameras, lights, particles and clips. Both writers report their own limits
 * through the same Checker, whose first message reaches the caller. The record count in either
 * header comes from RecordCount.
 */
#include "engine/load/ozmmodelwriter.h"

#include "engine/core/ozmtoken.h"
#include "engine/load/ozmloadb.h"
#include "engine/load/ozmnumbertext.h"
#include "platform/system/fileservices.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Text keywords for each key kind, indexed by kind. The entries line up with kKeyIds, so both
// forms use the same kind order.
const char* const kKeyKeywords[OZM_KEY_KINDS] = {
    "poskey", "rotkey", "sclkey", "XS0PosSplineKey", "XS0RotSplineKey", "XS0SclSplineKey", "morphkey"};
// Binary record ids for each key kind, in the same order as kKeyKeywords.
const uint16_t kKeyIds[OZM_KEY_KINDS] = {OZM_REC_POSKEYS,   OZM_REC_ROTKEYS,   OZM_REC_SCALEKEYS,
                                         OZM_REC_POSSPLINE, OZM_REC_ROTSPLINE, OZM_REC_SCALESPLINE,
                                         OZM_REC_MORPHKEYS};
// The text form wraps number sequences after this many values per line; see TextOut::Numbers.
constexpr int kNumbersPerLine = 8;

// What both forms demand of a description.
class Checker {
public:
    // Holds only the first failure message. Later Fail calls leave it alone, so the caller sees
    // the earliest problem found.
    std::string error;

    // A name must be non-empty and at most kOzmMaxWrittenName long. It must not be "NULL", which
    // the text form writes for an absent reference. It may hold only bytes 32..126 and must come
    // back unchanged as ozmToken's text. A failure records a message and returns false.
    bool Name(const std::string& name, const char* what)
    {
        bool ok = !name.empty() && name.size() <= static_cast<size_t>(kOzmMaxWrittenName) && name != "NULL";
        for (unsigned char c : name)
            ok = ok && c >= 32 && c < 127;
        if (ok)
            ok = name == ozmToken(name.c_str()).GetText();
        return ok || Fail(std::string("unwritable ") + what + " name \"" + name + "\"");
    }
    // A reference: "" for none, else a name.
    bool Ref(const std::string& name, const char* what) { return name.empty() || Name(name, what); }

    // Rejects NaN and infinities among n floats starting at v. When n is zero the check always
    // passes.
    bool Floats(const float* v, size_t n, const std::string& where)
    {
        for (size_t i = 0; i < n; ++i)
            if (!std::isfinite(v[i]))
                return Fail("non-finite number in " + where);
        return true;
    }
    // Always returns false, so callers can write "return Fail(...)" or "ok || Fail(...)".
    bool Fail(const std::string& why)
    {
        if (error.empty())
            error = why;
        return false;
    }

    // Walks every section in the order the writers emit them and stops at the first problem. Once
    // it returns true, the writers rely on the size relations checked here, such as vertex values
    // and skin weights having the lengths their counts imply.
    bool Desc(const ozmModelDesc& d)
    {
        for (auto& m : d.materials) {
            if (!Name(m.name, "material"))
                return false;
            // Empty texture and effect strings mean "none" and are allowed.
            for (auto& t : m.data.textures)
                if (!Ref(t, "texture"))
                    return false;
            if (!Ref(m.data.effect, "effect") || !Floats(m.data.diffuse, 4, m.name) ||
                !Floats(m.data.ambient, 4, m.name) || !Floats(m.data.specular, 4, m.name) ||
                !Floats(m.data.emissive, 4, m.name) || !Floats(&m.data.power, 1, m.name) ||
                !Floats(&m.data.factor, 1, m.name))
                return false;
            // Animated channel values are checked even for material kinds whose writers never emit
            // them.
            for (auto& channel : m.data.channels)
                for (auto& tv : channel)
                    if (!Floats(&tv.time, 1, m.name) || !Floats(&tv.value, 1, m.name))
                        return false;
        }
        for (auto& g : d.materialGroups) {
            if (!Name(g.name, "material group"))
                return false;
            for (auto& e : g.data.entries)
                if (!Name(e.material, "material"))
                    return false;
        }
        for (auto& v : d.vertexSets) {
            if (!Name(v.name, "vertex set") || !Floats(v.data.values.data(), v.data.values.size(), v.name))
                return false;
            // Values are laid out vertex by vertex, with stride floats each. Example: stride 8 and
            // vertexCount 10 need 80 values, plus 10 colours only when OZM_VF_COLOR is set.
            size_t stride = static_cast<size_t>(ozmVertexFloatCount(v.data.format));
            bool colors = (v.data.format & OZM_VF_COLOR) != 0;
            // tex keeps only the bits under 0xF00, and tex & (tex - 1) is non-zero when more than
            // one of them is set. For example, 0x300 & 0x2FF = 0x200 fails, so at most one texture
            // bit passes. Any bit outside 0xF23 also fails, and OZM_VF_POSITION must be set.
            uint32_t tex = v.data.format & 0xF00;
            if (!(v.data.format & OZM_VF_POSITION) || (v.data.format & ~0xF23u) || (tex & (tex - 1)) ||
                v.data.vertexCount < 0 ||
                v.data.values.size() != stride * static_cast<size_t>(v.data.vertexCount) ||
                v.data.colors.size() != (colors ? static_cast<size_t>(v.data.vertexCount) : 0))
                return Fail("vertex set " + v.name + " does not match its format and count");
        }
        // An index list needs only a valid name here; its contents are handled by each writer.
        for (auto& l : d.indexLists)
            if (!Name(l.name, "index list"))
                return false;
        for (auto& s : d.skinnings) {
            if (!Name(s.name, "skinning"))
                return false;
            // An unformatted skinning is written from records[0] alone, so it needs exactly one
            // record.
            if (!s.data.formatted && s.data.records.size() != 1)
                return Fail("skinning " + s.name + " needs exactly one record");
            for (auto& r : s.data.records) {
                for (auto& bone : r.boneNames)
                    if (!Name(bone, "bone"))
                        return false;
                // Sum of the per-vertex influence counts. Counts {2, 1} need three bone indices
                // and three weights.
                size_t influences = 0;
                for (uint16_t k : r.influenceCounts)
                    influences += k;
                // Each record must carry the skinning's own variant, because one keyword or record
                // id covers the whole skinning.
                if (r.vertexCount < 0 || r.influenceCounts.size() != static_cast<size_t>(r.vertexCount) ||
                    r.boneIndices.size() != influences || r.weights.size() != influences ||
                    !Floats(r.weights.data(), r.weights.size(), s.name) || r.variant != s.data.variant)
                    return Fail("skin record of " + s.name + " is inconsistent");
            }
        }
        for (int kind = 0; kind < OZM_KEY_KINDS; ++kind) {
            for (auto& l : d.keyLists[kind]) {
                if (!Name(l.name, "key list"))
                    return false;
                for (auto& k : l.data.keys) {
                    // A key whose time equals kKeyListEndTime would read as the end marker both
                    // writers put after the keys, so it is refused. The value and spline arrays
                    // are checked in full, even where a kind writes fewer entries.
                    if (k.time == kKeyListEndTime || !Floats(&k.time, 1, l.name) ||
                        !Floats(k.value, 4, l.name) || !Floats(k.spline, 5, l.name) ||
                        !Ref(k.target, "morph target"))
                        return Fail("unwritable key in " + l.name);
                }
            }
        }
        for (auto& m : d.morphings) {
            if (!Name(m.name, "morphing"))
                return false;
            for (auto& t : m.data.targets)
                if (!Name(t, "morph target"))
                    return false;
            for (auto& c : m.data.channels)
                if (c.indices.size() != c.weights.size() || !Floats(&c.key, 1, m.name) ||
                    !Floats(c.weights.data(), c.weights.size(), m.name))
                    return Fail("morph channel of " + m.name + " is inconsistent");
            // A compressed morphing needs one array triple per target. The second and third arrays
            // each hold compressedCount entries; the first is sized freely and is written with its
            // own length.
            if (m.data.compressed) {
                if (m.data.arrays.size() != m.data.targets.size() || m.data.compressedCount < 0)
                    return Fail("compressed morphing " + m.name + " needs arrays per target");
                for (auto& a : m.data.arrays)
                    if (a.second.size() != static_cast<size_t>(m.data.compressedCount) ||
                        a.third.size() != static_cast<size_t>(m.data.compressedCount))
                        return Fail("compressed arrays of " + m.name + " do not match their count");
            }
        }
        for (auto& n : d.nodes) {
            const ozmNodeData& x = n.data;
            if (!Name(n.name, "node") || !Floats(x.position, 3, n.name))
                return false;
            // Node references may be empty. A non-empty one must pass the name rules; nothing
            // checks that it names an existing record.
            for (const std::string* ref :
                 {&x.materialGroup, &x.vertexSet, &x.indexList, &x.skinning, &x.posKeys, &x.rotKeys,
                  &x.scaleKeys, &x.morphing, &x.parent, &x.child, &x.sister})
                if (!Ref(*ref, "reference"))
                    return false;
            // Both writers pick the node's keyword and record id by this kind.
            if (x.kind < OZM_NODE_FRAME || x.kind > OZM_NODE_PLAIN)
                return Fail("node " + n.name + " has an unknown kind");
        }
        for (auto& c : d.cameras) {
            if (!Name(c.name, "camera") || !Ref(c.data.eyeNode, "node") || !Ref(c.data.targetNode, "node") ||
                !Floats(c.data.eye, 3, c.name) || !Floats(c.data.target, 3, c.name) ||
                !Floats(&c.data.nearPlane, 1, c.name) || !Floats(&c.data.farPlane, 1, c.name) ||
                !Floats(&c.data.fovA, 1, c.name) || !Floats(&c.data.fovB, 1, c.name))
                return false;
            // The text writer looks up kCameraKeywords[version - 1], so only versions 1 to 3 are
            // valid.
            if (c.data.version < 1 || c.data.version > 3)
                return Fail("camera " + c.name + " has an unknown version");
        }
        for (auto& l : d.lights)
            if (!Name(l.name, "light") || !Ref(l.data.bulbTexture, "texture") ||
                !Floats(l.data.position, 3, l.name) || !Floats(l.data.direction, 3, l.name) ||
                !Floats(l.data.diffuse, 3, l.name) || !Floats(l.data.attenuation, 3, l.name) ||
                !Floats(&l.data.theta, 1, l.name) || !Floats(&l.data.phi, 1, l.name) ||
                !Floats(l.data.extra, 2, l.name))
                return false;
        for (auto& p : d.particles) {
            if (!Name(p.name, "particle system") ||
                !Floats(p.data.floats.data(), p.data.floats.size(), p.name))
                return false;
            // Emitters are plain names, one per line in text and one per padded name in binary.
            for (auto& e : p.data.emitters)
                if (!Name(e, "emitter"))
                    return false;
        }
        // Clips have no name, so their failures are reported against "clip".
        for (auto& clip : d.clips)
            if (!Floats(&clip.rangeStart, 1, "clip") || !Floats(&clip.rangeEnd, 1, "clip") ||
                !Floats(&clip.fps, 1, "clip") || !Floats(&clip.stopTime, 1, "clip") ||
                !Floats(clip.unused, 8, "clip"))
                return false;
        return true;
    }
};

// Counts the records written in each form's header. Each named item is one record, each key list
// is one, and all clips together share a single record. Example: 2 materials, 1 node and 3 clips
// give 4.
int RecordCount(const ozmModelDesc& d)
{
    size_t n = d.materials.size() + d.materialGroups.size() + d.vertexSets.size() + d.indexLists.size() +
               d.skinnings.size() + d.morphings.size() + d.nodes.size() + d.cameras.size() + d.lights.size() +
               d.particles.size() + (d.clips.empty() ? 0 : 1);
    for (auto& lists : d.keyLists)
        n += lists.size();
    return static_cast<int>(n);
}

// ---- text ----

class TextOut {
public:
    // Appends to the caller's string. Line adds a newline after each text and nothing else.
    std::string& out;
    explicit TextOut(std::string& o) : out(o) {}

    void Line(const std::string& text)
    {
        out += text;
        out += '\n';
    }
    // An empty reference is written as NULL.
    void Ref(const std::string& name) { Line(name.empty() ? "NULL" : name); }
    static std::string Num(float v) { return ozmFloatText(v); }
    static std::string Num(int64_t v) { return std::to_string(v); }
    // Fixed eight-digit uppercase hex; for example, 255 gives "0x000000FF". The ten characters and
    // terminator fit the 16-byte buffer.
    static std::string Hex(uint32_t v)
    {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "0x%08X", v);
        return buffer;
    }

    // A sequence of numbers over as many lines as it needs.
    class Numbers {
    public:
        // Collects values into comma-separated lines of at most kNumbersPerLine. The destructor
        // flushes the last partial line, so each Numbers scope ends its own lines. Ten values give
        // a line of eight and then a line of two; zero values give no line at all.
        explicit Numbers(TextOut& t) : t_(t) {}
        ~Numbers() { Flush(); }
        Numbers(const Numbers&) = delete;
        Numbers& operator=(const Numbers&) = delete;
        // Floating types go through ozmFloatText. Everything else is printed as a 64-bit integer,
        // so int32 and uint16 values share one format.
        template <class T> Numbers& operator<<(T v)
        {
            // The full line is flushed when the ninth value arrives, not right after the eighth.
            if (count_ == kNumbersPerLine)
                Flush();
            if (count_ > 0)
                line_ += ", ";
            if constexpr (std::is_floating_point_v<T>)
                line_ += Num(static_cast<float>(v));
            else
                line_ += Num(static_cast<int64_t>(v));
            ++count_;
            return *this;
        }
        void Flush()
        {
            if (count_ > 0)
                t_.Line(line_);
            line_.clear();
            count_ = 0;
        }

    private:
        TextOut& t_;
        std::string line_;
        int count_ = 0;
    };
};

// Comma-separated text of n floats; it is empty when n is zero.
std::string Join(const float* v, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += (i ? ", " : "") + TextOut::Num(v[i]);
    return s;
}

// Writes one vertex set as text. Normals with no colours and no bone lists use the XS0VERTEX<tex>
// keyword followed by "{". Anything else spells the keyword from its parts; normals, colours and
// two texture sets give "vertex_n_c_2". Four or more texture sets fail through check unless the
// set qualifies for the XS0VERTEX form.
bool TextVertexSet(TextOut& t, const ozmNamed<ozmVertexSetData>& v, Checker& check)
{
    const ozmVertexSetData& d = v.data;
    const int tex = ozmTextureSetCount(d.format);
    const bool normals = (d.format & OZM_VF_NORMAL) != 0, colors = (d.format & OZM_VF_COLOR) != 0;
    const int stride = ozmVertexFloatCount(d.format);
    const bool plain = normals && !colors && d.boneLists.empty();
    if (!plain && tex > 3)
        return check.Fail("vertex set " + v.name + ": four texture sets need normals and no colours in text");
    if (plain) {
        t.Line("XS0VERTEX" + std::to_string(tex) + " " + v.name);
        t.Line("{");
    } else {
        std::string keyword = "vertex";
        if (normals)
            keyword += "_n";
        if (colors)
            keyword += "_c";
        if (tex > 0)
            keyword += "_" + std::to_string(tex);
        t.Line(keyword + " " + v.name);
    }
    // Each line holds the position and the normal when present, then the colour as hex, then the
    // remaining stride floats. This matches the binary order.
    for (int i = 0; i < d.vertexCount; ++i) {
        const float* x = d.values.data() + static_cast<size_t>(i) * static_cast<size_t>(stride);
        int head = normals ? 6 : 3;
        std::string line = Join(x, head);
        if (colors)
            line += ", " + TextOut::Hex(d.colors[static_cast<size_t>(i)]);
        if (stride > head)
            line += ", " + Join(x + head, stride - head);
        t.Line(line);
    }
    // Bone lists follow a " *" line. First comes their count, then one Numbers block per list,
    // starting with the list's length.
    if (!d.boneLists.empty()) {
        t.Line(" *");
        t.Line(std::to_string(d.boneLists.size()));
        for (auto& list : d.boneLists) {
            TextOut::Numbers n(t);
            n << static_cast<int64_t>(list.size());
            for (int32_t index : list)
                n << index;
        }
    }
    t.Line("};");
    return true;
}

// Writes the bone count and names, then the vertex count. After that comes one Numbers block per
// vertex: its influence count followed by bone index and weight pairs. Relies on Checker having
// matched boneIndices and weights to the summed counts.
void TextSkinRecord(TextOut& t, const ozmSkinRecord& r)
{
    t.Line(std::to_string(r.boneNames.size()));
    for (auto& bone : r.boneNames)
        t.Line(bone);
    t.Line(std::to_string(r.vertexCount));
    if (r.vertexCount == 0) {
        t.Line("};"); // the line the entries would begin on
        return;
    }
    // at walks boneIndices and weights across all vertices, advancing once per influence.
    size_t at = 0;
    for (uint16_t k : r.influenceCounts) {
        TextOut::Numbers n(t);
        n << static_cast<int64_t>(k);
        for (uint16_t i = 0; i < k; ++i, ++at)
            n << r.boneIndices[at] << r.weights[at];
    }
}

// Emits the text form section by section after Checker::Desc has passed. It can still fail on an
// unknown material kind or a vertex set the text form cannot express, leaving out partly filled.
bool WriteText(const ozmModelDesc& d, std::string& out, Checker& check)
{
    TextOut t(out);
    t.Line("// ozm model");
    t.Line("objects_count " + std::to_string(RecordCount(d)));

    static const char* const kMaterialKeywords[] = {"material", "material_shader", "material_shader_anm"};
    for (auto& m : d.materials) {
        // kind indexes the three-entry keyword table, so a larger kind is refused before the
        // lookup.
        if (m.data.kind > OZM_MATERIAL_SHADER_ANIM)
            return check.Fail("material " + m.name + " has an unknown kind");
        t.Line(std::string(kMaterialKeywords[m.data.kind]) + " " + m.name);
        t.Line("{");
        for (auto& texture : m.data.textures)
            t.Ref(texture);
        t.Line(Join(m.data.diffuse, 4));
        t.Line(Join(m.data.ambient, 4));
        t.Line(Join(m.data.specular, 4));
        t.Line(Join(m.data.emissive, 4));
        t.Line(TextOut::Num(m.data.power) + ", " + TextOut::Num(m.data.factor));
        // Each animated channel goes out as its length, then time and value pairs.
        if (m.data.kind == OZM_MATERIAL_SHADER_ANIM) {
            for (auto& channel : m.data.channels) {
                TextOut::Numbers n(t);
                n << static_cast<int64_t>(channel.size());
                for (auto& tv : channel)
                    n << tv.time << tv.value;
            }
        }
        // Plain materials have no effect line.
        if (m.data.kind != OZM_MATERIAL_PLAIN)
            t.Ref(m.data.effect);
    }
    for (auto& g : d.materialGroups) {
        t.Line("materialgroup " + g.name);
        t.Line("{");
        for (auto& e : g.data.entries)
            t.Line(std::to_string(e.count) + " " + e.material);
        t.Line("};");
    }
    for (auto& v : d.vertexSets)
        if (!TextVertexSet(t, v, check))
            return false;
    for (auto& l : d.indexLists) {
        // WORDS for strips, WORD otherwise. Indices are printed as signed 32-bit, so values above
        // 2147483647 appear negative.
        t.Line(std::string(l.data.strip ? "WORDS " : "WORD ") + l.name);
        t.Line("{");
        {
            TextOut::Numbers n(t);
            for (uint32_t index : l.data.indices)
                n << static_cast<int64_t>(static_cast<int32_t>(index));
        }
        t.Line("};");
    }
    for (auto& s : d.skinnings) {
        // Variant skinnings get "2" appended to the keyword, as in "skinning2 name".
        const char* suffix = s.data.variant ? "2 " : " ";
        if (!s.data.formatted) {
            t.Line(std::string("skinning") + suffix + s.name);
            TextSkinRecord(t, s.data.records[0]);
            continue;
        }
        // Formatted skinnings list the record count, then each record's part number before its
        // contents.
        t.Line(std::string("formated_skinning") + suffix + s.name);
        t.Line(std::to_string(s.data.records.size()));
        for (auto& r : s.data.records) {
            t.Line(std::to_string(r.partNumber));
            TextSkinRecord(t, r);
        }
    }
    for (int kind = 0; kind < OZM_KEY_KINDS; ++kind) {
        for (auto& l : d.keyLists[kind]) {
            t.Line(std::string(kKeyKeywords[kind]) + " " + l.name);
            for (auto& k : l.data.keys) {
                // A morph key is its time and its target name, or NULL, on one line.
                if (kind == OZM_KEYS_MORPH) {
                    t.Line(TextOut::Num(k.time) + " " + (k.target.empty() ? "NULL" : k.target));
                    continue;
                }
                // Holds up to ten floats: the time, three or four values, and five spline values
                // for the spline kinds. The rotation kinds, where kind % 3 equals OZM_KEYS_ROT,
                // carry four values, so a rotation spline key fills all ten.
                float v[10] = {k.time};
                int n = 1;
                int base = kind % 3 == OZM_KEYS_ROT ? 4 : 3;
                for (int i = 0; i < base; ++i)
                    v[n++] = k.value[i];
                if (kind >= OZM_KEYS_POS_SPLINE)
                    for (float s : k.spline)
                        v[n++] = s;
                t.Line(Join(v, n));
            }
            // "-1" closes each key list in text.
            t.Line("-1");
        }
    }
    for (auto& m : d.morphings) {
        // The layout is the target count and names, then the channel count. Each channel is its
        // key, its index count, then index and weight pairs.
        t.Line(std::string(m.data.compressed ? "compressed_morphing " : "morphing ") + m.name);
        t.Line(std::to_string(m.data.targets.size()));
        for (auto& target : m.data.targets)
            t.Line(target);
        t.Line(std::to_string(m.data.channels.size()));
        for (auto& c : m.data.channels) {
            TextOut::Numbers n(t);
            n << c.key << static_cast<int64_t>(c.indices.size());
            for (size_t i = 0; i < c.indices.size(); ++i)
                n << c.indices[i] << c.weights[i];
        }
        if (m.data.compressed) {
            t.Line(std::to_string(m.data.compressedCount));
            // Each array triple is the length of the first array, then every value of the first,
            // second and third arrays as signed 32-bit, on shared wrapped lines.
            for (auto& a : m.data.arrays) {
                TextOut::Numbers n(t);
                n << static_cast<int64_t>(a.first.size());
                for (auto* array : {&a.first, &a.second, &a.third})
                    for (uint32_t v : *array)
                        n << static_cast<int64_t>(static_cast<int32_t>(v));
            }
        }
    }
    // One keyword per node kind. Each keeps its trailing space so the name can be appended
    // directly.
    static const char* const kNodeKeywords[] = {"XS0Frame ", "XS1Frame ", "node "};
    for (auto& n : d.nodes) {
        const ozmNodeData& x = n.data;
        t.Line(kNodeKeywords[x.kind] + n.name);
        t.Line("{");
        // Plain nodes have no position line.
        if (x.kind != OZM_NODE_PLAIN)
            t.Line(Join(x.position, 3));
        t.Ref(x.materialGroup);
        t.Ref(x.vertexSet);
        t.Ref(x.indexList);
        // XS1 frames carry an extra "{" line after the index list. The binary form writes an empty
        // name in that slot.
        if (x.kind == OZM_NODE_FRAME_XS1)
            t.Line("{");
        for (const std::string* ref :
             {&x.skinning, &x.posKeys, &x.rotKeys, &x.scaleKeys, &x.morphing, &x.parent, &x.child, &x.sister})
            t.Ref(*ref);
    }
    // Indexed by version - 1, with version held to 1..3 by Checker.
    static const char* const kCameraKeywords[] = {"camera ", "camera2 ", "camera3 "};
    for (auto& c : d.cameras) {
        const ozmCameraData& x = c.data;
        t.Line(kCameraKeywords[x.version - 1] + c.name);
        t.Line("{");
        t.Line(std::to_string(x.type));
        // Type 0 cameras give eye and target points and then a line of three zeros. Type 1 cameras
        // name their eye and target nodes. Other types write neither.
        if (x.type == 0) {
            t.Line(Join(x.eye, 3));
            t.Line(Join(x.target, 3));
            t.Line("0, 0, 0");
        } else if (x.type == 1) {
            t.Ref(x.eyeNode);
            t.Ref(x.targetNode);
        }
        // Version 2 and later add near, far and both field-of-view values on one line. Version 3
        // adds two tracks, each written as its length and then time and value pairs. The Numbers
        // object lives inside the loop body, so one track's pairs are flushed before the next
        // track's length.
        if (x.version >= 2)
            t.Line(Join(&x.nearPlane, 1) + ", " + Join(&x.farPlane, 1) + ", " + Join(&x.fovA, 1) + ", " +
                   Join(&x.fovB, 1));
        if (x.version >= 3) {
            for (auto* track : {&x.trackA, &x.trackB}) {
                t.Line(std::to_string(track->size()));
                TextOut::Numbers n(t);
                for (auto& tv : *track)
                    n << tv.time << tv.value;
            }
        }
    }
    for (auto& l : d.lights) {
        const ozmLightData& x = l.data;
        t.Line("light " + l.name);
        t.Line("{");
        t.Line(std::to_string(x.type));
        t.Line(Join(x.position, 3));
        t.Line(Join(x.direction, 3));
        t.Line(Join(x.diffuse, 3));
        // The three attenuation values, theta, phi and both extra values each go on their own
        // line.
        for (float v :
             {x.attenuation[0], x.attenuation[1], x.attenuation[2], x.theta, x.phi, x.extra[0], x.extra[1]})
            t.Line(TextOut::Num(v));
        // Each flag is written as 0 or 1, whatever value it stores.
        for (uint8_t flag : x.flags)
            t.Line(std::to_string(flag ? 1 : 0));
        t.Ref(x.bulbTexture);
        t.Line("}");
    }
    for (auto& p : d.particles) {
        t.Line("particle_system " + p.name);
        // One line per parameter group, as the reader's groups.
        static const int kGroupEnds[] = {9, 23, 35, 41, 42};
        // Parameters 0–8, 9–22, 23–34, 35–40 and 41 go on five lines. kOzmParticleLayout marks
        // each one 'f' for a float; any other mark means an int.
        int i = 0;
        for (int end : kGroupEnds) {
            std::string line;
            for (; i < end; ++i) {
                line += line.empty() ? "" : ", ";
                line += kOzmParticleLayout[i] == 'f' ? TextOut::Num(p.data.floats[static_cast<size_t>(i)])
                                                     : std::to_string(p.data.ints[static_cast<size_t>(i)]);
            }
            t.Line(line);
        }
        t.Line(std::to_string(p.data.emitters.size()));
        for (auto& e : p.data.emitters)
            t.Line(e);
    }
    // All clips share one "anim" block closed by a single "};". Each clip line is its flags as
    // signed 32-bit, then range start and end, fps, stop time and the eight unused floats.
    if (!d.clips.empty()) {
        t.Line("anim");
        for (auto& clip : d.clips) {
            t.Line("{");
            t.Line("{");
            t.Line("{");
            float v[12] = {clip.rangeStart, clip.rangeEnd, clip.fps, clip.stopTime};
            std::copy(clip.unused, clip.unused + 8, v + 4);
            t.Line(std::to_string(static_cast<int32_t>(clip.flags)) + ", " + Join(v, 12));
        }
        t.Line("};");
    }
    // Marks the end of the text form.
    t.Line("//END");
    return true;
}

// ---- binary ----

class BinaryOut {
public:
    // Bytes are appended to the caller's vector, and every multi-byte value is little-endian.
    std::vector<uint8_t>& out;
    explicit BinaryOut(std::vector<uint8_t>& o) : out(o) {}

    // Writes the low byte first and drops bits above 16; 0x12345 writes 0x45 and then 0x23.
    void U16(uint32_t v)
    {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    // Copies the float's bit pattern, so each value round-trips exactly.
    void F32(float v)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        U32(bits);
    }
    void F32s(const float* v, int n)
    {
        for (int i = 0; i < n; ++i)
            F32(v[i]);
    }
    // Writes the name with a zero terminator, plus one more zero when needed to make the total
    // length even. "ab" and "abc" both take 4 bytes, and an empty name takes 2.
    void Name(const std::string& name)
    {
        out.insert(out.end(), name.begin(), name.end());
        out.push_back(0);
        if ((name.size() + 1) % 2 != 0)
            out.push_back(0);
    }
};

// Tells whether v fits a 16-bit field: -32768..32767 when signed, 0..65535 otherwise. 40000 fits
// only the unsigned range.
bool Fits16(int64_t v, bool isSigned)
{
    return isSigned ? (v >= -32768 && v <= 32767) : (v >= 0 && v <= 65535);
}

// Writes a signed 16-bit bone count and the bone names, then a 32-bit vertex count. Each vertex
// follows as a 16-bit influence count and index and weight pairs. Counts and indices are held to
// the signed 16-bit range, and a failure mid-record leaves the bytes already written.
bool BinarySkinRecord(BinaryOut& b, const ozmSkinRecord& r, Checker& check)
{
    if (!Fits16(static_cast<int64_t>(r.boneNames.size()), true))
        return check.Fail("too many bones for the binary form");
    b.U16(static_cast<uint32_t>(r.boneNames.size()));
    for (auto& bone : r.boneNames)
        b.Name(bone);
    b.U32(static_cast<uint32_t>(r.vertexCount));
    size_t at = 0;
    for (uint16_t k : r.influenceCounts) {
        if (!Fits16(k, true))
            return check.Fail("too many influences for the binary form");
        b.U16(k);
        for (uint16_t i = 0; i < k; ++i, ++at) {
            if (!Fits16(r.boneIndices[at], true))
                return check.Fail("bone index out of the binary form's range");
            // The cast through uint16_t keeps a negative index's two's-complement low 16 bits.
            b.U16(static_cast<uint32_t>(static_cast<uint16_t>(r.boneIndices[at])));
            b.F32(r.weights[at]);
        }
    }
    return true;
}

// The header is the version, the OBJECT_COUNT id and the 32-bit record count. Each record then
// starts with its 16-bit id, and OZM_REC_END closes the stream. Binary size limits are checked as
// each record is reached, so a failure leaves out partly written.
bool WriteBinary(const ozmModelDesc& d, std::vector<uint8_t>& out, Checker& check)
{
    BinaryOut b(out);
    b.U16(1); // format version
    b.U16(OZM_REC_OBJECT_COUNT);
    b.U32(static_cast<uint32_t>(RecordCount(d)));

    static const uint16_t kMaterialIds[] = {OZM_REC_MATERIAL, OZM_REC_MATERIAL_SHADER,
                                            OZM_REC_MATERIAL_SHADER_ANM};
    for (auto& m : d.materials) {
        // kMaterialIds is indexed by kind, so a kind beyond the table is refused first.
        if (m.data.kind > OZM_MATERIAL_SHADER_ANIM)
            return check.Fail("material " + m.name + " has an unknown kind");
        b.U16(kMaterialIds[m.data.kind]);
        b.Name(m.name);
        for (auto& texture : m.data.textures)
            b.Name(texture);
        b.F32s(m.data.diffuse, 4);
        b.F32s(m.data.ambient, 4);
        b.F32s(m.data.specular, 4);
        b.F32s(m.data.emissive, 4);
        b.F32(m.data.power);
        b.F32(m.data.factor);
        if (m.data.kind == OZM_MATERIAL_SHADER_ANIM) {
            for (auto& channel : m.data.channels) {
                // Each animated channel is a 32-bit length followed by time and value floats.
                b.U32(static_cast<uint32_t>(channel.size()));
                for (auto& tv : channel) {
                    b.F32(tv.time);
                    b.F32(tv.value);
                }
            }
        }
        if (m.data.kind != OZM_MATERIAL_PLAIN)
            b.Name(m.data.effect);
    }
    for (auto& g : d.materialGroups) {
        // The entry count goes in a 16-bit field.
        if (g.data.entries.size() > 65535)
            return check.Fail("material group " + g.name + " has too many entries");
        b.U16(OZM_REC_GROUP32);
        b.Name(g.name);
        b.U16(static_cast<uint32_t>(g.data.entries.size()));
        for (auto& e : g.data.entries) {
            b.U32(static_cast<uint32_t>(e.count));
            b.Name(e.material);
        }
    }
    for (auto& v : d.vertexSets) {
        const ozmVertexSetData& x = v.data;
        // Formats whose low byte is exactly 0x3 go out as a VERTEX_SETS record carrying only the
        // texture-set count. Every other format carries its whole 32-bit format word.
        bool byCount = (x.format & 0xFF) == 0x3;
        if (byCount) {
            b.U16(OZM_REC_VERTEX_SETS);
            b.Name(v.name);
            b.U16(static_cast<uint32_t>(ozmTextureSetCount(x.format)));
        } else {
            b.U16(OZM_REC_VERTEX_FORMAT);
            b.Name(v.name);
            b.U32(x.format);
        }
        b.U32(static_cast<uint32_t>(x.vertexCount));
        const int stride = ozmVertexFloatCount(x.format);
        const int head = (x.format & OZM_VF_NORMAL) ? 6 : 3;
        for (int i = 0; i < x.vertexCount; ++i) {
            const float* p = x.values.data() + static_cast<size_t>(i) * static_cast<size_t>(stride);
            b.F32s(p, head);
            // The colour word sits between the head floats and the rest, as in the text form.
            if (x.format & OZM_VF_COLOR)
                b.U32(x.colors[static_cast<size_t>(i)]);
            b.F32s(p + head, stride - head);
        }
        // Bone lists follow as a separate record, with its own id, right after the vertex record.
        if (!x.boneLists.empty()) {
            b.U16(OZM_REC_BONE_LISTS);
            b.U32(static_cast<uint32_t>(x.boneLists.size()));
            for (auto& list : x.boneLists) {
                b.U32(static_cast<uint32_t>(list.size()));
                for (int32_t index : list)
                    b.U32(static_cast<uint32_t>(index));
            }
        }
    }
    for (auto& l : d.indexLists) {
        // A single index above 0xFFFF switches the whole list to 32-bit. {1, 70000} writes INDEX32
        // or STRIP32, while {1, 2} writes INDEX16 or STRIP16.
        bool wide = false;
        for (uint32_t index : l.data.indices)
            wide = wide || index > 0xFFFF;
        if (l.data.strip && l.data.indices.empty())
            return check.Fail("strip " + l.name + " is empty: the binary form has no empty strips");
        b.U16(l.data.strip ? (wide ? OZM_REC_STRIP32 : OZM_REC_STRIP16)
                           : (wide ? OZM_REC_INDEX32 : OZM_REC_INDEX16));
        b.Name(l.name);
        b.U32(static_cast<uint32_t>(l.data.indices.size()));
        for (uint32_t index : l.data.indices) {
            if (wide)
                b.U32(index);
            else
                b.U16(index);
        }
    }
    for (auto& s : d.skinnings) {
        // An unformatted skinning is its variant-chosen id, its name, then the single record
        // Checker required.
        if (!s.data.formatted) {
            b.U16(s.data.variant ? OZM_REC_SKINNING2 : OZM_REC_SKINNING);
            b.Name(s.name);
            if (!BinarySkinRecord(b, s.data.records[0], check))
                return false;
            continue;
        }
        // A formatted skinning has a 16-bit record count. Each record's part number, held to the
        // signed 16-bit range, precedes its contents.
        if (s.data.records.size() > 65535)
            return check.Fail("skinning " + s.name + " has too many records");
        b.U16(s.data.variant ? OZM_REC_FORMATTED_SKINNING2 : OZM_REC_FORMATTED_SKINNING);
        b.Name(s.name);
        b.U16(static_cast<uint32_t>(s.data.records.size()));
        for (auto& r : s.data.records) {
            if (!Fits16(r.partNumber, true))
                return check.Fail("part number out of the binary form's range");
            b.U16(static_cast<uint32_t>(static_cast<uint16_t>(r.partNumber)));
            if (!BinarySkinRecord(b, r, check))
                return false;
        }
    }
    for (int kind = 0; kind < OZM_KEY_KINDS; ++kind) {
        for (auto& l : d.keyLists[kind]) {
            b.U16(kKeyIds[kind]);
            b.Name(l.name);
            // Each key is its time, then a target name for morph keys. Other kinds write three or
            // four values, plus five spline values for the spline kinds.
            for (auto& k : l.data.keys) {
                b.F32(k.time);
                if (kind == OZM_KEYS_MORPH) {
                    b.Name(k.target);
                    continue;
                }
                int base = kind % 3 == OZM_KEYS_ROT ? 4 : 3;
                b.F32s(k.value, base);
                if (kind >= OZM_KEYS_POS_SPLINE)
                    b.F32s(k.spline, 5);
            }
            // The reserved end time closes the list; Checker has kept it out of the real keys.
            b.F32(kKeyListEndTime);
        }
    }
    for (auto& m : d.morphings) {
        const ozmMorphingData& x = m.data;
        // The target count and compressedCount each go in 16-bit fields.
        if (x.targets.size() > 65535 || x.compressedCount > 65535)
            return check.Fail("morphing " + m.name + " is too large for the binary form");
        b.U16(x.compressed ? OZM_REC_MORPHING_COMPRESSED : OZM_REC_MORPHING);
        b.Name(m.name);
        b.U16(static_cast<uint32_t>(x.targets.size()));
        for (auto& target : x.targets)
            b.Name(target);
        b.U32(static_cast<uint32_t>(x.channels.size()));
        for (auto& c : x.channels) {
            if (c.indices.size() > 65535)
                return check.Fail("morph channel of " + m.name + " is too large for the binary form");
            b.F32(c.key);
            b.U16(static_cast<uint32_t>(c.indices.size()));
            for (size_t i = 0; i < c.indices.size(); ++i) {
                // Target indices are written as unsigned 16-bit, while bone indices are signed.
                if (!Fits16(c.indices[i], false))
                    return check.Fail("morph target index out of the binary form's range");
                b.U16(static_cast<uint32_t>(c.indices[i]));
                b.F32(c.weights[i]);
            }
        }
        if (x.compressed) {
            // Each array triple is a 32-bit length of the first array, then every value of all
            // three arrays as 32-bit words.
            b.U16(static_cast<uint32_t>(x.compressedCount));
            for (auto& a : x.arrays) {
                b.U32(static_cast<uint32_t>(a.first.size()));
                for (auto* array : {&a.first, &a.second, &a.third})
                    for (uint32_t v : *array)
                        b.U32(v);
            }
        }
    }
    // One record id per node kind, in the same order as the text keywords.
    static const uint16_t kNodeIds[] = {OZM_REC_FRAME, OZM_REC_FRAME_XS1, OZM_REC_NODE};
    for (auto& n : d.nodes) {
        const ozmNodeData& x = n.data;
        b.U16(kNodeIds[x.kind]);
        b.Name(n.name);
        if (x.kind != OZM_NODE_PLAIN)
            b.F32s(x.position, 3);
        b.Name(x.materialGroup);
        b.Name(x.vertexSet);
        b.Name(x.indexList);
        // This empty name fills the slot where the text form writes its extra "{".
        if (x.kind == OZM_NODE_FRAME_XS1)
            b.Name("");
        for (const std::string* ref :
             {&x.skinning, &x.posKeys, &x.rotKeys, &x.scaleKeys, &x.morphing, &x.parent, &x.child, &x.sister})
            b.Name(*ref);
    }
    for (auto& c : d.cameras) {
        const ozmCameraData& x = c.data;
        // The type goes in a signed 16-bit field.
        if (!Fits16(x.type, true))
            return check.Fail("camera type out of the binary form's range");
        // There is no binary version 2: its lens values go out as version 3 with no tracks.
        b.U16(x.version == 1 ? OZM_REC_CAMERA : OZM_REC_CAMERA3);
        b.Name(c.name);
        b.U16(static_cast<uint32_t>(static_cast<uint16_t>(x.type)));
        // Same per-type layout as the text form: two points plus three zero floats for type 0, and
        // two node names for type 1.
        if (x.type == 0) {
            b.F32s(x.eye, 3);
            b.F32s(x.target, 3);
            const float zero[3] = {};
            b.F32s(zero, 3);
        } else if (x.type == 1) {
            b.Name(x.eyeNode);
            b.Name(x.targetNode);
        }
        // Version 1 stops after the eye and target part; the other versions add lens values and
        // both tracks.
        if (x.version == 1)
            continue;
        b.F32(x.nearPlane);
        b.F32(x.farPlane);
        b.F32(x.fovA);
        b.F32(x.fovB);
        for (auto* track : {&x.trackA, &x.trackB}) {
            b.U32(static_cast<uint32_t>(track->size()));
            for (auto& tv : *track) {
                b.F32(tv.time);
                b.F32(tv.value);
            }
        }
    }
    for (auto& l : d.lights) {
        const ozmLightData& x = l.data;
        if (!Fits16(x.type, true))
            return check.Fail("light type out of the binary form's range");
        b.U16(OZM_REC_LIGHT);
        b.Name(l.name);
        b.U16(static_cast<uint32_t>(static_cast<uint16_t>(x.type)));
        b.F32s(x.position, 3);
        b.F32s(x.direction, 3);
        b.F32s(x.diffuse, 3);
        b.F32s(x.attenuation, 3);
        b.F32(x.theta);
        b.F32(x.phi);
        b.F32s(x.extra, 2);
        // Each flag takes a 16-bit 0 or 1.
        for (uint8_t flag : x.flags)
            b.U16(flag ? 1 : 0);
        b.Name(x.bulbTexture);
    }
    for (auto& p : d.particles) {
        b.U16(OZM_REC_PARTICLES);
        b.Name(p.name);
        // Writes kOzmParticleParams entries by layout mark: 'f' is a float, 'h' a signed 16-bit
        // int, 'b' a 16-bit 0 or 1, and any other mark a 32-bit int.
        for (int i = 0; i < kOzmParticleParams; ++i) {
            const size_t s = static_cast<size_t>(i);
            switch (kOzmParticleLayout[i]) {
            case 'f':
                b.F32(p.data.floats[s]);
                break;
            case 'h':
                if (!Fits16(p.data.ints[s], true))
                    return check.Fail("particle parameter out of the binary form's range");
                b.U16(static_cast<uint32_t>(static_cast<uint16_t>(p.data.ints[s])));
                break;
            case 'b':
                b.U16(p.data.ints[s] ? 1 : 0);
                break;
            default:
                b.U32(static_cast<uint32_t>(p.data.ints[s]));
                break;
            }
        }
        if (p.data.emitters.size() > 65535)
            return check.Fail("too many emitters for the binary form");
        b.U16(static_cast<uint32_t>(p.data.emitters.size()));
        for (auto& e : p.data.emitters)
            b.Name(e);
    }
    // All clips go in one record with a 16-bit count. Each clip is its 32-bit flags and twelve
    // floats.
    if (!d.clips.empty()) {
        if (d.clips.size() > 65535)
            return check.Fail("too many clips for the binary form");
        b.U16(OZM_REC_CLIPS);
        b.U16(static_cast<uint32_t>(d.clips.size()));
        for (auto& clip : d.clips) {
            b.U32(clip.flags);
            b.F32(clip.rangeStart);
            b.F32(clip.rangeEnd);
            b.F32(clip.fps);
            b.F32(clip.stopTime);
            b.F32s(clip.unused, 8);
        }
    }
    b.U16(OZM_REC_END);
    return true;
}

// Copies the first recorded failure into *error only when writing failed and an error string was
// given. On success, *error is left as the caller had it.
bool Finish(bool ok, const Checker& check, std::string* error)
{
    if (!ok && error)
        *error = check.error;
    return ok;
}

} // namespace

// out is cleared first, so nothing from an earlier call remains. A description that Checker
// rejects leaves out empty, because validation runs before writing.
bool ozmWriteModelText(const ozmModelDesc& desc, std::string& out, std::string* error)
{
    Checker check;
    out.clear();
    return Finish(check.Desc(desc) && WriteText(desc, out, check), check, error);
}

// Same sequence as the text entry point, using the binary writer.
bool ozmWriteModelBinary(const ozmModelDesc& desc, std::vector<uint8_t>& out, std::string* error)
{
    Checker check;
    out.clear();
    return Finish(check.Desc(desc) && WriteBinary(desc, out, check), check, error);
}

// Builds the chosen form in memory and writes it with one platform::WriteWholeFile call. Nothing
// is written to the path when validation or encoding fails.
bool ozmSaveModel(const std::string& path, const ozmModelDesc& desc, bool binary, std::string* error)
{
    bool ok = false;
    if (binary) {
        std::vector<uint8_t> bytes;
        ok = ozmWriteModelBinary(desc, bytes, error) &&
             platform::WriteWholeFile(path, bytes.data(), bytes.size());
    } else {
        std::string text;
        ok = ozmWriteModelText(desc, text, error) && platform::WriteWholeFile(path, text.data(), text.size());
    }
    // Writer failures have already set a message. When none is set, as after a failed file write
    // with an empty error string, a generic message naming the path is added.
    if (!ok && error && error->empty())
        *error = "could not write " + path;
    return ok;
}
