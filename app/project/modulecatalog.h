// A catalogue of modules: the actors, props or locations the program knows.
//
// A catalogue is a title and a list of groups read from a text file of whitespace-separated
// words; a group is a list of items (in file order), a chosen item, and two texts (after '#'
// and '$'; the '$' text is the group's key). Items carry a name (a model key), the texture sets
// the casting pages fill, a look index (from the take files) and the text after '&'.
//
// Syntax: the first word is the title. Then "." closes the current group (its pending item is
// added), a word starting with '&', '#' or '$' sets that text, any other word starts a new
// item (adding the pending one). A pending item at the end of the file is dropped.
// Reading stops at a word longer than 255 characters or at an item name that holds a path
// character ('/', '\' or ".."), since item names become parts of model paths.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct CatalogItem {
    std::string name;
    std::vector<std::string> textureSets;
    int32_t lookIndex = 0;
    std::string ampersandText;
};

struct CatalogGroup {
    std::vector<CatalogItem> items;
    int32_t chosen = 0;
    int32_t second = 0;
    std::string hashText;
    std::string dollarText;

    // Index of the first item of that name (case-insensitive), -1 when none.
    int32_t FindItem(std::string_view name) const;
    // The chosen item's name; empty when the group has no items (or the index is out of range).
    std::string GetChosenItemName() const;
};

class ModuleCatalog {
public:
    // Clears, then reads folder + "/" + name + ".txt"; false when it cannot be opened.
    bool Load(const std::string& folder, const std::string& name);
    // Clears, then reads the catalogue from text.
    void Parse(std::string_view text);
    void Clear();

    CatalogGroup* GetGroup(int32_t index);
    const CatalogGroup* GetGroup(int32_t index) const;
    int32_t GroupCount() const { return static_cast<int32_t>(groups_.size()); }
    const std::string& Title() const { return title_; }

    // The first group with an item of that name (case-insensitive) and, when chosenOnly, whose
    // chosen item is that item; -1 when none.
    int32_t FindGroupOfItem(std::string_view itemName, bool chosenOnly) const;
    // The first group whose '$' text equals the key (case-insensitive).
    CatalogGroup* FindGroupByKey(std::string_view key);

private:
    std::vector<std::unique_ptr<CatalogGroup>> groups_;
    std::string title_;
};
