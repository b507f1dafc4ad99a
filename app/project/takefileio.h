// Reading and writing whole take files.
//
// A take file is never written in place: its text goes to a temporary file beside it which
// is then renamed over the old one, so a reader sees either the old or the new file. A
// TakeFileBatch extends that to a whole slot: every file is first written to its temporary
// name, and only when all of them were written completely are they renamed into place; on
// any failure the temporaries are deleted, the old files stay as they were, and Commit says so.
#pragma once

#include <string>
#include <vector>

// False when the path is empty or the file cannot be read (a missing take file).
bool ReadTakeFile(const std::string& path, std::string& text);

// Writes one file by way of a temporary name; false when it could not be written completely.
bool WriteTakeFile(const std::string& path, const std::string& text);

class TakeFileBatch {
public:
    void Add(const std::string& path, std::string text);
    bool Commit();

private:
    struct Entry {
        std::string path;
        std::string text;
    };
    std::vector<Entry> entries_;
};
