/*
 * Carries out the helpers declared in testsupport.h. TempDir picks a free random folder name and
 * deletes the whole tree when it ends. The read and write helpers move whole files as bytes.
 * ScopedEnv saves a variable's old value and puts it back when it ends.
 */
#include "testsupport/testsupport.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace zmtest {

TempDir::TempDir()
{
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    // create_directory returns false when the name is already taken, so up to 100 random names are
    // tried before giving up.
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("zmtest-" + std::to_string(rd()));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("could not make a temporary folder");
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code form keeps the destructor from throwing when the removal fails.
    std::filesystem::remove_all(path_, ec);
}

std::string DataPath(const std::string& name)
{
    const char* root = std::getenv("ZM_TEST_DATA");
    // ZM_TEST_DATA, when set, takes the place of the source tree's data folder.
    std::filesystem::path base = root ? root : ZM_SOURCE_TESTS_DATA;
    return (base / name).string();
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing file leaves the stream failed, so the iterators are equal at once and the result
    // is empty.
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void WriteText(const std::string& path, const std::string& text)
{
    WriteBytes(path, text.data(), text.size());
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name)
{
    // The old value is copied before setenv, which may invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name))
        old_ = old;
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    // name_ is the caller's pointer, kept as given, so that string must outlive the object.
    if (old_)
        setenv(name_, old_->c_str(), 1);
    else
        unsetenv(name_);
}

} // namespace zmtest
