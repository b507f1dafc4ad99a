#include "platform/system/inputfile.h"

#include "platform/system/pathresolve.h"

#include <sys/stat.h>

#include <string>

namespace platform {

bool InputFile::Open(const char* name)
{
    Close();
    if (!name || !*name)
        return false;
    std::string path = ResolvePath(name);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    // Folders open as streams here; they are not files to read.
    struct stat info {};
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(file);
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
