#include "app/project/takefileio.h"

#include "platform/system/fileservices.h"

namespace {

std::string TemporaryName(const std::string& path)
{
    return path + ".saving";
}

}  // namespace

bool ReadTakeFile(const std::string& path, std::string& text)
{
    return !path.empty() && platform::ReadWholeFile(path, text);
}

bool WriteTakeFile(const std::string& path, const std::string& text)
{
    TakeFileBatch batch;
    batch.Add(path, text);
    return batch.Commit();
}

void TakeFileBatch::Add(const std::string& path, std::string text)
{
    entries_.push_back({path, std::move(text)});
}

bool TakeFileBatch::Commit()
{
    std::vector<Entry> entries = std::move(entries_);
    entries_.clear();
    size_t written = 0;
    bool ok = true;
    for (; written < entries.size(); ++written) {
        const Entry& e = entries[written];
        if (e.path.empty() ||
            !platform::WriteWholeFile(TemporaryName(e.path), e.text.data(), e.text.size())) {
            ok = false;
            break;
        }
    }
    if (!ok) {
        // Also the one that failed part-way, when it was created at all.
        for (size_t i = 0; i <= written && i < entries.size(); ++i) {
            if (!entries[i].path.empty())
                platform::DeleteOneFile(TemporaryName(entries[i].path));
        }
        return false;
    }
    for (const Entry& e : entries) {
        if (!platform::ReplaceFile(TemporaryName(e.path), e.path))
            ok = false;
    }
    return ok;
}
