#include "platform/system/inputfile.h"

#include "platform/system/fileservices.h"
#include "platform/system/pathresolve.h"

#include <unistd.h>

#include <string>

namespace platform {

bool InputFile::Open(const char* name)
{
    Close();
    if (!name || !*name)
        return false;
    std::string path = ResolvePath(name);
    // In a load that lists its folders once, a name the listing lacks is not asked for again.
    if (ListedAsMissing(path))
        return false;
    // Only regular files: a folder is not a file to read, and a FIFO or device would block or
    // never end.
    int fd = OpenRegularFileForReading(path);
    if (fd < 0)
        return false;
    std::FILE* file = fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        return false;
    }
    file_ = file;
    return true;
}

void InputFile::Close()
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

int64_t InputFile::Size()
{
    if (!file_ || fseeko(file_, 0, SEEK_END) != 0)
        return -1;
    int64_t size = ftello(file_);
    if (fseeko(file_, 0, SEEK_SET) != 0)
        return -1;
    return size;
}

bool InputFile::Seek(int64_t offset)
{
    return file_ && fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0;
}

size_t InputFile::Read(void* destination, size_t count)
{
    if (!file_ || !destination || count == 0)
        return 0;
    return std::fread(destination, 1, count, file_);
}

} // namespace platform
